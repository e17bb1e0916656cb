// The code view as a code editor, driven through the main window's real
// widgets: the line numbers, Tab, undoing a replacement, the question before
// unsaved work is dropped, opening a file, and the window that grows.

#include <functional>
#include <memory>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>

#ifndef Q_OS_WIN
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "CodeEditor.h"
#include "CodeFile.h"
#include "CompilerMarks.h"
#include "Dialogs.h"
#include "GuiTestSupport.h"
#include "PascalHighlighter.h"
#include "PlainTextCodeView.h"
#include "Unit1.h"

using namespace kodrel::test;

namespace {

// The colour of comments on a light base.
const QColor kCommentColour(0x00, 0x73, 0x00);

// Whether a whole line is coloured as a comment.
bool IsComment(const QTextBlock& block)
{
    const QList<QTextLayout::FormatRange> formats = block.layout()->formats();
    return formats.size() == 1 && formats[0].start == 0 && formats[0].length >= block.length() - 1 &&
           formats[0].format.foreground().color() == kCommentColour;
}

QString Lines(int count, const QString& line = QStringLiteral("x := 1;"))
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << line;
    return lines.join(QLatin1Char('\n'));
}

// What the close question showed and was answered with.
struct TQuestion {
    bool Asked = false;
    QString Text;
    QStringList Buttons;
};

void AnswerQuestion(TQuestion& seen, QMessageBox::StandardButton answer)
{
    TMessageBox::SetNextAnswer([&seen, answer](QMessageBox& box) {
        seen.Asked = true;
        seen.Text = box.text();
        for (QAbstractButton* button : box.buttons())
            seen.Buttons << button->text();
        seen.Buttons.sort();
        return answer;
    });
}

}  // namespace

class TestCodeEditor : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void gutterNumbersEachLineOnceAndGrowsWithTheCount();
    void tabIndentsAndCtrlTabMovesTheFocus_data();
    void tabIndentsAndCtrlTabMovesTheFocus();
    void everyReplacementCanBeUndone_data();
    void everyReplacementCanBeUndone();
    void closeAsksOnlyAboutUnsavedWork_data();
    void closeAsksOnlyAboutUnsavedWork();
    void closeQuestionAnswers_data();
    void closeQuestionAnswers();
    void openReadsEitherEncodingAndAnyLineEnds_data();
    void openReadsEitherEncodingAndAnyLineEnds();
    void openRefusesWhatIsNotAProgramFile_data();
    void openRefusesWhatIsNotAProgramFile();
    void openOverUnsavedWorkAsksFirst();
    void grownWindowGivesTheRoomToTheCodeView();
    void keystrokeRepaintsItsLineOnly();
    void gutterFollowsAScroll();
    void gutterPaintsTheNumbers();
    void onlyCtrlYRedoes();
    void commentOpenedAtTheTopColoursWhatIsShownFirst();
    void enterIndentsAndClosingWordsStepBack_data();
    void enterIndentsAndClosingWordsStepBack();
    void caretWordOrBracketShowsItsPartner_data();
    void caretWordOrBracketShowsItsPartner();
    void partnerAndUnmatchedEndArePainted();
    void longWordWrapsAnywhereAndIsNumberedOnce_data();
    void longWordWrapsAnywhereAndIsNumberedOnce();
    void aVeryLongLineWrapsAnywhereUntilReplaced();
    void linesAreLaidOutAsInAPlainView();
    void gutterTakesItsWidthBeforeALongTextGoesIn();
    void keystrokePaintsItsLineAndTheCaretsPlaceOnly();
    void compilerMarksTakeTheirKindsColour();
    void editedTextIsLaidOutAgain();
    void compilerMarksGoWithTheLinesAnEditTouches_data();
    void compilerMarksGoWithTheLinesAnEditTouches();

private:
    template <typename T>
    T* Find(const char* name) const
    {
        return FindControl<T>(window, name);
    }
    TCodeEditor* Memo() const { return Find<TCodeEditor>("Memo1"); }
    QPushButton* Button(int number) const
    {
        return Find<QPushButton>(qPrintable(QStringLiteral("Button%1").arg(number)));
    }
    QAction* Menu(const char* name) const { return Find<QAction>(name); }
    void ChooseComplete();
    void Type(const QString& text);
    void Open(const QString& path);
    QString Path(const char* name) const { return folder->filePath(QString::fromLatin1(name)); }

    TForm1* window = nullptr;
    std::unique_ptr<QTemporaryDir> folder;
};

void TestCodeEditor::init()
{
    folder = std::make_unique<QTemporaryDir>();
    window = new TForm1;
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The keys and the focus the tests give go to an active window.
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void TestCodeEditor::cleanup()
{
    const QString unused = UnusedAnswers();
    QVERIFY2(unused.isEmpty(), qPrintable(unused));
    // Nothing left to ask about.
    Memo()->document()->setModified(false);
    delete window;
    window = nullptr;
    folder.reset();
}

void TestCodeEditor::ChooseComplete()
{
    QTest::keyClicks(Find<QLineEdit>("Edit1"), QStringLiteral("5"));
    QTest::mouseClick(Find<QRadioButton>("RadioButton5"), Qt::LeftButton);
    QTest::mouseClick(Find<QRadioButton>("RadioButton4"), Qt::LeftButton);
    QTest::mouseClick(Find<QCheckBox>("CheckBox1"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 8));
}

// Typed at the end of the view, as a user types.
void TestCodeEditor::Type(const QString& text)
{
    Memo()->setFocus();
    Memo()->moveCursor(QTextCursor::End);
    QTest::keyClicks(Memo(), text);
}

void TestCodeEditor::Open(const QString& path)
{
    TFileDialog::SetNextFileName(path);
    Menu("N15")->trigger();
    QVERIFY(!TFileDialog::HasNextFileName());
}

void TestCodeEditor::gutterNumbersEachLineOnceAndGrowsWithTheCount()
{
    TCodeEditor* memo = Memo();
    QVERIFY(memo->Gutter()->isVisible());
    memo->setPlainText(Lines(99));
    const int twoDigits = memo->Gutter()->width();
    // Two digits and a little room: less than three digits take.
    const int digit = memo->fontMetrics().horizontalAdvance(QLatin1Char('9'));
    QVERIFY2(twoDigits >= 3 * digit && twoDigits <= 4 * digit, qPrintable(QString::number(twoDigits)));
    QCOMPARE(memo->viewport()->geometry().left(), memo->contentsRect().left() + twoDigits);
    memo->setPlainText(Lines(100));
    QVERIFY2(memo->Gutter()->width() > twoDigits, qPrintable(QString::number(memo->Gutter()->width())));
    QCOMPARE(memo->viewport()->geometry().left(), memo->contentsRect().left() + memo->Gutter()->width());

    // Line 2 wraps over several rows; it has one number, and line 3's
    // number stands on line 3's first row.
    memo->setPlainText(QStringLiteral("uses crt;\n") + QStringLiteral("abc ").repeated(100) + QStringLiteral("\nend."));
    QCoreApplication::processEvents();
    const QList<TCodeEditor::TLineNumber> numbers = memo->LineNumbers(0, memo->viewport()->height());
    QCOMPARE(numbers.size(), 3);
    QCOMPARE(numbers[0].Line, 1);
    QCOMPARE(numbers[1].Line, 2);
    QCOMPARE(numbers[2].Line, 3);
    const QTextBlock third = memo->document()->findBlockByNumber(2);
    QTextCursor atThird(third);
    QCOMPARE(numbers[2].Top, memo->cursorRect(atThird).top());
    QVERIFY(numbers[2].Top - numbers[1].Top >= 3 * memo->fontMetrics().lineSpacing());
    // A repaint of a strip inside line 2's third row (as a scroll or a
    // keystroke asks for) numbers line 2, which starts above the strip, at
    // its first row, and no other line.
    const int row = memo->fontMetrics().lineSpacing();
    const int strip = numbers[1].Top + 2 * row + row / 4;
    const QList<TCodeEditor::TLineNumber> inStrip = memo->LineNumbers(strip, strip + row / 2);
    QCOMPARE(inStrip.size(), 1);
    QCOMPARE(inStrip[0].Line, 2);
    QCOMPARE(inStrip[0].Top, numbers[1].Top);

    // The gutter and the text follow the zoom: at once when it widens, and
    // it narrows again once the zoom rests. Each way the text is laid out
    // in the new face's rows.
    const int before = memo->Gutter()->width();
    const auto rowHeight = [memo] {
        return memo->document()->documentLayout()->blockBoundingRect(memo->document()->firstBlock()).height();
    };
    const qreal rowBefore = rowHeight();
    Find<QSlider>("TrackBar1")->setValue(20);
    QVERIFY(memo->Gutter()->width() > before);
    QCOMPARE(memo->viewport()->geometry().left(), memo->contentsRect().left() + memo->Gutter()->width());
    QCoreApplication::processEvents();
    QVERIFY(rowHeight() > rowBefore);
    Find<QSlider>("TrackBar1")->setValue(8);
    QCoreApplication::processEvents();
    QCOMPARE(rowHeight(), rowBefore);
    QTRY_COMPARE(memo->Gutter()->width(), before);
    QCOMPARE(memo->viewport()->geometry().left(), memo->contentsRect().left() + before);
}

void TestCodeEditor::tabIndentsAndCtrlTabMovesTheFocus_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectFrom");  // -1: no selection, caret at selectTo
    QTest::addColumn<int>("selectTo");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("selected");  // afterwards: the lines taken, whole, so that the next key takes them

    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    QTest::newRow("Tab inserts two blanks") << "ab" << -1 << 1 << int(Qt::Key_Tab) << none << "a  b" << "";
    QTest::newRow("Tab indents the selected lines")
        << "a\nb\nc" << 0 << 3 << int(Qt::Key_Tab) << none << "  a\n  b\nc" << "  a\n  b";
    QTest::newRow("a selection inside lines takes them whole")
        << "ab\ncd\nef" << 1 << 4 << int(Qt::Key_Tab) << none << "  ab\n  cd\nef" << "  ab\n  cd";
    QTest::newRow("an empty selected line stays empty")
        << "a\n\nb" << 0 << 4 << int(Qt::Key_Tab) << none << "  a\n\n  b" << "  a\n\n  b";
    QTest::newRow("a selection ending at a line's start leaves that line")
        << "a\nb\nc" << 0 << 4 << int(Qt::Key_Tab) << none << "  a\n  b\nc" << "  a\n  b";
    QTest::newRow("Shift+Tab unindents the caret's line")
        << "    a\nb" << -1 << 5 << int(Qt::Key_Backtab) << shift << "  a\nb" << "";
    QTest::newRow("Shift+Tab takes a single blank")
        << " a\n   b" << 0 << 6 << int(Qt::Key_Backtab) << shift << "a\n b" << "a\n b";
    QTest::newRow("Shift+Tab leaves a line without blanks")
        << "a\n  b" << 0 << 5 << int(Qt::Key_Backtab) << shift << "a\nb" << "a\nb";
    QTest::newRow("Shift+Tab takes a leading tab")
        << "\tbegin\n\t\tx" << 0 << 10 << int(Qt::Key_Backtab) << shift << "begin\n\tx" << "begin\n\tx";
    QTest::newRow("Shift+Tab takes the tab, not the blanks after it")
        << "\t  a" << -1 << 4 << int(Qt::Key_Backtab) << shift << "  a" << "";
}

void TestCodeEditor::tabIndentsAndCtrlTabMovesTheFocus()
{
    QFETCH(QString, text);
    QFETCH(int, selectFrom);
    QFETCH(int, selectTo);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, after);
    QFETCH(QString, selected);

    TCodeEditor* memo = Memo();
    memo->setPlainText(text);
    QTextCursor caret(memo->document());
    if (selectFrom >= 0)
        caret.setPosition(selectFrom);
    caret.setPosition(selectTo, selectFrom >= 0 ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    memo->setTextCursor(caret);
    memo->setFocus();
    // The focus arrives once the window is active, which a loaded display
    // server may take a while to make it.
    QTRY_VERIFY(memo->hasFocus());
    QTest::keyClick(memo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(memo->toPlainText(), after);
    QCOMPARE(memo->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')), selected);
    QVERIFY(memo->hasFocus());
    // One step of the undo stack.
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo->toPlainText(), text);

    // Ctrl+Tab and Ctrl+Shift+Tab leave the view, whatever it holds.
    QTest::keyClick(memo, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(memo->toPlainText(), text);
    QCOMPARE(QApplication::focusWidget(), Button(1));
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(memo->toPlainText(), text);
    QCOMPARE(QApplication::focusWidget(), Find<QCheckBox>("CheckBox16"));
}

void TestCodeEditor::everyReplacementCanBeUndone_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Вывести код программы") << "Button1";
    QTest::newRow("Код → Вывести") << "N6";
    QTest::newRow("F5") << "F5";
    QTest::newRow("Скопировать в буфер обмена") << "Button3";
    QTest::newRow("Очистить результат") << "Button2";
    QTest::newRow("Код → Очистить") << "N10";
    QTest::newRow("Перезапустить") << "N2";
    QTest::newRow("Открыть…") << "N15";
}

void TestCodeEditor::everyReplacementCanBeUndone()
{
    QFETCH(QString, command);
    ChooseComplete();
    QTest::mouseClick(Button(1), Qt::LeftButton);
    Type(QStringLiteral("{mine}"));
    const QString edited = CodeViewText(Memo());
    QVERIFY(edited.endsWith(QLatin1String("{mine}")));
    const QString opened = QStringLiteral("begin\r\nend.\r\n");
    WriteBytes(Path("old.pas"), opened.toLatin1());

    if (command == QLatin1String("F5")) {
        QTest::keyClick(window, Qt::Key_F5);
    } else if (command.startsWith(QLatin1String("Button"))) {
        QTest::mouseClick(Find<QPushButton>(qPrintable(command)), Qt::LeftButton);
    } else if (command == QLatin1String("N15")) {
        TQuestion question;
        AnswerQuestion(question, QMessageBox::Discard);
        Open(Path("old.pas"));
        QVERIFY(question.Asked);
    } else {
        Menu(qPrintable(command))->trigger();
    }
    const QString replaced = CodeViewText(Memo());
    QVERIFY(replaced != edited);

    Memo()->setFocus();
    QTest::keyClick(Memo(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(CodeViewText(Memo()), edited);
    QTest::keyClick(Memo(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(CodeViewText(Memo()), replaced);
    QTest::keyClick(Memo(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(Memo(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(CodeViewText(Memo()), replaced);
    QTest::keyClick(Memo(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(CodeViewText(Memo()), edited);
    if (command == QLatin1String("N2")) {
        // The choices that the reset cleared stay cleared.
        QVERIFY(Find<QLineEdit>("Edit1")->text().isEmpty());
        QVERIFY(!Find<QCheckBox>("CheckBox1")->isChecked());
    }
}

void TestCodeEditor::closeAsksOnlyAboutUnsavedWork_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("asks");
    QTest::newRow("empty") << "empty" << false;
    QTest::newRow("typed") << "typed" << true;
    QTest::newRow("generated") << "generated" << false;
    QTest::newRow("generated, then edited") << "edited" << true;
    QTest::newRow("edited, then undone to the generated text") << "undone" << false;
    QTest::newRow("edited, generated again, and undone to the edit") << "undone to the edit" << true;
    QTest::newRow("typed, then saved") << "saved" << false;
    QTest::newRow("opened") << "opened" << false;
    QTest::newRow("typed, then cleared") << "cleared" << false;
}

void TestCodeEditor::closeAsksOnlyAboutUnsavedWork()
{
    QFETCH(QString, state);
    QFETCH(bool, asks);
    ChooseComplete();
    if (state == QLatin1String("typed") || state == QLatin1String("saved") || state == QLatin1String("cleared"))
        Type(QStringLiteral("begin end."));
    if (state == QLatin1String("generated") || state == QLatin1String("edited") || state == QLatin1String("undone"))
        QTest::mouseClick(Button(1), Qt::LeftButton);
    if (state == QLatin1String("edited") || state == QLatin1String("undone"))
        Type(QStringLiteral("x"));
    if (state == QLatin1String("undone"))
        QTest::keyClick(Memo(), Qt::Key_Z, Qt::ControlModifier);
    if (state == QLatin1String("undone to the edit")) {
        QTest::mouseClick(Button(1), Qt::LeftButton);
        Type(QStringLiteral("x"));
        QTest::mouseClick(Button(1), Qt::LeftButton);
        QTest::keyClick(Memo(), Qt::Key_Z, Qt::ControlModifier);
    }
    if (state == QLatin1String("saved")) {
        TFileDialog::SetNextFileName(Path("a.pas"));
        QTest::mouseClick(Button(4), Qt::LeftButton);
        QCOMPARE(ReadBytes(Path("a.pas")), QByteArray("begin end."));
    }
    if (state == QLatin1String("opened")) {
        WriteBytes(Path("b.pas"), "begin end.");
        Open(Path("b.pas"));
    }
    if (state == QLatin1String("cleared"))
        QTest::mouseClick(Button(2), Qt::LeftButton);

    TQuestion question;
    if (asks)
        AnswerQuestion(question, QMessageBox::Cancel);
    window->close();
    QCOMPARE(question.Asked, asks);
    QCOMPARE(window->isVisible(), asks);
}

// Notes that the application was asked to quit.
class TQuitSeen : public QObject {
public:
    bool Seen = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Quit)
            Seen = true;
        return false;
    }
};

void TestCodeEditor::closeQuestionAnswers_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saveAs");  // the save dialog's answer; empty cancels
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Сохранить") << "close" << int(QMessageBox::Save) << "a.pas" << true << true;
    QTest::newRow("Сохранить, the dialog cancelled") << "close" << int(QMessageBox::Save) << "" << false << false;
    QTest::newRow("Сохранить, the save failed")
        << "close" << int(QMessageBox::Save) << "missing/a.pas" << false << false;
    QTest::newRow("Не сохранять") << "close" << int(QMessageBox::Discard) << "" << true << false;
    QTest::newRow("Отмена") << "close" << int(QMessageBox::Cancel) << "" << false << false;
    QTest::newRow("Файл → Выход, Отмена") << "N9" << int(QMessageBox::Cancel) << "" << false << false;
    QTest::newRow("Файл → Выход, Не сохранять") << "N9" << int(QMessageBox::Discard) << "" << true << false;
    QTest::newRow("the title bar or Alt+F4, Не сохранять") << "window" << int(QMessageBox::Discard) << "" << true << false;
    QTest::newRow("the title bar or Alt+F4, Отмена") << "window" << int(QMessageBox::Cancel) << "" << false << false;
}

void TestCodeEditor::closeQuestionAnswers()
{
    QFETCH(QString, route);
    QFETCH(int, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    Type(QStringLiteral("program mine;"));

    TQuestion question;
    AnswerQuestion(question, QMessageBox::StandardButton(answer));
    TBoxSeen error;
    if (answer == QMessageBox::Save) {
        TFileDialog::SetNextFileName(saveAs.isEmpty() ? QString() : folder->filePath(saveAs));
        if (saveAs.contains(QLatin1Char('/')))
            ExpectMessageBox(error);
    }
    int status = -1;
    if (route == QLatin1String("N9")) {
        // Chosen from the application's event loop, as the menu is: Выход
        // ends the application when the window closes, and only then. The
        // loop is ended by the test otherwise, once the answer is in; a
        // quit asked for already is not overtaken by that (the zero timer
        // may come in the same pass of the loop).
        TQuitSeen quit;
        qApp->installEventFilter(&quit);
        QTimer stillRunning;
        stillRunning.setSingleShot(true);
        connect(&stillRunning, &QTimer::timeout, [&quit] {
            if (!quit.Seen)
                QCoreApplication::exit(2);
        });
        QTimer::singleShot(0, window, [this, &stillRunning] {
            Menu("N9")->trigger();
            stillRunning.start(0);
        });
        status = QApplication::exec();
        QCOMPARE(status, closed ? 0 : 2);
    } else if (route == QLatin1String("window"))
        window->windowHandle()->close();  // the window system's close, as the title bar and Alt+F4 ask for it
    else
        window->close();

    QVERIFY(question.Asked);
    QCOMPARE(question.Text, QStringLiteral("Сохранить изменения в программе?"));
    QCOMPARE(question.Buttons, (QStringList{QStringLiteral("Не сохранять"), QStringLiteral("Отмена"),
                                            QStringLiteral("Сохранить")}));
    QCOMPARE(!window->isVisible(), closed);
    QCOMPARE(QFile::exists(folder->filePath(QStringLiteral("a.pas"))), saved);
    if (saved)
        QCOMPARE(ReadBytes(folder->filePath(QStringLiteral("a.pas"))), QByteArray("program mine;"));
    QCOMPARE(error.Shown, saveAs.contains(QLatin1Char('/')));
    QCOMPARE(CodeViewText(Memo()), QStringLiteral("program mine;"));
}

void TestCodeEditor::openReadsEitherEncodingAndAnyLineEnds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("format");  // as the status bar names it
    const QString program = QStringLiteral("begin\nwriteln('Привет');\nend.\n");
    QTest::newRow("UTF-8") << "a.pas" << QByteArray("begin\r\nwriteln('\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82');\r\nend.\r\n") << program
                           << "UTF-8, CR LF";
    QTest::newRow("UTF-8 with a byte-order mark")
        << "a.pas" << QByteArray("\xEF\xBB\xBF" "begin\r\nwriteln('\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82');\r\nend.\r\n")
        << program << "UTF-8 с BOM, CR LF";
    QTest::newRow("UTF-8 with LF") << "a.pas" << QByteArray("begin\nwriteln('\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82');\nend.\n")
                                   << program << "UTF-8, LF";
    QTest::newRow("Windows-1251, as Kodrel saves")
        << "a.txt" << QByteArray("begin\r\nwriteln('\xCF\xF0\xE8\xE2\xE5\xF2');\r\nend.\r\n") << program
        << "Windows-1251, CR LF";
    QTest::newRow("LF only") << "a.pas" << QByteArray("begin\nwriteln('\xCF\xF0\xE8\xE2\xE5\xF2');\nend.\n") << program
                             << "Windows-1251, LF";
    QTest::newRow("CR only") << "a.pas" << QByteArray("begin\rwriteln('\xCF\xF0\xE8\xE2\xE5\xF2');\rend.\r") << program
                             << "Windows-1251, CR";
    QTest::newRow("empty") << "a.pas" << QByteArray() << QString() << "UTF-8, CR LF";
}

void TestCodeEditor::openReadsEitherEncodingAndAnyLineEnds()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(QString, format);
    const QString path = folder->filePath(name);
    WriteBytes(path, bytes);
    Open(path);
    QCOMPARE(Memo()->toPlainText(), shown);
    const auto status = [this] { return Find<QStatusBar>("StatusBar1")->currentMessage(); };
    QVERIFY(status().contains(QDir::toNativeSeparators(path)));
    QVERIFY2(status().endsWith(QStringLiteral("(%1)").arg(format)), qPrintable(status()));

    // The next save offers the same file, and writes the program back in
    // the encoding and with the line ends it had.
    auto* save = window->findChild<QFileDialog*>(QStringLiteral("SaveDialog1"));
    QVERIFY(save);
    QCOMPARE(save->directory().absolutePath(), folder->path());
    QCOMPARE(save->selectedFiles().value(0), path);
    QCOMPARE(save->selectedNameFilter().contains(QLatin1String("*.txt")), name.endsWith(QLatin1String(".txt")));
    WriteBytes(path, "changed since");
    TFileDialog::SetNextFileName(path);
    QTest::mouseClick(Button(4), Qt::LeftButton);
    QCOMPARE(ReadBytes(path), bytes);
    QVERIFY2(status().endsWith(QStringLiteral("(%1)").arg(format)), qPrintable(status()));

    // A generated program is a new one, saved in Windows-1251 with CR LF.
    ChooseComplete();
    QTest::mouseClick(Button(1), Qt::LeftButton);
    TFileDialog::SetNextFileName(path);
    QTest::mouseClick(Button(4), Qt::LeftButton);
    QVERIFY(ReadBytes(path).startsWith("uses crt;\r\n"));
    QVERIFY2(status().endsWith(QStringLiteral("(Windows-1251, CR LF)")), qPrintable(status()));

    // The next open dialog, a new one, starts in the folder of the opened
    // file; cancelled, nothing changes.
    QString offered;
    AnswerNextModal([&offered](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            offered = dialog->directory().absolutePath();
            dialog->reject();
        } else {
            modal->close();
        }
    });
    const QString generated = Memo()->toPlainText();
    Menu("N15")->trigger();
    QVERIFY(AllModalsAnswered());
    QCOMPARE(offered, folder->path());
    QVERIFY(!window->findChild<QFileDialog*>(QStringLiteral("OpenDialog1")));
    QCOMPARE(Memo()->toPlainText(), generated);
}

void TestCodeEditor::openRefusesWhatIsNotAProgramFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("inText");
    QTest::newRow("over 10 MiB") << "large" << "больше 10 МБ";
    QTest::newRow("a folder") << "folder" << "папка";
    QTest::newRow("missing") << "missing" << "Не удалось открыть файл";
#ifndef Q_OS_WIN
    const QString notAFile = QStringLiteral("— не обычный файл, он не открывается как программа");
    QTest::newRow("a FIFO, which would block the read") << "fifo" << notAFile;
    QTest::newRow("a device") << "device" << notAFile;
#endif
#ifdef Q_OS_LINUX
    QTest::newRow("a file that gives more than its size said")
        << "grows" << "больше 10 МБ: это не программа, он не открыт";
#endif
}

void TestCodeEditor::openRefusesWhatIsNotAProgramFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, inText);
    Type(QStringLiteral("mine"));
    QString path = Path("x.pas");
    if (kind == QLatin1String("large")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(kLargestCodeFile + 1));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("x.pas")));
    }
#ifndef Q_OS_WIN
    if (kind == QLatin1String("fifo"))
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("device"))
        path = QStringLiteral("/dev/null");
#endif
#ifdef Q_OS_LINUX
    // The kernel's account of this process's memory areas is a file of size
    // 0 that gives some 700 bytes for each area: twenty thousand areas make
    // it larger than the limit, which the size checked before reading did
    // not tell.
    std::unique_ptr<void, std::function<void(void*)>> areas;
    if (kind == QLatin1String("grows")) {
        const long page = sysconf(_SC_PAGESIZE);
        const std::size_t count = 20000;
        void* memory = mmap(nullptr, count * std::size_t(page), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(memory != MAP_FAILED);
        areas = {memory, [count, page](void* at) { munmap(at, count * std::size_t(page)); }};
        for (std::size_t i = 0; i < count; i += 2)
            QCOMPARE(mprotect(static_cast<char*>(memory) + i * std::size_t(page), std::size_t(page), PROT_NONE), 0);
        path = QStringLiteral("/proc/self/smaps");
        QCOMPARE(QFileInfo(path).size(), 0);
    }
#endif
    TBoxSeen error;
    ExpectMessageBox(error);
    Open(path);
    QVERIFY(error.Shown);
    QVERIFY2(error.Text.contains(inText), qPrintable(error.Text));
    QVERIFY(error.Text.contains(QDir::toNativeSeparators(path)));
    QCOMPARE(error.Icon, QMessageBox::Critical);
    QCOMPARE(CodeViewText(Memo()), QStringLiteral("mine"));
    QVERIFY(Memo()->document()->isModified());

    // Just under the limit is a program like any other.
    if (kind == QLatin1String("large")) {
        QFile file(path);
        QVERIFY(file.resize(kLargestCodeFile));
        TQuestion question;
        AnswerQuestion(question, QMessageBox::Discard);
        Open(path);
        QVERIFY(question.Asked);
        QCOMPARE(Memo()->document()->characterCount(), kLargestCodeFile + 1);
    }
}

void TestCodeEditor::openOverUnsavedWorkAsksFirst()
{
    WriteBytes(Path("b.pas"), "begin end.");
    Type(QStringLiteral("mine"));
    TQuestion question;
    AnswerQuestion(question, QMessageBox::Cancel);
    Open(Path("b.pas"));
    QVERIFY(question.Asked);
    QCOMPARE(CodeViewText(Memo()), QStringLiteral("mine"));

    // Сохранить saves the work first, then opens.
    AnswerQuestion(question, QMessageBox::Save);
    TFileDialog::SetNextFileName(Path("b.pas"));     // opened
    TFileDialog::SetNextFileName(Path("mine.pas"));  // saved
    Menu("N15")->trigger();
    QVERIFY(!TFileDialog::HasNextFileName());
    QCOMPARE(ReadBytes(Path("mine.pas")), QByteArray("mine"));
    QCOMPARE(CodeViewText(Memo()), QStringLiteral("begin end."));
    QVERIFY(!Memo()->document()->isModified());
}

void TestCodeEditor::grownWindowGivesTheRoomToTheCodeView()
{
    const QSize designed = window->size();
    QVERIFY(window->minimumSize().width() < designed.width() && window->minimumSize().height() < designed.height());
    // A comment opened at the top of a long text: the lines that come into
    // view with the larger window are coloured as they come.
    Memo()->setPlainText(QStringLiteral("(*\n") + Lines(300));
    QMap<QString, QRect> before;
    for (QWidget* control : window->centralWidget()->findChildren<QWidget*>())
        if (!control->objectName().isEmpty())
            before[control->objectName()] = control->geometry();
    const int shownBefore = Memo()->cursorForPosition(QPoint(0, Memo()->viewport()->height() - 1)).blockNumber();
    window->resize(designed + QSize(300, 200));
    QTRY_COMPARE(window->size(), designed + QSize(300, 200));
    const QTextBlock lastShown = Memo()->cursorForPosition(QPoint(0, Memo()->viewport()->height() - 1)).block();
    QVERIFY(lastShown.blockNumber() > shownBefore);
    QVERIFY(IsComment(lastShown));
    const auto grown = [&](const char* name) { return Find<QWidget>(name)->geometry(); };
    QCOMPARE(grown("GroupBox6"), before["GroupBox6"].adjusted(0, 0, 300, 200));
    QCOMPARE(grown("Memo1"), before["Memo1"].adjusted(0, 0, 300, 200));
    QCOMPARE(grown("TrackBar1"), before["TrackBar1"].adjusted(0, 200, 300, 200));
    // The choices and their buttons keep their designed places at the top.
    for (const char* button : {"Button1", "Button2", "Button3", "Button4"})
        QCOMPARE(grown(button), before[QLatin1String(button)]);
    for (const char* group : {"GroupBox2", "GroupBox3", "GroupBox4", "GroupBox5"})
        QCOMPARE(grown(group), before[QLatin1String(group)]);
    QCOMPARE(grown("Edit1"), before["Edit1"]);
    QCOMPARE(grown("CheckBox16"), before["CheckBox16"]);
    QCOMPARE(window->statusBar()->geometry().bottom(), window->height() - 1);

    // Smaller than designed, and back to it: every control in its designed
    // place again.
    window->resize(designed - QSize(100, 100));
    QTRY_COMPARE(window->size(), designed - QSize(100, 100));
    QVERIFY(grown("Memo1").width() < before["Memo1"].width());
    window->resize(designed);
    QTRY_COMPARE(window->size(), designed);
    for (auto place = before.cbegin(); place != before.cend(); ++place)
        QVERIFY2(grown(qPrintable(place.key())) == place.value(), qPrintable(place.key()));
}

// Records the area of every repaint of a widget.
class TPaintRecorder : public QObject {
public:
    QRegion Painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            Painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// Scrolled, the view has its gutter painted anew with it, so that the
// numbers stay beside their lines.
void TestCodeEditor::gutterFollowsAScroll()
{
    TCodeEditor* memo = Memo();
    memo->setPlainText(Lines(300, QStringLiteral("x")));
    QCoreApplication::processEvents();
    TPaintRecorder recorder;
    memo->Gutter()->installEventFilter(&recorder);
    memo->verticalScrollBar()->setValue(5);
    QTRY_VERIFY(!recorder.Painted.isEmpty());
    QCOMPARE(memo->LineNumbers(0, 1).value(0).Line, 6);
    memo->Gutter()->removeEventFilter(&recorder);
}

// The gutter paints its numbers: on the window's background, the caret's
// line's number in the text's colour, the others in the disabled text's.
void TestCodeEditor::gutterPaintsTheNumbers()
{
    TCodeEditor* memo = Memo();
    memo->setPlainText(Lines(5, QStringLiteral("x")));
    memo->setTextCursor(QTextCursor(memo->document()->findBlockByNumber(1)));
    QCoreApplication::processEvents();
    const QColor caret = memo->palette().color(QPalette::Text);
    const QColor other = memo->palette().color(QPalette::Disabled, QPalette::Text);
    QVERIFY(caret != other);
    const QImage image = memo->Gutter()->grab().toImage();
    const QList<TCodeEditor::TLineNumber> numbers = memo->LineNumbers(0, memo->Gutter()->height());
    QVERIFY(numbers.size() >= 3);
    // How many pixels of a line's number have each colour.
    const auto colours = [&](int line) {
        QHash<QRgb, int> found;
        const int top = numbers[line - 1].Top;
        for (int y = qMax(0, top); y < qMin(image.height(), top + memo->fontMetrics().height()); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++found[image.pixelColor(x, y).rgb()];
        return found;
    };
    QCOMPARE(image.pixelColor(0, 0), memo->palette().color(QPalette::Window));
    // Smoothed edges of a dark number may match the lighter colour here and
    // there (Windows), never the other way round.
    QVERIFY(colours(2).value(caret.rgb()) > 0);
    QVERIFY(colours(2).value(other.rgb()) < colours(2).value(caret.rgb()));
    QVERIFY(colours(1).value(other.rgb()) > 0);
    QCOMPARE(colours(1).value(caret.rgb()), 0);
}

// Ctrl+Y redoes; Y alone, and with Shift, is a letter like any other.
void TestCodeEditor::onlyCtrlYRedoes()
{
    TCodeEditor* memo = Memo();
    memo->setPlainText(QString());
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("ab"));
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    const QString undone = memo->toPlainText();
    QTest::keyClick(memo, Qt::Key_Y);
    QTest::keyClick(memo, Qt::Key_Y, Qt::ShiftModifier);
    const QString typed = memo->toPlainText();
    QCOMPARE(typed.toLower(), undone + QStringLiteral("yy"));
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo->toPlainText(), undone);
    QTest::keyClick(memo, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(memo->toPlainText(), typed);
}

void TestCodeEditor::keystrokeRepaintsItsLineOnly()
{
    TCodeEditor* memo = Memo();
    memo->setPlainText(Lines(100, QStringLiteral("for i:=1 to n do a[i]:=0;")));
    QTextCursor caret(memo->document()->findBlockByNumber(10));
    memo->setTextCursor(caret);
    memo->setFocus();
    QCoreApplication::processEvents();
    QTest::qWait(50);
    TPaintRecorder recorder;
    memo->viewport()->installEventFilter(&recorder);
    QTest::keyClick(memo, Qt::Key_X);
    // The line from the new character to its end, which moved right.
    QTextCursor end(memo->document()->findBlockByNumber(10));
    end.movePosition(QTextCursor::EndOfBlock);
    const QRect lineEnd = memo->cursorRect(end);
    QTRY_VERIFY(recorder.Painted.contains(QPoint(lineEnd.left() - 2, lineEnd.center().y())));
    QTRY_VERIFY(recorder.Painted.contains(memo->cursorRect().center()));
    QTest::qWait(20);
    const QRect painted = recorder.Painted.boundingRect();
    const int line = memo->fontMetrics().lineSpacing();
    QVERIFY2(painted.height() <= 3 * line, qPrintable(QStringLiteral("%1 of %2 pixels painted")
                                                          .arg(painted.height())
                                                          .arg(memo->viewport()->height())));
    memo->viewport()->removeEventFilter(&recorder);
}

void TestCodeEditor::commentOpenedAtTheTopColoursWhatIsShownFirst()
{
    TCodeEditor* memo = Memo();
    TPascalHighlighter* highlighter = nullptr;
    for (QObject* child : memo->document()->children())
        if (auto* found = dynamic_cast<TPascalHighlighter*>(child))
            highlighter = found;
    QVERIFY(highlighter);
    const int lines = 40000;
    memo->setPlainText(Lines(lines));
    QTRY_VERIFY(!highlighter->Pending());
    memo->setFocus();
    memo->moveCursor(QTextCursor::Start);
    QTest::keyClicks(memo, QStringLiteral("(*"));
    // At once: every shown line.
    const QTextBlock lastShown = memo->cursorForPosition(QPoint(0, memo->viewport()->height() - 1)).block();
    for (QTextBlock block = memo->document()->firstBlock(); block != lastShown.next(); block = block.next())
        QVERIFY2(IsComment(block), qPrintable(QString::number(block.blockNumber())));
    QVERIFY(highlighter->Pending());
    // Scrolled to the end before the rest is done: what is shown is coloured.
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
    QVERIFY(IsComment(memo->document()->lastBlock()));
    // The rest soon after, while the application is idle, and a line in
    // the middle is coloured as it comes into view. A line never shown has
    // no colours of its own.
    QTRY_VERIFY(!highlighter->Pending());
    const QTextBlock middle = memo->document()->findBlockByNumber(lines / 2);
    QVERIFY(middle.layout()->formats().isEmpty());
    memo->setTextCursor(QTextCursor(middle));
    memo->ensureCursorVisible();
    QVERIFY(IsComment(middle));
    // Closing the comment at the top uncolours the shown lines at once, and
    // the middle line, coloured before, soon after.
    memo->moveCursor(QTextCursor::Start);
    QTest::keyClick(memo, Qt::Key_Delete);
    QVERIFY(!IsComment(memo->document()->findBlockByNumber(5)));
    QTRY_VERIFY(!IsComment(middle));
    QVERIFY(!middle.layout()->formats().isEmpty());
}

// The text before, what is typed at its end ("\n" is Enter), the text after
// and after one Ctrl+Z.
void TestCodeEditor::enterIndentsAndClosingWordsStepBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("undone");

    QTest::newRow("keeps the line's blanks") << "    x := 1;" << "\n" << "    x := 1;\n    " << "    x := 1;";
    QTest::newRow("keeps a tab") << "\tx;" << "\n" << "\tx;\n\t" << "\tx;";
    QTest::newRow("a line without blanks") << "x;" << "\n" << "x;\n" << "x;";
    QTest::newRow("after begin") << "begin" << "\n" << "begin\n  " << "begin";
    QTest::newRow("after then") << "  if a > b then" << "\n" << "  if a > b then\n    " << "  if a > b then";
    QTest::newRow("after do") << "for i := 1 to n do" << "\n" << "for i := 1 to n do\n  " << "for i := 1 to n do";
    QTest::newRow("after else") << "  else" << "\n" << "  else\n    " << "  else";
    QTest::newRow("after of") << "case k of" << "\n" << "case k of\n  " << "case k of";
    QTest::newRow("after var") << "var" << "\n" << "var\n  " << "var";
    QTest::newRow("after repeat") << "repeat" << "\n" << "repeat\n  " << "repeat";
    QTest::newRow("in any case") << "BEGIN" << "\n" << "BEGIN\n  " << "BEGIN";
    QTest::newRow("a comment after the word") << "begin { main }" << "\n" << "begin { main }\n  "
                                              << "begin { main }";
    QTest::newRow("the word in a comment") << "x; { begin }" << "\n" << "x; { begin }\n" << "x; { begin }";
    QTest::newRow("the word in a line comment") << "x; // then" << "\n" << "x; // then\n" << "x; // then";
    QTest::newRow("the word in an open comment") << "(* do" << "\n" << "(* do\n" << "(* do";
    QTest::newRow("a line inside a comment") << "{\nbegin" << "\n" << "{\nbegin\n" << "{\nbegin";
    QTest::newRow("the word in a string") << "writeln('do')" << "\n" << "writeln('do')\n" << "writeln('do')";
    QTest::newRow("a string after the word") << "if a then 'x'" << "\n" << "if a then 'x'\n" << "if a then 'x'";
    QTest::newRow("a word ending in one") << "undo" << "\n" << "undo\n" << "undo";
    QTest::newRow("code after the word") << "begin x := 1;" << "\n" << "begin x := 1;\n" << "begin x := 1;";
    QTest::newRow("a semicolon after the word") << "if a then;" << "\n" << "if a then;\n" << "if a then;";
    QTest::newRow("two Enters, one step each") << "begin" << "\n\n" << "begin\n  \n  " << "begin\n  ";
    QTest::newRow("end steps back") << "begin\n  x;" << "\nend" << "begin\n  x;\nend" << "begin\n  x;\n  end";
    QTest::newRow("until steps back") << "repeat" << "\nuntil" << "repeat\nuntil" << "repeat\n  until";
    QTest::newRow("End in any case") << "begin" << "\nEnd" << "begin\nEnd" << "begin\n  End";
    QTest::newRow("one step only") << "    x;" << "\nend" << "    x;\n  end" << "    x;\n    end";
    QTest::newRow("not left of the line above") << "    x;\n  " << "end" << "    x;\n  end" << "    x;\n  ";
    QTest::newRow("a line without blanks stays") << "x;\n" << "end" << "x;\nend" << "x;\n";
    QTest::newRow("not after a word") << "  x;\n  a" << "end" << "  x;\n  aend" << "  x;\n  a";
    QTest::newRow("not inside a comment") << "{\n  x;\n  " << "end" << "{\n  x;\n  end" << "{\n  x;\n  ";
}

void TestCodeEditor::enterIndentsAndClosingWordsStepBack()
{
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(QString, undone);
    TCodeEditor* memo = Memo();
    memo->setPlainText(text);
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    const QStringList pieces = typed.split(QLatin1Char('\n'));
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, pieces[i]);
    }
    QCOMPARE(memo->toPlainText(), after);
    QCOMPARE(memo->textCursor().position(), int(after.size()));
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo->toPlainText(), undone);
}

// The text with the caret at "|", the word or bracket at the caret (its
// start, -1 for none shown) and its partner's start (-1 for none: marked).
void TestCodeEditor::caretWordOrBracketShowsItsPartner_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("partner");

    QTest::newRow("before begin") << "|begin\n  x;\nend." << 0 << 11;
    QTest::newRow("inside begin") << "be|gin\n  x;\nend." << 0 << 11;
    QTest::newRow("after begin") << "begin|\n  x;\nend." << 0 << 11;
    QTest::newRow("end to begin") << "begin\n  x;\ne|nd." << 11 << 0;
    QTest::newRow("in any case") << "BEGIN\nEn|d" << 6 << 0;
    QTest::newRow("outer begin") << "|begin\n  begin\n  end;\nend." << 0 << 21;
    QTest::newRow("inner begin") << "begin\n  |begin\n  end;\nend." << 8 << 16;
    QTest::newRow("inner end") << "begin\n  begin\n  |end;\nend." << 16 << 8;
    QTest::newRow("outer end") << "begin\n  begin\n  end;\n|end." << 21 << 0;
    QTest::newRow("repeat to until") << "|repeat\n  repeat x until a;\nuntil b;" << 0 << 27;
    QTest::newRow("until to repeat") << "repeat\n  repeat x until a;\n|until b;" << 27 << 0;
    QTest::newRow("inner until") << "repeat\n  repeat x |until a;\nuntil b;" << 18 << 9;
    QTest::newRow("case to end") << "|case k of\n  1: x;\nend;" << 0 << 18;
    QTest::newRow("case inside begin") << "begin\n  |case k of 1: begin x end;\n  end;\nend."
                                       << 8 << 36;
    QTest::newRow("record to end") << "type t = |record a: integer; end;" << 9 << 28;
    QTest::newRow("end to record") << "type t = record a: integer; |end;" << 28 << 9;
    QTest::newRow("parenthesis") << "x := |(a + (b)) * 2;" << 5 << 13;
    QTest::newRow("after a parenthesis") << "x := (a + (b))| * 2;" << 13 << 5;
    QTest::newRow("inner parenthesis") << "x := (a + |(b)) * 2;" << 10 << 12;
    QTest::newRow("bracket") << "a[|i[j]]" << 1 << 6;
    QTest::newRow("bracket to bracket, not to parenthesis") << "a[f(i)|]" << 6 << 1;
    QTest::newRow("a parenthesis past an open bracket") << "x := (a[1)|;" << 9 << 5;
    QTest::newRow("brackets over lines") << "writeln(a,\n  b|)" << 14 << 7;
    QTest::newRow("an end in a comment is skipped") << "|begin { end }\nend." << 0 << 14;
    QTest::newRow("an end in a string is skipped") << "|begin writeln('end');\nend." << 0 << 22;
    QTest::newRow("a comment over lines is skipped") << "begin\n(*\nend\n*)\n|end." << 16 << 0;
    QTest::newRow("a line comment is skipped") << "begin // end\n|end." << 13 << 0;
    QTest::newRow("a bracket in a string is skipped") << "|(')')" << 0 << 4;
    QTest::newRow("a word in a comment has none") << "{ |begin }\nend." << -1 << -1;
    QTest::newRow("a word in a string has none") << "'|end'" << -1 << -1;
    QTest::newRow("an unmatched end") << "x;\n|end." << 3 << -1;
    QTest::newRow("an end closing a repeat") << "repeat\n|end" << 7 << -1;
    QTest::newRow("an until closing a begin") << "begin\n|until x" << 6 << -1;
    QTest::newRow("an unmatched parenthesis") << "x := a)|;" << 6 << -1;
    QTest::newRow("a begin not yet closed") << "|begin\n  x;" << -1 << -1;
    QTest::newRow("a begin closed wrongly") << "|begin\nuntil x" << -1 << -1;
    QTest::newRow("another word") << "|writeln(x)" << -1 << -1;
    QTest::newRow("nothing at the caret") << "begin x |:= 1 end" << -1 << -1;
}

void TestCodeEditor::caretWordOrBracketShowsItsPartner()
{
    QFETCH(QString, text);
    QFETCH(int, at);
    QFETCH(int, partner);
    TCodeEditor* memo = Memo();
    const int caret = int(text.indexOf(QLatin1Char('|')));
    memo->setPlainText(QString(text).remove(caret, 1));
    QTextCursor cursor(memo->document());
    cursor.setPosition(caret);
    memo->setTextCursor(cursor);
    QTRY_COMPARE(memo->Match().Caret.isNull() ? -1 : memo->Match().Caret.selectionStart(), at);
    const TCodeEditor::TMatch match = memo->Match();
    QCOMPARE(match.Partner.isNull() ? -1 : match.Partner.selectionStart(), partner);
    if (at >= 0) {
        // Whole words and brackets, either of the pair.
        const QString plain = memo->toPlainText();
        const auto wordAt = [&plain](const QTextCursor& range) {
            return plain.mid(range.selectionStart(), range.selectionEnd() - range.selectionStart());
        };
        QCOMPARE(wordAt(match.Caret), match.Caret.selectedText());
        QVERIFY(!match.Caret.selectedText().isEmpty());
        const QChar next = match.Caret.selectionEnd() < plain.size() ? plain[match.Caret.selectionEnd()] : QChar();
        if (match.Caret.selectedText()[0].isLetter())
            QVERIFY(!next.isLetter());
        if (partner >= 0)
            QVERIFY(!match.Partner.selectedText().isEmpty());
    }
}

// The share of a rectangle of the view painted in a colour.
static double ShareIn(const QImage& image, const QRect& rect, const QColor& colour)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += image.pixelColor(x, y) == colour;
    return double(count) / qMax(1, rect.width() * rect.height());
}

void TestCodeEditor::partnerAndUnmatchedEndArePainted()
{
    TCodeEditor* memo = Memo();
    memo->setPlainText(QStringLiteral("begin\n  x;\nend.\nend;"));
    memo->setFocus();
    memo->moveCursor(QTextCursor::Start);
    QTRY_VERIFY(!memo->Match().Partner.isNull());
    const QColor pair(0xc4, 0xdc, 0xff);
    const QColor alone(0xff, 0xb8, 0xb8);
    const auto rectOf = [memo](int position, int length) {
        QTextCursor from(memo->document());
        from.setPosition(position);
        QTextCursor to(memo->document());
        to.setPosition(position + length);
        const QRect left = memo->cursorRect(from);
        const QRect right = memo->cursorRect(to);
        return QRect(QPoint(left.left() + 2, left.top() + 1), QPoint(right.left() - 2, left.bottom() - 1));
    };
    QTRY_VERIFY(ShareIn(memo->viewport()->grab().toImage(), rectOf(11, 3), pair) > 0.4);
    QVERIFY(ShareIn(memo->viewport()->grab().toImage(), rectOf(0, 5), pair) > 0.4);
    // On the second end, which closes nothing, the mark; the pair's
    // background goes.
    QTextCursor second(memo->document());
    second.setPosition(17);
    memo->setTextCursor(second);
    QTRY_VERIFY(memo->Match().Partner.isNull() && !memo->Match().Caret.isNull());
    QTRY_VERIFY(ShareIn(memo->viewport()->grab().toImage(), rectOf(16, 3), alone) > 0.4);
    QCOMPARE(ShareIn(memo->viewport()->grab().toImage(), rectOf(11, 3), pair), 0.0);
    QCOMPARE(ShareIn(memo->viewport()->grab().toImage(), rectOf(0, 5), pair), 0.0);
    // The text stays as it was, and so does its undo stack.
    QCOMPARE(memo->toPlainText(), QStringLiteral("begin\n  x;\nend.\nend;"));
    QVERIFY(!memo->document()->isUndoAvailable());
}

void TestCodeEditor::longWordWrapsAnywhereAndIsNumberedOnce_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("12 pt") << 12;
    QTest::newRow("13 pt") << 13;
    QTest::newRow("20 pt") << 20;
}

// A word longer than the view's width is broken where it meets the edge:
// every character is inside the view, and the line keeps one number.
void TestCodeEditor::longWordWrapsAnywhereAndIsNumberedOnce()
{
    QFETCH(int, size);
    TCodeEditor* memo = Memo();
    QCOMPARE(memo->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QString declaration = QStringLiteral("  i,max,k,min,sum,pr,j,tmp,buf,x: integer;");
    memo->setPlainText(QStringLiteral("var\n") + declaration + QStringLiteral("\nbegin"));
    Find<QSlider>("TrackBar1")->setValue(size);
    QCoreApplication::processEvents();
    const QTextBlock block = memo->document()->findBlockByNumber(1);
    memo->document()->documentLayout()->blockBoundingRect(block);  // laid out
    const QTextLayout* layout = block.layout();
    const qreal width = memo->viewport()->width() - 2 * memo->document()->documentMargin();
    int shown = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        QVERIFY2(layout->lineAt(i).naturalTextWidth() <= width + 0.5,
                 qPrintable(QStringLiteral("row %1: %2 of %3").arg(i).arg(layout->lineAt(i).naturalTextWidth()).arg(width)));
        shown += layout->lineAt(i).textLength();
    }
    QCOMPARE(shown, int(declaration.size()));
    if (size == 20)
        QVERIFY(layout->lineCount() >= 2);
    QList<int> numbers;
    for (const TCodeEditor::TLineNumber& line : memo->LineNumbers(0, memo->viewport()->height()))
        numbers << line.Line;
    QCOMPARE(numbers, (QList<int>{1, 2, 3}));
}

// Qt's layout would take minutes to break a word of a megabyte at the
// view's edge: while such a line is in the text, lines break anywhere, and
// the next replacement without one gives the wrapping back.
void TestCodeEditor::aVeryLongLineWrapsAnywhereUntilReplaced()
{
    TCodeEditor* memo = Memo();
    const QString word(30000, QLatin1Char('x'));
    ReplaceCodeViewText(memo, QStringLiteral("begin\n") + word + QStringLiteral("\nend."));
    QCOMPARE(memo->document()->defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);
    QCOMPARE(memo->toPlainText(), QStringLiteral("begin\n") + word + QStringLiteral("\nend."));
    // Typing elsewhere keeps it.
    memo->setFocus();
    memo->moveCursor(QTextCursor::Start);
    QTest::keyClicks(memo, QStringLiteral("x"));
    QCOMPARE(memo->document()->defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);
    ReplaceCodeViewText(memo, QStringLiteral("begin\nend."));
    QCOMPARE(memo->document()->defaultTextOption().wrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A line that grows past the bound by typing.
    ReplaceCodeViewText(memo, QString(20000, QLatin1Char('y')));
    QCOMPARE(memo->document()->defaultTextOption().wrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral("y"));
    QCOMPARE(memo->document()->defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);
    QCOMPARE(memo->toPlainText(), QString(20001, QLatin1Char('y')));
}

// The code view lays out its lines itself: the rows of each line are those
// of a plain view of the same face and text width.
void TestCodeEditor::linesAreLaidOutAsInAPlainView()
{
    TCodeEditor* memo = Memo();
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines << QStringLiteral("writeln('line %1', ").arg(i) + QStringLiteral("x, ").repeated(i % 20) +
                     QStringLiteral("y);");
    lines << QString(300, QLatin1Char('z'));
    const QString text = lines.join(QLatin1Char('\n'));
    for (int size : {8, 14, 20}) {
        Find<QSlider>("TrackBar1")->setValue(size);
        memo->setPlainText(text);
        QCoreApplication::processEvents();
        QPlainTextEdit plain;
        plain.setFont(memo->font());
        plain.setWordWrapMode(memo->wordWrapMode());
        plain.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        plain.resize(memo->size());
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        // The same width for the text: the gutter's taken off the plain view.
        plain.resize(plain.width() - (plain.viewport()->width() - memo->viewport()->width()), plain.height());
        QCoreApplication::processEvents();
        QCOMPARE(plain.viewport()->width(), memo->viewport()->width());
        plain.setPlainText(text);
        QCoreApplication::processEvents();
        QTextBlock ours = memo->document()->firstBlock();
        QTextBlock theirs = plain.document()->firstBlock();
        int wrapped = 0;
        for (; ours.isValid() && theirs.isValid(); ours = ours.next(), theirs = theirs.next()) {
            const QRectF ourRect = memo->document()->documentLayout()->blockBoundingRect(ours);
            const QRectF theirRect = plain.document()->documentLayout()->blockBoundingRect(theirs);
            QCOMPARE(ours.layout()->lineCount(), theirs.layout()->lineCount());
            QCOMPARE(ours.lineCount(), theirs.lineCount());
            QCOMPARE(ourRect.height(), theirRect.height());
            for (int i = 0; i < ours.layout()->lineCount(); ++i)
                QCOMPARE(ours.layout()->lineAt(i).textStart(), theirs.layout()->lineAt(i).textStart());
            wrapped += ours.layout()->lineCount() > 1;
        }
        QVERIFY(wrapped > 0);
        QCOMPARE(memo->document()->lineCount(), plain.document()->lineCount());
        QCOMPARE(memo->verticalScrollBar()->maximum(), plain.verticalScrollBar()->maximum());
    }
}

// A gutter widened after the text went in would have every line laid out
// again and kept with a layout of its own: it takes its width first.
void TestCodeEditor::gutterTakesItsWidthBeforeALongTextGoesIn()
{
    TCodeEditor* memo = Memo();
    memo->setPlainText(Lines(10));
    const int narrow = memo->Gutter()->width();
    int widthAtTheChange = -1;
    const QMetaObject::Connection watch =
        connect(memo->document(), &QTextDocument::contentsChange, memo,
                [&widthAtTheChange, memo](int, int, int) { widthAtTheChange = memo->Gutter()->width(); });
    ReplaceCodeViewText(memo, Lines(20000));
    disconnect(watch);
    QVERIFY(memo->Gutter()->width() > narrow);
    QCOMPARE(widthAtTheChange, memo->Gutter()->width());
    // Narrower again after a short text, once it is in.
    ReplaceCodeViewText(memo, Lines(10));
    QCOMPARE(memo->Gutter()->width(), narrow);
}

// Records the paint events of the widgets it watches.
class TPaintCounter : public QObject {
public:
    QMap<QObject*, int> Painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Painted[watched];
        return false;
    }
};

// A key typed inside a line paints that line and the caret's place in the
// status bar, not the gutter, the status bar or the window behind them; a
// new line paints the gutter too.
void TestCodeEditor::keystrokePaintsItsLineAndTheCaretsPlaceOnly()
{
    TCodeEditor* memo = Memo();
    memo->setPlainText(Lines(100, QStringLiteral("for i:=1 to n do a[i]:=0;")));
    QTextCursor caret(memo->document()->findBlockByNumber(10));
    memo->setTextCursor(caret);
    memo->setFocus();
    QTest::qWait(50);
    auto* label = Find<QLabel>("CaretPosition");
    auto* bar = Find<QStatusBar>("StatusBar1");
    TPaintCounter counter;
    for (QObject* watched : std::initializer_list<QObject*>{memo->viewport(), memo->Gutter(), label, bar, window})
        watched->installEventFilter(&counter);
    QTest::keyClick(memo, Qt::Key_X);
    QTRY_COMPARE(label->text(), QStringLiteral("Строка 11, столбец 2"));
    QTRY_VERIFY(counter.Painted.value(label) > 0);
    QTRY_VERIFY(counter.Painted.value(memo->viewport()) > 0);
    QTest::qWait(20);
    QCOMPARE(counter.Painted.value(memo->Gutter()), 0);
    QCOMPARE(counter.Painted.value(bar), 0);
    QCOMPARE(counter.Painted.value(window), 0);
    // The caret's place keeps room for its widest text.
    QVERIFY(label->width() >= label->sizeHint().width());
    QTest::keyClick(memo, Qt::Key_Return);
    QTRY_VERIFY(counter.Painted.value(memo->Gutter()) > 0);
    QTRY_COMPARE(label->text(), QStringLiteral("Строка 12, столбец 1"));
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(memo, Qt::Key_Y);
    QTRY_COMPARE(label->text(), QStringLiteral("Строка 12, столбец 13"));
    QVERIFY(label->width() >= label->sizeHint().width());

    // A line put in above the caret, as a replacement or undo does: every
    // number shown moves on, the top one included.
    TPaintRecorder gutter;
    memo->Gutter()->installEventFilter(&gutter);
    QTextCursor(memo->document()).insertText(QStringLiteral("x\n"));
    const QPoint firstNumber(memo->Gutter()->width() / 2, memo->fontMetrics().lineSpacing() / 2);
    QTRY_VERIFY(gutter.Painted.contains(firstNumber));
    memo->Gutter()->removeEventFilter(&gutter);
}

namespace {

// The marks in the view: each one's line (from 1), marked text and colour.
QStringList MarksShown(const QPlainTextEdit* view)
{
    QStringList marks;
    for (const QTextEdit::ExtraSelection& selection : view->extraSelections())
        marks << QStringLiteral("%1 %2 %3")
                     .arg(selection.cursor.block().blockNumber() + 1)
                     .arg(selection.cursor.selectedText(), selection.format.underlineColor().name());
    return marks;
}

TCompilerMessage Message(TCompilerMessage::TKind kind, int line, int column)
{
    TCompilerMessage message;
    message.Kind = kind;
    message.Line = line;
    message.Column = column;
    return message;
}

}  // namespace

// An edit lays its lines out again: lines typed in below the view and a
// line that starts to wrap change the height the scroll bar spans.
void TestCodeEditor::editedTextIsLaidOutAgain()
{
    TCodeEditor* memo = Memo();
    memo->setPlainText(QStringLiteral("a"));
    QCoreApplication::processEvents();
    QCOMPARE(memo->verticalScrollBar()->maximum(), 0);
    QTextCursor caret(memo->document());
    caret.movePosition(QTextCursor::End);
    caret.insertText(QStringLiteral("\nb").repeated(200));
    QTRY_VERIFY2(memo->verticalScrollBar()->maximum() >= 150, qPrintable(QString::number(memo->verticalScrollBar()->maximum())));
    const int lines = memo->verticalScrollBar()->maximum();
    // The last line wraps over several rows.
    caret.insertText(QStringLiteral(" abc").repeated(200));  // some 800 characters
    QTRY_VERIFY2(memo->verticalScrollBar()->maximum() >= lines + 3,
                 qPrintable(QString::number(memo->verticalScrollBar()->maximum())));
}

// Errors and fatal errors in red, warnings, notes and hints in amber.
void TestCodeEditor::compilerMarksTakeTheirKindsColour()
{
    TCodeEditor* memo = Memo();
    memo->setPlainText(QStringLiteral("a bad\nb bad\nc bad\nd bad\ne bad"));
    TCompilerMarks marks;
    marks.SetView(memo);
    marks.Show({Message(TCompilerMessage::Fatal, 1, 3), Message(TCompilerMessage::Error, 2, 3),
                Message(TCompilerMessage::Warning, 3, 3), Message(TCompilerMessage::Note, 4, 3),
                Message(TCompilerMessage::Hint, 5, 3)});
    QCOMPARE(MarksShown(memo), (QStringList{QStringLiteral("1 bad #e01b1b"), QStringLiteral("2 bad #e01b1b"),
                                            QStringLiteral("3 bad #d08a00"), QStringLiteral("4 bad #d08a00"),
                                            QStringLiteral("5 bad #d08a00")}));
    for (const QTextEdit::ExtraSelection& selection : memo->extraSelections())
        QCOMPARE(selection.format.underlineStyle(), QTextCharFormat::WaveUnderline);
    marks.Clear();
    QVERIFY(memo->extraSelections().isEmpty());
}

void TestCodeEditor::compilerMarksGoWithTheLinesAnEditTouches_data()
{
    QTest::addColumn<int>("from");  // the edit replaces the text from here
    QTest::addColumn<int>("to");    // to here
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");  // the lines whose marks are left, in the text after the edit
    // "l1 w\n" and so on: a line is 5 characters, its mark on "w".
    QTest::newRow("a letter in line 3") << 11 << 11 << "x" << "1 2 4 5";
    QTest::newRow("a line end typed in line 3") << 11 << 11 << "\n" << "1 2 5 6";
    QTest::newRow("lines 2 to 4 replaced by one letter") << 6 << 16 << "x" << "1 3";
    QTest::newRow("two lines pasted into line 3") << 11 << 11 << "a\nb\n" << "1 2 6 7";
    QTest::newRow("line 5's end taken") << 24 << 24 << "!" << "1 2 3 4";
}

// A mark goes when the text of its line changes, however many lines the edit
// spans; the marks of the other lines stay with their words.
void TestCodeEditor::compilerMarksGoWithTheLinesAnEditTouches()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, typed);
    QFETCH(QString, left);
    TCodeEditor* memo = Memo();
    memo->setPlainText(QStringLiteral("l1 w\nl2 w\nl3 w\nl4 w\nl5 w"));
    TCompilerMarks marks;
    marks.SetView(memo);
    QList<TCompilerMessage> messages;
    for (int line = 1; line <= 5; ++line)
        messages << Message(TCompilerMessage::Error, line, 4);
    marks.Show(messages);
    QCOMPARE(memo->extraSelections().size(), 5);

    QTextCursor edit(memo->document());
    edit.setPosition(from);
    edit.setPosition(to, QTextCursor::KeepAnchor);
    edit.insertText(typed);
    QStringList lines;
    for (const QString& mark : MarksShown(memo)) {
        QVERIFY2(mark.endsWith(QLatin1String(" w #e01b1b")), qPrintable(mark));
        lines << mark.section(QLatin1Char(' '), 0, 0);
    }
    QCOMPARE(lines.join(QLatin1Char(' ')), left);
}

int main(int argc, char** argv)
{
    TestCodeEditor test;
    return RunGuiTests(argc, argv, &test);
}

#include "CodeEditorTest.moc"
