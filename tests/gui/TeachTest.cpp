// Код → "Условие задачи" and Код → "Проверить": the statement of the
// choices, and the view's program checked with the real Free Pascal against
// the reference of the choices, off the window's thread, with the same
// results as kodrel-gen --check.

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QLineEdit>
#include <QCheckBox>
#include <QTextBlock>
#include <QTextCursor>

#include "Clipboard.h"
#include "Dialogs.h"
#include "GuiTestSupport.h"
#include "Process.h"
#include "Statement.h"
#include "Unit1.h"
#include "Unit4.h"
#include "Unit5.h"

using namespace kodrel::test;

// Drives the main window the way a user does, through keys, clicks and menu actions, and reads the
// results back from the status bar, the list and the statement window. Each test gets a fresh
// window from init, sets its choices with Choose, triggers N23 for the statement or N24 for the
// check, and then compares what is shown. A check ends later than its trigger returns, so the
// tests that start one wait for the status or for N24 to be enabled again before they read Rows.
class TestTeach : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void statementOfTheChoicesIsShownAndCopied();
    void statementOfIncompleteChoicesIsRefused();
    void checkGivesWhatTheCommandLineGives();
    void checkRunsWhileTheWindowGoesOn();
    void compileErrorIsListedWithItsPlace();
    void runtimeErrorRowTakesTheCaretToItsLine();
    void randomFillingIsNotChecked();

private:
    // Looks in the main window. For a control of another form FindControl is called with that
    // form, since names repeat: both the main window and TForm5 have a Memo1 and a Button1.
    template <typename T>
    T* Find(const char* name) const
    {
        return FindControl<T>(window, name);
    }
    QPlainTextEdit* Memo() const { return Find<QPlainTextEdit>("Memo1"); }
    QString Status() const { return window->statusBar()->currentMessage(); }
    void Choose(const char* size, std::initializer_list<const char*> controls);
    TForm4* CheckList() const;
    QStringList Rows() const;

    // Lives for one test: made in init, deleted in cleanup. The forms that the tests look up are
    // found as its children.
    TForm1* window = nullptr;
};

void TestTeach::init()
{
    window = new TForm1;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void TestTeach::cleanup()
{
    // The count is taken before the answers are cleared and compared last, because a failed
    // QCOMPARE returns at once: this way the window is deleted and no answer is carried over to
    // the next test even when this one fails.
    const int unused = TMessageBox::PendingAnswers();
    TMessageBox::ClearAnswers();
    delete window;
    window = nullptr;
    QCOMPARE(unused, 0);
}

void TestTeach::Choose(const char* size, std::initializer_list<const char*> controls)
{
    // The size goes in as key presses, added to whatever the field holds, so call this once on a
    // fresh window. The controls are clicked in the order given, and a click toggles a check box:
    // naming one twice would clear it again.
    QTest::keyClicks(Find<QLineEdit>("Edit1"), QString::fromLatin1(size));
    for (const char* name : controls)
        Find<QAbstractButton>(name)->click();
}

TForm4* TestTeach::CheckList() const
{
    // Told by its title, so a TForm4 with another title is passed over; null as long as there is
    // no such list.
    for (TForm4* list : window->findChildren<TForm4*>())
        if (list->windowTitle() == QStringLiteral("Проверка"))
            return list;
    return nullptr;
}

QStringList TestTeach::Rows() const
{
    // With no list the result is empty, so a test that compares the size first stops there instead
    // of calling first() on an empty list.
    QStringList rows;
    if (TForm4* list = CheckList()) {
        const QListWidget* box = FindControl<QListWidget>(list, "ListBox1");
        for (int i = 0; i < box->count(); ++i)
            rows << box->item(i)->text();
    }
    return rows;
}

void TestTeach::statementOfTheChoicesIsShownAndCopied()
{
    // Size 7, real elements typed in, the maximum and the sum above 4.
    Choose("7", {"RadioButton6", "RadioButton3", "CheckBox1", "CheckBox3"});
    QTest::keyClicks(Find<QLineEdit>("Edit3"), QStringLiteral("4"));
    Find<QAction>("N23")->trigger();
    TForm5* shown = window->findChild<TForm5*>();
    QVERIFY(shown);
    QTRY_VERIFY(shown->isVisible());
    QCOMPARE(shown->windowTitle(), QStringLiteral("Условие задачи"));
    const QString expected = QStringLiteral(
        "Дан одномерный массив из 7 вещественных чисел, которые вводятся с клавиатуры. Выведите исходный массив. "
        "Найдите: 1) значение и номер максимального элемента; 2) сумму элементов, больших 4. Если максимальных "
        "элементов несколько, выведите номер первого из них.");
    QCOMPARE(shown->Statement(), expected);
    QVERIFY(FindControl<QPlainTextEdit>(shown, "Memo1")->isReadOnly());
    QString copied;
    // The writer holds a reference to the local variable, so the previous one is put back right
    // after the click, before any comparison can leave the function.
    const TClipboardWriter previous = SetClipboardWriter([&copied](const QString& text) {
        copied = text;
        return true;
    });
    FindControl<QPushButton>(shown, "Button1")->click();
    SetClipboardWriter(previous);
    QCOMPARE(copied, expected);
    // Not modal: the code view still takes the keys.
    QVERIFY(!shown->isModal());
    // Other choices, the statement shown again follows them.
    Find<QAbstractButton>("CheckBox11")->click();
    // The pointer from the first showing is used again below: the same form has to take the new
    // text.
    Find<QAction>("N23")->trigger();
    QVERIFY(shown->Statement().endsWith(QStringLiteral("методом пузырька и выведите его.")));
    FindControl<QPushButton>(shown, "Button2")->click();
    QTRY_VERIFY(!shown->isVisible());
}

void TestTeach::statementOfIncompleteChoicesIsRefused()
{
    Choose("7", {"RadioButton5"});
    TBoxSeen box;
    // Set up before the trigger, which is what brings the box up.
    ExpectMessageBox(box);
    Find<QAction>("N23")->trigger();
    QVERIFY(box.Shown);
    QCOMPARE(box.Text, QStringLiteral("Заполнены не все данные!"));
    QVERIFY(!window->findChild<TForm5*>());
}

void TestTeach::checkGivesWhatTheCommandLineGives()
{
    if (QStandardPaths::findExecutable(QStringLiteral("fpc")).isEmpty()) {
        if (qgetenv("CI") == "true")
            QFAIL("fpc (Debian's fp-compiler) is needed for this test");
        QSKIP("fpc not found");
    }
    // Size 5, integers typed in, the maximum and the sum above 3, bubble sort.
    Choose("5", {"RadioButton5", "RadioButton3", "CheckBox1", "CheckBox3", "CheckBox11"});
    QTest::keyClicks(Find<QLineEdit>("Edit3"), QStringLiteral("3"));
    Find<QPushButton>("Button1")->click();
    // The learner's edit: a tie of the maximum taken at its last place.
    QString program = Memo()->toPlainText();
    // If the generated text had no such line, replace would change nothing and the unedited
    // program would be checked instead.
    QVERIFY(program.contains(QStringLiteral("if a[i]>max then")));
    // With 2 7 1 7 3, ">" keeps number 2 for the maximum, while ">=" moves on to number 4. The
    // value is the same, so inputs without a repeated maximum don't show the edit.
    program.replace(QStringLiteral("if a[i]>max then"), QStringLiteral("if a[i]>=max then"));
    Memo()->setPlainText(program);
    // A shortcut reaches its action in the active window, and Ctrl+F9 is one.
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_F9, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(Status().startsWith(QStringLiteral("Тесты: ")), 60000);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mine.pas"));
    // The replace changes the local copy, not the view: the command line gets the same program
    // with CRLF line ends.
    WriteBytes(path, program.replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toLatin1());
    // The options repeat the choices made above, and have to be changed together with them.
    const TProcessResult cli = RunProcess({KODREL_GEN, "--check", path.toStdString(), "--size", "5", "--type",
                                           "integer", "--fill", "manual", "--max", "--sum-above", "3", "--bubble"});
    QCOMPARE(cli.ExitStatus, 4);
    // The command line's lines, "Тест N: ..." with the input under a failed
    // one, are the window's rows with the input in brackets.
    const QStringList lines = QString::fromStdString(cli.Out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList expected;
    QString last;
    for (const QString& line : lines) {
        // The space after "Тест" matters: it keeps the summary line, which begins with "Тесты: ",
        // out of the rows.
        if (line.startsWith(QStringLiteral("Тест ")))
            expected << line;
        else if (line.startsWith(QStringLiteral("  ввод: ")))
            expected.last() += QStringLiteral(" (ввод: %1)").arg(line.mid(8));
        else if (line.startsWith(QStringLiteral("Тесты: ")))
            last = line;
    }
    // Without the count, two empty lists would compare as equal.
    QCOMPARE(expected.size(), 6);
    QCOMPARE(Rows(), expected);
    QCOMPARE(Status(), last);
    QVERIFY(Status() != QStringLiteral("Тесты: 6 из 6 верно"));
    QVERIFY(CheckList()->isVisible());
}

void TestTeach::checkRunsWhileTheWindowGoesOn()
{
    if (QStandardPaths::findExecutable(QStringLiteral("fpc")).isEmpty()) {
        if (qgetenv("CI") == "true")
            QFAIL("fpc (Debian's fp-compiler) is needed for this test");
        QSKIP("fpc not found");
    }
    Choose("4", {"RadioButton6", "RadioButton3", "CheckBox9"});
    Find<QPushButton>("Button1")->click();
    QAction* check = Find<QAction>("N24");
    check->trigger();
    // Back from the trigger at once: the check goes on elsewhere, and the
    // command waits for it.
    QCOMPARE(Status(), QStringLiteral("Проверка…"));
    // The waits for isEnabled in the tests below rest on this: the command is off from the trigger
    // until the check is over.
    QVERIFY(!check->isEnabled());
    QTest::keyClicks(Memo(), QStringLiteral("{typed meanwhile}"));
    QTRY_VERIFY_WITH_TIMEOUT(check->isEnabled(), 60000);
    QCOMPARE(Status(), QStringLiteral("Тесты: 6 из 6 верно"));
    QCOMPARE(Rows().size(), 6);
    QVERIFY(Rows().first().startsWith(QStringLiteral("Тест 1: верно")));
}

void TestTeach::compileErrorIsListedWithItsPlace()
{
    if (QStandardPaths::findExecutable(QStringLiteral("fpc")).isEmpty()) {
        if (qgetenv("CI") == "true")
            QFAIL("fpc (Debian's fp-compiler) is needed for this test");
        QSKIP("fpc not found");
    }
    Choose("3", {"RadioButton5", "RadioButton3", "CheckBox7"});
    Memo()->setPlainText(QStringLiteral("begin\n  x:=1;\nend."));
    Find<QAction>("N24")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(Find<QAction>("N24")->isEnabled(), 60000);
    QCOMPARE(Status(), QStringLiteral("Проверка: ошибка компиляции"));
    QCOMPARE(Rows().size(), 1);
    QVERIFY2(Rows().first().startsWith(QStringLiteral("prog.pas(2,3) ")), qPrintable(Rows().first()));
    // Choosing it puts the caret there.
    QListWidget* box = FindControl<QListWidget>(CheckList(), "ListBox1");
    emit box->itemActivated(box->item(0));
    // The message counts lines and columns from 1, the cursor from 0: (2,3) is block 1, position
    // 2.
    QCOMPARE(Memo()->textCursor().blockNumber(), 1);
    QCOMPARE(Memo()->textCursor().positionInBlock(), 2);
}

void TestTeach::runtimeErrorRowTakesTheCaretToItsLine()
{
    if (QStandardPaths::findExecutable(QStringLiteral("fpc")).isEmpty()) {
        if (qgetenv("CI") == "true")
            QFAIL("fpc (Debian's fp-compiler) is needed for this test");
        QSKIP("fpc not found");
    }
    Choose("3", {"RadioButton5", "RadioButton3", "CheckBox7"});
    // The index 4 is past the array's end and reaches it through i, so the error comes up in the
    // run, not in compiling. It doesn't depend on the numbers read, hence 0 of 6 below.
    Memo()->setPlainText(QStringLiteral("var a: array[1..3] of integer; i: integer;\nbegin\n"
                                        "for i:=1 to 3 do read(a[i]);\ni:=4;\nwriteln(a[i]);\nend."));
    Memo()->moveCursor(QTextCursor::Start);
    Find<QAction>("N24")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(Find<QAction>("N24")->isEnabled(), 60000);
    QCOMPARE(Status(), QStringLiteral("Тесты: 0 из 6 верно"));
    QCOMPARE(Rows().size(), 6);
    // 201 is Free Pascal's range check error.
    QVERIFY2(Rows().first().startsWith(QStringLiteral("Тест 1: ошибка выполнения 201: ")), qPrintable(Rows().first()));
    QListWidget* box = FindControl<QListWidget>(CheckList(), "ListBox1");
    emit box->itemActivated(box->item(2));
    QCOMPARE(Memo()->textCursor().blockNumber(), 4);  // line 5, "writeln(a[i]);"
}

void TestTeach::randomFillingIsNotChecked()
{
    // RadioButton4, the random filling, takes the place of RadioButton3 in the other tests. The
    // refusal comes before any compiling, so this test doesn't look for fpc.
    Choose("3", {"RadioButton5", "RadioButton4", "CheckBox7"});
    Find<QPushButton>("Button1")->click();
    TBoxSeen box;
    ExpectMessageBox(box);
    Find<QAction>("N24")->trigger();
    QVERIFY(box.Shown);
    QVERIFY2(box.Text.contains(QStringLiteral("вручную")), qPrintable(box.Text));
    // A refused check must not leave the command disabled, as a running one does.
    QVERIFY(Find<QAction>("N24")->isEnabled());
}

int main(int argc, char** argv)
{
    TestTeach test;
    return RunGuiTests(argc, argv, &test);
}

#include "TeachTest.moc"
