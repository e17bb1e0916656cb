// The highlighter on a bare document, without a view: every line counts as
// shown, so each change colours as far as its effect goes.

#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "PascalHighlighter.h"

namespace {

// The colours on a light base.
const QColor kKeyword(0x00, 0x00, 0xa0);
const QColor kComment(0x00, 0x73, 0x00);
const QColor kString(0x8b, 0x00, 0x8b);

// The colour a line's character at the column (from 0) is drawn in; invalid
// where it has none of its own.
QColor ColourAt(const QTextDocument& document, int line, int column)
{
    const QTextBlock block = document.findBlockByNumber(line);
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (column >= range.start && column < range.start + range.length)
            return range.format.foreground().color();
    return {};
}

// Whether the whole line, to its last character, is drawn as a comment.
bool WholeLineIsComment(const QTextDocument& document, int line)
{
    const int length = document.findBlockByNumber(line).text().size();
    for (int column = 0; column < length; ++column)
        if (ColourAt(document, line, column) != kComment)
            return false;
    return length > 0;
}

bool HasNoComment(const QTextDocument& document, int line)
{
    const int length = document.findBlockByNumber(line).text().size();
    for (int column = 0; column < length; ++column)
        if (ColourAt(document, line, column) == kComment)
            return false;
    return true;
}

}  // namespace

class TestHighlighter : public QObject {
    Q_OBJECT

private slots:
    void openedOnTheFirstLineColoursTheNextAndClosedUncolours_data();
    void openedOnTheFirstLineColoursTheNextAndClosedUncolours();
    void stringEndsAtItsLine();
    void reservedWordsInAnyCase_data();
    void reservedWordsInAnyCase();
    void coloursFollowTheViewsPalette();
    void aLineNotShownEndsAsItsNewStartGives_data();
    void aLineNotShownEndsAsItsNewStartGives();
};

void TestHighlighter::openedOnTheFirstLineColoursTheNextAndClosedUncolours_data()
{
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("closing");
    QTest::newRow("brace") << QStringLiteral("{") << QStringLiteral("}");
    QTest::newRow("parenthesis and star") << QStringLiteral("(*") << QStringLiteral("*)");
}

void TestHighlighter::openedOnTheFirstLineColoursTheNextAndClosedUncolours()
{
    QFETCH(QString, opening);
    QFETCH(QString, closing);
    QTextDocument document;
    TPascalHighlighter highlighter(&document);
    document.setPlainText(QStringLiteral("x := 1;\ny := 2;\nz := 3;\n"));
    for (int line = 0; line < 3; ++line)
        QVERIFY(HasNoComment(document, line));

    // Opened at the end of line 1: the lines below are inside it.
    QTextCursor cursor(document.findBlockByNumber(0));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QStringLiteral(" ") + opening);
    QCOMPARE(ColourAt(document, 0, 0), QColor());
    QCOMPARE(ColourAt(document, 0, 8), kComment);
    QVERIFY(WholeLineIsComment(document, 1));
    QVERIFY(WholeLineIsComment(document, 2));

    // Closed on line 1 too: the lines below are code again.
    cursor.insertText(closing);
    QCOMPARE(ColourAt(document, 0, 8), kComment);
    QVERIFY(HasNoComment(document, 1));
    QVERIFY(HasNoComment(document, 2));

    // Closed on line 2 instead: line 3 is code, line 2 up to the close is not.
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, int(closing.size()));
    cursor.removeSelectedText();
    QVERIFY(WholeLineIsComment(document, 2));
    QTextCursor second(document.findBlockByNumber(1));
    second.insertText(closing);
    QCOMPARE(ColourAt(document, 1, 0), kComment);
    QCOMPARE(ColourAt(document, 1, int(closing.size()) + 1), QColor());
    QVERIFY(HasNoComment(document, 2));
}

// A string literal cannot go on past its line in Pascal: an unclosed quote
// colours the rest of its line only.
void TestHighlighter::stringEndsAtItsLine()
{
    QTextDocument document;
    TPascalHighlighter highlighter(&document);
    document.setPlainText(QStringLiteral("writeln('it''s;\ny := 2;\n"));
    QCOMPARE(ColourAt(document, 0, 8), kString);
    QCOMPARE(ColourAt(document, 0, 14), kString);
    QCOMPARE(ColourAt(document, 1, 0), QColor());
}

void TestHighlighter::reservedWordsInAnyCase_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("length");  // of the word at the start; 0: not one
    QTest::newRow("lower case") << QStringLiteral("begin") << 5;
    QTest::newRow("upper case") << QStringLiteral("BEGIN") << 5;
    QTest::newRow("capitalised") << QStringLiteral("Begin") << 5;
    QTest::newRow("mixed") << QStringLiteral("eNd.") << 3;
    QTest::newRow("then after a number") << QStringLiteral("THEN x") << 4;
    QTest::newRow("a longer identifier") << QStringLiteral("beginning := 1") << 0;
    QTest::newRow("an identifier") << QStringLiteral("Writeln(x)") << 0;
}

void TestHighlighter::reservedWordsInAnyCase()
{
    QFETCH(QString, line);
    QFETCH(int, length);
    QTextDocument document;
    TPascalHighlighter highlighter(&document);
    document.setPlainText(line);
    if (length == 0) {
        QCOMPARE(ColourAt(document, 0, 0), QColor());
        return;
    }
    QCOMPARE(ColourAt(document, 0, 0), kKeyword);
    QCOMPARE(ColourAt(document, 0, length - 1), kKeyword);
    QCOMPARE(ColourAt(document, 0, length), QColor());
}

// A dark base gets the light shades, and back; the text is coloured again.
void TestHighlighter::coloursFollowTheViewsPalette()
{
    QPlainTextEdit view;
    view.resize(300, 200);
    TPascalHighlighter highlighter(view.document());
    highlighter.SetView(&view);
    view.setPlainText(QStringLiteral("{ note }\nbegin"));
    QCOMPARE(ColourAt(*view.document(), 0, 0), kComment);
    QPalette dark = view.palette();
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    view.setPalette(dark);
    QCOMPARE(ColourAt(*view.document(), 0, 0), QColor(0x7f, 0xc8, 0x7f));
    QCOMPARE(ColourAt(*view.document(), 1, 0), QColor(0x82, 0xaa, 0xff));
    QPalette light = dark;
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    view.setPalette(light);
    QCOMPARE(ColourAt(*view.document(), 0, 0), kComment);
}

void TestHighlighter::aLineNotShownEndsAsItsNewStartGives_data()
{
    QTest::addColumn<QString>("opening");
    QTest::addColumn<bool>("closedByBrace");  // whether "x }" closes it
    QTest::newRow("brace") << QStringLiteral("{") << true;
    QTest::newRow("parenthesis and star") << QStringLiteral("(*") << false;
}

// A comment opened at the top reaches the lines far below, which are not
// shown, only through the state each line ends in: "x }" ends a brace
// comment, not one of "(*"; the line after it shows which, once it comes
// into view, and again once the comment is taken back.
void TestHighlighter::aLineNotShownEndsAsItsNewStartGives()
{
    QFETCH(QString, opening);
    QFETCH(bool, closedByBrace);
    QPlainTextEdit view;
    view.resize(300, 200);
    TPascalHighlighter highlighter(view.document());
    highlighter.SetView(&view);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QStringList lines(600, QStringLiteral("a := 1;"));
    lines[400] = QStringLiteral("x }");
    lines[401] = QStringLiteral("y := 2;");
    view.setPlainText(lines.join(QLatin1Char('\n')));
    QTRY_VERIFY(!highlighter.Pending());
    QTextCursor top(view.document());
    top.insertText(opening);
    // Asked at once, before the idle colouring has come to the line, and
    // without showing it: the state the line starts in.
    QVERIFY(highlighter.Pending());
    const TPascalHighlighter::TState below =
        closedByBrace ? TPascalHighlighter::kNormal : TPascalHighlighter::kParenComment;
    QCOMPARE(highlighter.StartState(view.document()->findBlockByNumber(401)), below);
    QCOMPARE(highlighter.StartState(view.document()->findBlockByNumber(400)),
             closedByBrace ? TPascalHighlighter::kBraceComment : TPascalHighlighter::kParenComment);
    QTRY_VERIFY(!highlighter.Pending());
    QVERIFY(view.document()->findBlockByNumber(401).layout()->formats().isEmpty());  // never shown
    view.setTextCursor(QTextCursor(view.document()->findBlockByNumber(401)));
    view.ensureCursorVisible();
    if (closedByBrace)
        QVERIFY(HasNoComment(*view.document(), 401));
    else
        QVERIFY(WholeLineIsComment(*view.document(), 401));
    // Taken back: code again below, and the line after "x }" too.
    top.setPosition(0);
    top.setPosition(int(opening.size()), QTextCursor::KeepAnchor);
    top.removeSelectedText();
    QTRY_VERIFY(!highlighter.Pending());
    QVERIFY(HasNoComment(*view.document(), 401));
    QVERIFY(HasNoComment(*view.document(), 402));
}

QTEST_MAIN(TestHighlighter)
#include "HighlighterTest.moc"
