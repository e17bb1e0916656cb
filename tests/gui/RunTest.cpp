// Код → "Запустить": the view's program compiled with the real Free Pascal and
// started in a terminal, which a script of the test stands in for: it records
// how it was called and runs the program on scripted input. Compilers that
// are missing, hang or cannot start are scripts of the test too.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QElapsedTimer>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include "Dialogs.h"
#include "GuiTestSupport.h"
#include "PlainTextCodeView.h"
#include "ProgramRunner.h"
#include "Unit1.h"

using namespace kodrel::test;

namespace {

void WriteScript(const QString& path, const QByteArray& text)
{
    WriteBytes(path, text);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The environment a test sets, put back afterwards.
class TEnvironment {
public:
    ~TEnvironment()
    {
        for (auto it = saved_.cbegin(); it != saved_.cend(); ++it) {
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
        }
    }
    void Set(const char* name, const QByteArray& value)
    {
        if (!saved_.contains(name))
            saved_.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qputenv(name, value);
    }

private:
    QMap<QByteArray, QByteArray> saved_;
};

}  // namespace

class TestRun : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void menuItemAfterASeparatorWithF9();
    void runsTheViewsProgramInATerminal();
    void brokenProgramListsItsErrorsWithTheCaretOnTheFirst();
    void eachRunHasAFolderOfItsOwn();
    void emptyViewSaysThereIsNothingToRun();
    void characterOutsideTheCodePageStartsNothing();
    void missingCompilerSaysHowToGetIt();
    void compilerThatCannotStartIsReported();
    void hangingCompilerIsStoppedAtTheLimit();
    void noTerminalNamesWhatWasTriedAndTheProgram();

private:
    template <typename T>
    T* Find(const char* name) const
    {
        return FindControl<T>(window, name);
    }
    QPlainTextEdit* Memo() const { return Find<QPlainTextEdit>("Memo1"); }
    QAction* Run() const { return Find<QAction>("N14"); }
    void Choose(const char* size, std::initializer_list<const char*> controls);
    bool RunAndWaitFor(const QString& status);
    QString Status() const { return window->statusBar()->currentMessage(); }

    TForm1* window = nullptr;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<TEnvironment> environment;
    QString terminalLog;
};

void TestRun::init()
{
    folder = std::make_unique<QTemporaryDir>();
    environment = std::make_unique<TEnvironment>();
    if (QStandardPaths::findExecutable(QStringLiteral("fpc")).isEmpty() &&
        qgetenv("CI") != "true")
        QSKIP("fpc (Debian's fp-compiler) not found");
    // The terminal: records its arguments and folder, then runs the program
    // after -e with the test's input.
    terminalLog = folder->filePath(QStringLiteral("terminal"));
    WriteScript(folder->filePath(QStringLiteral("fake-terminal")),
                "#!/bin/sh\n"
                "log=\"$KODREL_TEST_TERMINAL_LOG\"\n"
                "printf '%s\\n' \"$@\" > \"$log.args\"\n"
                "pwd > \"$log.folder\"\n"
                "[ \"$1\" = -e ] || exit 2\n"
                "shift\n"
                "\"$@\" < \"$log.input\" > \"$log.output\" 2>&1\n"
                "echo $? > \"$log.status\"\n");
    WriteBytes(terminalLog + QStringLiteral(".input"), "x\n");
    environment->Set("TERMINAL", folder->filePath(QStringLiteral("fake-terminal")).toLocal8Bit());
    environment->Set("KODREL_TEST_TERMINAL_LOG", terminalLog.toLocal8Bit());
    qunsetenv("KODREL_FPC");
    window = new TForm1;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void TestRun::cleanup()
{
    const int unused = TMessageBox::PendingAnswers();
    TMessageBox::ClearAnswers();
    delete window;
    window = nullptr;
    TProgramRunner::SetTimeLimit(60000);
    environment.reset();
    folder.reset();
    QCOMPARE(unused, 0);  // a box the test expected did not come
}

void TestRun::Choose(const char* size, std::initializer_list<const char*> controls)
{
    QTest::keyClicks(Find<QLineEdit>("Edit1"), QString::fromLatin1(size));
    for (const char* name : controls)
        if (auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name)))
            button->click();
    Find<QPushButton>("Button1")->click();
    QVERIFY(Memo()->toPlainText().startsWith(QStringLiteral("uses crt;")));
}

// F9, then the event loop until the status bar says the run has come to this.
bool TestRun::RunAndWaitFor(const QString& status)
{
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_F9);
    for (int i = 0; i < 3000 && !Status().startsWith(status); ++i)
        QTest::qWait(10);
    return Status().startsWith(status);
}

void TestRun::menuItemAfterASeparatorWithF9()
{
    const QList<QAction*> items = Find<QMenu>("N5")->actions();
    QVERIFY(items.size() >= 2);
    QVERIFY(items[items.size() - 2]->isSeparator());
    QCOMPARE(items.back(), Run());
    QCOMPARE(Run()->text(), QStringLiteral("Запустить"));
    QCOMPARE(Run()->shortcut(), QKeySequence(Qt::Key_F9));
}

void TestRun::runsTheViewsProgramInATerminal()
{
    Choose("3", {"RadioButton5", "RadioButton3", "CheckBox1", "CheckBox7"});
    // A hand edit goes into the program too.
    const QString text = Memo()->toPlainText().replace(QStringLiteral("'ishodnii massiv:'"), QStringLiteral("'ishodnii massiv!'"));
    Memo()->setPlainText(text);
    QFile::remove(terminalLog + QStringLiteral(".status"));
    WriteBytes(terminalLog + QStringLiteral(".input"), "4\n9\n2\nx\n");

    QVERIFY2(RunAndWaitFor(QStringLiteral("Программа запущена")), qPrintable(Status()));
    QVERIFY(Run()->isEnabled());
    QCOMPARE(Memo()->toPlainText(), text);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(terminalLog + QStringLiteral(".status")), 20000);
    const QStringList args = QString::fromLocal8Bit(ReadBytes(terminalLog + QStringLiteral(".args"))).split(QLatin1Char('\n'));
    QCOMPARE(args.value(0), QStringLiteral("-e"));
    const QString program = args.value(1);
    QVERIFY2(program.endsWith(QStringLiteral("/prog")), qPrintable(program));
    QCOMPARE(QString::fromLocal8Bit(ReadBytes(terminalLog + QStringLiteral(".folder"))).trimmed(),
             QFileInfo(program).absolutePath());
    // The private folder: only its owner may enter it, and it holds the
    // exact bytes a save would write.
    const QString runFolder = QFileInfo(program).absolutePath();
    const QFile::Permissions everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                        QFile::ExeOther;
    QCOMPARE(QFile::permissions(runFolder) & everyone, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(QFile::permissions(QFileInfo(runFolder).absolutePath()) & everyone,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(ReadBytes(runFolder + QStringLiteral("/prog.pas")), CodeViewText(Memo()).toLatin1());

    const QString output = QString::fromLocal8Bit(ReadBytes(terminalLog + QStringLiteral(".output")));
    QCOMPARE(ReadBytes(terminalLog + QStringLiteral(".status")).trimmed(), QByteArray("0"));
    QVERIFY2(output.contains(QStringLiteral("ishodnii massiv!")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("maximalnoe chislo -  9, ego nomer -  2")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("symma vseh elementov - 15")), qPrintable(output));
}

void TestRun::brokenProgramListsItsErrorsWithTheCaretOnTheFirst()
{
    // "Сумму всех элементов больше " with no threshold: "  if a[i]> then".
    Choose("5", {"RadioButton5", "RadioButton4", "CheckBox3", "CheckBox1"});
    const QStringList lines = Memo()->toPlainText().split(QLatin1Char('\n'));
    const int broken = int(lines.indexOf(QStringLiteral("  if a[i]> then"))) + 1;
    QVERIFY(broken > 0);
    const QString before = Memo()->toPlainText();

    QVERIFY2(RunAndWaitFor(QStringLiteral("Ошибок компиляции: ")), qPrintable(Status()));
    QVERIFY(Run()->isEnabled());
    auto* errors = window->findChild<QDialog*>(QStringLiteral("TForm4"));
    QVERIFY(errors && errors->isVisible());
    QVERIFY(!errors->isModal());
    QCOMPARE(errors->windowTitle(), QStringLiteral("Ошибки компиляции"));
    auto* list = errors->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    QVERIFY(list && list->count() >= 1);
    const QString first = list->item(0)->text();
    QVERIFY2(first.startsWith(QStringLiteral("prog.pas(%1,").arg(broken)) && first.contains(QStringLiteral(") Error: ")),
             qPrintable(first));
    QCOMPARE(list->currentRow(), 0);
    const int column = first.section(QLatin1Char(','), 1).section(QLatin1Char(')'), 0, 0).toInt();
    QCOMPARE(Memo()->textCursor().blockNumber() + 1, broken);
    QCOMPARE(Memo()->textCursor().positionInBlock() + 1, column);
    QCOMPARE(Find<QLabel>("CaretPosition")->text(), QStringLiteral("Строка %1, столбец %2").arg(broken).arg(column));
    QCOMPARE(Memo()->toPlainText(), before);

    // Choosing another message moves the caret there, and back to the code.
    if (list->count() > 1) {
        const QString second = list->item(1)->text();
        const int line = second.section(QLatin1Char('('), 1).section(QLatin1Char(','), 0, 0).toInt();
        Memo()->moveCursor(QTextCursor::Start);
        const QRect place = list->visualItemRect(list->item(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
        QCOMPARE(Memo()->textCursor().blockNumber() + 1, line);
        Memo()->moveCursor(QTextCursor::Start);
        list->setFocus();
        list->setCurrentRow(0);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(Memo()->textCursor().blockNumber() + 1, broken);
        QVERIFY(Memo()->hasFocus() || QApplication::focusWidget() == Memo());
    }

    // Mended, the next run closes the list.
    QTest::keyClicks(Find<QLineEdit>("Edit3"), QStringLiteral("50"));
    Find<QPushButton>("Button1")->click();
    QVERIFY2(RunAndWaitFor(QStringLiteral("Программа запущена")), qPrintable(Status()));
    QVERIFY(!errors->isVisible());
}

void TestRun::eachRunHasAFolderOfItsOwn()
{
    Choose("2", {"RadioButton5", "RadioButton4"});
    QVERIFY(RunAndWaitFor(QStringLiteral("Программа запущена")));
    const QString first = QString::fromLocal8Bit(ReadBytes(terminalLog + QStringLiteral(".args"))).section(QLatin1Char('\n'), 1, 1);
    window->statusBar()->clearMessage();
    QVERIFY(RunAndWaitFor(QStringLiteral("Программа запущена")));
    const QString second = QString::fromLocal8Bit(ReadBytes(terminalLog + QStringLiteral(".args"))).section(QLatin1Char('\n'), 1, 1);
    QVERIFY(!first.isEmpty() && QFileInfo(first).absolutePath() != QFileInfo(second).absolutePath());
    QVERIFY(QFile::exists(first));  // the first program is still there
    const QString root = QFileInfo(QFileInfo(first).absolutePath()).absolutePath();
    QCOMPARE(QFileInfo(QFileInfo(second).absolutePath()).absolutePath(), root);
    // Everything goes when Kodrel ends.
    delete window;
    window = nullptr;
    QVERIFY(!QFileInfo::exists(root));
}

void TestRun::emptyViewSaysThereIsNothingToRun()
{
    TBoxSeen box;
    ExpectMessageBox(box);
    Run()->trigger();
    QVERIFY(box.Shown);
    QVERIFY2(box.Text.contains(QStringLiteral("Нет текста программы")), qPrintable(box.Text));
    QCOMPARE(box.Icon, QMessageBox::Information);
    QVERIFY(!QFile::exists(terminalLog + QStringLiteral(".args")));
    QVERIFY(Run()->isEnabled());
}

void TestRun::characterOutsideTheCodePageStartsNothing()
{
    Memo()->setPlainText(QStringLiteral("uses crt;\nbegin writeln('\u263a'); end."));
    TBoxSeen box;
    ExpectMessageBox(box);
    Run()->trigger();
    QVERIFY2(box.Text.contains(QStringLiteral("U+263A")) && box.Text.contains(QStringLiteral("программа не запущена")),
             qPrintable(box.Text));
    QCOMPARE(box.Icon, QMessageBox::Critical);
    QVERIFY(Status().isEmpty());
    QVERIFY(!QFile::exists(terminalLog + QStringLiteral(".args")));
}

void TestRun::missingCompilerSaysHowToGetIt()
{
    Choose("4", {"RadioButton6", "RadioButton3", "CheckBox9"});
    const QString text = Memo()->toPlainText();
    const kodrel::TGenerationOptions choices = window->ReadGenerationOptions();
    environment->Set("KODREL_FPC", folder->filePath(QStringLiteral("no-such-fpc")).toLocal8Bit());
    TBoxSeen box;
    ExpectMessageBox(box);
    Run()->trigger();
    QVERIFY(box.Shown);
    QVERIFY2(box.Text.contains(QStringLiteral("KODREL_FPC")) && box.Text.contains(QStringLiteral("sudo apt install fp-compiler")) &&
                 box.Text.contains(QStringLiteral("freepascal.org")),
             qPrintable(box.Text));
    QCOMPARE(Memo()->toPlainText(), text);
    QCOMPARE(window->ReadGenerationOptions().SizeText, choices.SizeText);
    QCOMPARE(window->ReadGenerationOptions().Mean, choices.Mean);
    QVERIFY(Run()->isEnabled());
    QVERIFY(!QFile::exists(terminalLog + QStringLiteral(".args")));
}

void TestRun::compilerThatCannotStartIsReported()
{
    Choose("4", {"RadioButton5", "RadioButton3"});
    const QString text = Memo()->toPlainText();
    // A file that is there but is no program anyone may run.
    const QString notAProgram = folder->filePath(QStringLiteral("fpc-text"));
    WriteBytes(notAProgram, "not a program\n");
    QFile::setPermissions(notAProgram, QFile::ReadOwner | QFile::WriteOwner);
    environment->Set("KODREL_FPC", notAProgram.toLocal8Bit());
    TBoxSeen box;
    ExpectMessageBox(box);
    Run()->trigger();
    QTRY_VERIFY(box.Shown);
    QVERIFY2(box.Text.contains(QStringLiteral("Не удалось запустить компилятор")), qPrintable(box.Text));
    QCOMPARE(Memo()->toPlainText(), text);
    QVERIFY(Run()->isEnabled());
}

void TestRun::hangingCompilerIsStoppedAtTheLimit()
{
    Choose("4", {"RadioButton5", "RadioButton3"});
    const QString text = Memo()->toPlainText();
    const QString hanging = folder->filePath(QStringLiteral("fpc-hangs"));
    WriteScript(hanging, "#!/bin/sh\nexec sleep 30\n");
    environment->Set("KODREL_FPC", hanging.toLocal8Bit());
    TProgramRunner::SetTimeLimit(1500);
    TBoxSeen box;
    ExpectMessageBox(box);
    // The window keeps handling events while the compiler runs.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(50);
    QElapsedTimer clock;
    clock.start();
    Run()->trigger();
    QCOMPARE(Status(), QStringLiteral("Компиляция…"));
    QVERIFY(!Run()->isEnabled());
    Run()->trigger();  // disabled: no second run
    QTRY_VERIFY_WITH_TIMEOUT(box.Shown, 10000);
    QVERIFY(clock.elapsed() >= 1400 && clock.elapsed() < 8000);
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    QVERIFY2(box.Text.contains(QStringLiteral("не завершил работу за 1,5 с")) ||
                 box.Text.contains(QStringLiteral("не завершил работу за 1.5 с")),
             qPrintable(box.Text));
    QVERIFY(Run()->isEnabled());
    QVERIFY(Status().isEmpty());
    QCOMPARE(Memo()->toPlainText(), text);
}

void TestRun::noTerminalNamesWhatWasTriedAndTheProgram()
{
    Choose("4", {"RadioButton5", "RadioButton3"});
    // A compiler that only makes a program, so that nothing else is needed
    // on PATH, which has no terminal.
    const QString maker = folder->filePath(QStringLiteral("fpc-makes"));
    WriteScript(maker, "#!/bin/sh\n/bin/cp /bin/true prog\n");
    environment->Set("KODREL_FPC", maker.toLocal8Bit());
    const QString empty = folder->filePath(QStringLiteral("empty-path"));
    QDir().mkpath(empty);
    environment->Set("PATH", empty.toLocal8Bit());
    environment->Set("TERMINAL", "no-such-terminal");
    TBoxSeen box;
    ExpectMessageBox(box);
    Run()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(box.Shown, 20000);
    for (const char* tried : {"no-such-terminal", "x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "xterm"})
        QVERIFY2(box.Text.contains(QLatin1String(tried)), qPrintable(box.Text));
    QVERIFY2(box.Text.contains(QStringLiteral("/run-1/prog")), qPrintable(box.Text));
    QVERIFY(Run()->isEnabled());
}

int main(int argc, char** argv)
{
    TestRun test;
    return RunGuiTests(argc, argv, &test);
}

#include "RunTest.moc"
