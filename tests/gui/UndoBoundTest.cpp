// The undo history of the code view stays bounded: generations replace the
// text as one undo step each, and past 100 of them (or 64 MB of what they
// replaced) the oldest go first, while the newer ones, the hand edits
// between them, typing and the unsaved state are kept.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextDocument>

#include "GuiTestSupport.h"
#include "PlainTextCodeView.h"
#include "Unit1.h"

using namespace kodrel::test;

class TestUndoBound : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void historyKeepsTheNewestReplacements_data();
    void historyKeepsTheNewestReplacements();
    void handEditsBetweenReplacementsStayOneStepEach();
    void replacementsUndoneAndDroppedAreNotMadeAgain();
    void typingAndTheUnsavedStateAreKept_data();
    void typingAndTheUnsavedStateAreKept();
    void largeTextsAreBoundedByTheirSize();

private:
    QPlainTextEdit* Memo() const { return FindControl<QPlainTextEdit>(window, "Memo1"); }
    void Generate(int size);
    QStringList UndoAll();

    TForm1* window = nullptr;
};

void TestUndoBound::init()
{
    window = new TForm1;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Integer elements filled at random, the maximum: the size makes each
    // program another.
    FindControl<QRadioButton>(window, "RadioButton5")->setChecked(true);
    FindControl<QRadioButton>(window, "RadioButton4")->setChecked(true);
    FindControl<QCheckBox>(window, "CheckBox1")->setChecked(true);
}

void TestUndoBound::cleanup()
{
    const QString unused = UnusedAnswers();
    QVERIFY2(unused.isEmpty(), qPrintable(unused));
    Memo()->document()->setModified(false);
    delete window;
    window = nullptr;
}

// "Вывести код программы" for an array of the size.
void TestUndoBound::Generate(int size)
{
    FindControl<QLineEdit>(window, "Edit1")->setText(QString::number(size));
    FindControl<QPushButton>(window, "Button1")->click();
}

// Ctrl+Z until nothing is left to undo: the texts passed on the way, newest
// first, the first being the text before any undo.
QStringList TestUndoBound::UndoAll()
{
    QStringList texts{Memo()->toPlainText()};
    for (int i = 0; i < 1000 && Memo()->document()->isUndoAvailable(); ++i) {
        QTest::keyClick(Memo(), Qt::Key_Z, Qt::ControlModifier);
        texts << Memo()->toPlainText();
    }
    return texts;
}

// The array size in a generated program's text, 0 when it has none.
int SizeIn(const QString& program)
{
    const qsizetype at = program.indexOf(QStringLiteral("array [1.."));
    return at < 0 ? 0 : program.mid(at + 10).section(QLatin1Char(']'), 0, 0).toInt();
}

void TestUndoBound::historyKeepsTheNewestReplacements_data()
{
    QTest::addColumn<int>("generations");
    QTest::addColumn<int>("fewest");  // replacements that undo reaches back
    QTest::addColumn<int>("most");
    QTest::newRow("100: all of them") << 100 << 100 << 100;
    QTest::newRow("101: past the bound, the oldest half goes") << 101 << 50 << 51;
    QTest::newRow("180") << 180 << 50 << 100;
}

void TestUndoBound::historyKeepsTheNewestReplacements()
{
    QFETCH(int, generations);
    QFETCH(int, fewest);
    QFETCH(int, most);
    for (int size = 1; size <= generations; ++size)
        Generate(size);
    const QStringList texts = UndoAll();
    // Each undo goes back one generation, newest first, down to the oldest
    // kept; before that the view was empty only if every one is kept.
    int reached = 0;
    for (int i = 0; i + 1 < texts.size(); ++i) {
        QCOMPARE(SizeIn(texts[i]), generations - i);
        ++reached;
    }
    QVERIFY2(reached >= fewest && reached <= most, qPrintable(QString::number(reached)));
    QCOMPARE(SizeIn(texts.last()), generations - reached);
    QCOMPARE(texts.last().isEmpty(), reached == generations);
    // And redo comes back to the newest.
    for (int i = 0; i < reached; ++i)
        QTest::keyClick(Memo(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Memo()->toPlainText(), texts.first());
    QVERIFY(!Memo()->document()->isRedoAvailable());
}

// Hand edits between generations, undone past the bound: each stretch of
// them one step, between the generations it came between.
void TestUndoBound::handEditsBetweenReplacementsStayOneStepEach()
{
    for (int size = 1; size <= 95; ++size)
        Generate(size);
    Memo()->moveCursor(QTextCursor::End);
    QTest::keyClicks(Memo(), QStringLiteral("{one}"));
    Memo()->moveCursor(QTextCursor::Start);
    QTest::keyClicks(Memo(), QStringLiteral("{two}"));
    const QString edited = Memo()->toPlainText();
    for (int size = 96; size <= 101; ++size)
        Generate(size);
    const QStringList texts = UndoAll();
    const int at = int(texts.indexOf(edited));
    QVERIFY2(at > 0, "the hand edits are not a step of their own");
    QCOMPARE(SizeIn(texts[at - 1]), 96);
    QCOMPARE(SizeIn(texts[at + 1]), 95);
    QVERIFY(!texts[at + 1].contains(QLatin1String("{one}")));
}

// Generations undone and then dropped by an edit (no redo reaches them any
// more) are not in the history made again.
void TestUndoBound::replacementsUndoneAndDroppedAreNotMadeAgain()
{
    for (int size = 1; size <= 100; ++size)
        Generate(size);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(Memo(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(SizeIn(Memo()->toPlainText()), 97);
    Memo()->moveCursor(QTextCursor::End);
    QTest::keyClicks(Memo(), QStringLiteral("{x}"));
    for (int size = 101; size <= 104; ++size)
        Generate(size);
    const QStringList texts = UndoAll();
    QList<int> sizes;
    for (const QString& text : texts)
        sizes << SizeIn(text);
    QCOMPARE(sizes.mid(0, 7), (QList<int>{104, 103, 102, 101, 97, 97, 96}));
    QVERIFY(texts[4].endsWith(QLatin1String("{x}")));
    for (int gone : {98, 99, 100})
        QVERIFY2(!sizes.contains(gone), qPrintable(QString::number(gone)));
}

// After the history is made again: typing undoes as before, and the view's
// unsaved state is what it was (a generation unmodified, a hand edit or a
// clearing over one modified).
void TestUndoBound::typingAndTheUnsavedStateAreKept_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("modified");
    QTest::newRow("a generation") << "Button1" << false;
    QTest::newRow("Очистить результат") << "Button2" << true;
}

void TestUndoBound::typingAndTheUnsavedStateAreKept()
{
    QFETCH(QString, last);
    QFETCH(bool, modified);
    for (int size = 1; size <= 100; ++size)
        Generate(size);
    Memo()->moveCursor(QTextCursor::End);
    QTest::keyClicks(Memo(), QStringLiteral("{typed}"));
    const QString typed = Memo()->toPlainText();
    FindControl<QPushButton>(window, qPrintable(last))->click();  // the 101st replacement
    QCOMPARE(Memo()->document()->isModified(), modified);
    Memo()->moveCursor(QTextCursor::Start);
    QTest::keyClicks(Memo(), QStringLiteral("ab"));
    QTest::keyClick(Memo(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!Memo()->toPlainText().startsWith(QLatin1String("ab")));
    QTest::keyClick(Memo(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Memo()->toPlainText(), typed);
    QVERIFY(Memo()->document()->isModified());
    // Undone to the oldest step kept, which no save wrote: still unsaved.
    const QStringList texts = UndoAll();
    QVERIFY(!texts.last().isEmpty());
    QVERIFY(Memo()->document()->isModified());
}

// Programs of 1 MB: the bound of the memory they hold comes long before
// the 100 replacements.
void TestUndoBound::largeTextsAreBoundedByTheirSize()
{
    QPlainTextEdit view;
    QStringList programs;
    for (int k = 0; k < 12; ++k) {
        QString text;
        while (text.size() < 1024 * 1024)
            text += QStringLiteral("  writeln('%1 %2');\n").arg(k).arg(text.size());
        programs << text;
        ReplaceCodeViewText(&view, text);
    }
    int reached = 0;
    while (view.document()->isUndoAvailable() && reached < 20) {
        view.undo();
        ++reached;
        if (reached < 12)
            QCOMPARE(view.toPlainText(), programs[11 - reached]);
    }
    QVERIFY2(reached >= 1 && reached <= 6, qPrintable(QString::number(reached)));
    QVERIFY(!view.toPlainText().isEmpty());
}

int main(int argc, char** argv)
{
    TestUndoBound test;
    return RunGuiTests(argc, argv, &test);
}

#include "UndoBoundTest.moc"
