// Код → "Запустить": the view's program compiled with the real Free Pascal and
// started in a terminal, which a script of the test stands in for: it records
// how it was called and runs the program on scripted input. Compilers that
// are missing, hang or cannot start are scripts of the test too.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QScopeGuard>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Dialogs.h"
#include "GuiTestSupport.h"
#include "PlainTextCodeView.h"
#include "ProgramRunner.h"
#include "Startup.h"
#include "RunReport.h"
#include "Unit1.h"

using namespace kodrel::test;

namespace {

// A folder only its owner may enter, as a runtime folder is.
bool MakePrivateFolder(const QString& path)
{
    return QDir().mkpath(path) && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Whether the process is gone, or a zombie that nobody has reaped yet.
bool Ended(const QByteArray& pid)
{
    const QString stat = QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid));
    return !QFile::exists(stat) || ReadBytes(stat).contains(") Z ");
}

void WriteScript(const QString& path, const QByteArray& text)
{
    WriteBytes(path, text);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A tmpfs with the options mounted at a new folder of the path (root only);
// false where it cannot be. The test unmounts it before its checks.
bool MountTmpfs(const QString& path, const QString& options)
{
    QDir().mkpath(path);
    QProcess mounting;
    mounting.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", options, "tmpfs", path});
    return mounting.waitForFinished(10000) && mounting.exitCode() == 0;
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
    void stopEndsTheRunningProgram();
    void runsTheViewsProgramInATerminal();
    void brokenProgramListsItsErrorsWithTheCaretOnTheFirst();
    void eachRunHasAFolderOfItsOwn();
    void emptyViewSaysThereIsNothingToRun();
    void characterOutsideTheCodePageStartsNothing();
    void missingCompilerSaysHowToGetIt();
    void compilerThatCannotStartIsReported();
    void hangingCompilerIsStoppedAtTheLimit();
    void noTerminalNamesWhatWasTriedAndTheProgram();

    void runtimeErrorIsExplainedAtItsLine_data();
    void runtimeErrorIsExplainedAtItsLine();
    void runtimeErrorLineIsMarkedInTheCode();
    void russianMessagesWhereTheMessageFileIsBesideTheCompiler();
    void lastLineWithoutLineBreakCountsOneError();
    void warningsAreListedWhileTheProgramStarts();
    void listBesideTheWindowClosedByAGeneration();
    void marksGoWhenTheirLineIsEdited();
    void f9WorksFromTheList();
    void compilerThatPrintsWithoutEndIsStopped();
    void boxOverTheStoppedCompilerKeepsTheWindowAndItsText();
    void realCompilerWithThousandsOfNotesIsStopped();
    void replacedPrivateFolderIsRefusedAndAGoneOneMadeAgain();
    void stoppedCompilerIsStoppedWithItsChildren();
    void caretGoesToTheFirstErrorNotTheFirstMessage();
    void tabIsOneColumnAsTheCompilerCounts();
    void windowGoneWhileCompilingStopsTheCompiler();
    void compilerFailuresAreNotTheProgramsErrors_data();
    void compilerFailuresAreNotTheProgramsErrors();
    void terminalThatNeverStartsTheProgramIsReported();
    void reportThatIsNoRegularFileIsNotRead_data();
    void reportThatIsNoRegularFileIsNotRead();
    void eachKnownTerminalIsCalledItsOwnWay_data();
    void eachKnownTerminalIsCalledItsOwnWay();
    void terminalThatEndsWithoutStartingIsReportedAtOnce_data();
    void terminalThatEndsWithoutStartingIsReportedAtOnce();
    void terminalWithArgumentsAndPathsWithBlanks();
    void noexecTemporaryFolderIsNotUsed();
    void missingTemporaryFolderFallsBackToTheSystemOne();
    void folderReplacedDuringTheCompileIsRefused();
    void stoppingSignalEndsKodrelAndLeftFoldersAreSwept();
    void fullDiskIsNamedAsSuch();
    void manyRunsKeepTheirFoldersSmall();
    void anotherUsersSwapRunsNotItsProgram_data();
    void anotherUsersSwapRunsNotItsProgram();
    void stoppingSignalsOfKodrel_data();
    void stoppingSignalsOfKodrel();
    void replacedFolderIsLeftAsItIsWhenKodrelEnds_data();
    void replacedFolderIsLeftAsItIsWhenKodrelEnds();
    void runFoldersGoWhenTheEventLoopEnds();

private:
    template <typename T>
    T* Find(const char* name) const
    {
        return FindControl<T>(window, name);
    }
    QPlainTextEdit* Memo() const { return Find<QPlainTextEdit>("Memo1"); }
    QAction* Run() const { return Find<QAction>("N14"); }
    void Choose(const char* size, std::initializer_list<const char*> controls);
    void NewWindow();
    TProgramRunner* Runner() const;
    bool RunAndWaitFor(const QString& status);
    bool RunAndWaitForBox(TBoxSeen& box);
    void CompilerThatOnlyMakesTheProgram();
    QString Status() const { return window->statusBar()->currentMessage(); }

    TForm1* window = nullptr;
    QString startedStatus;  // the status bar's word on the start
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
    // Like Debian's xfce4-terminal.wrapper, it splits a command given as
    // one argument at its blanks; options before -e are recorded and skipped.
    WriteScript(folder->filePath(QStringLiteral("fake-terminal")),
                "#!/bin/sh\n"
                "log=\"$KODREL_TEST_TERMINAL_LOG\"\n"
                "printf '%s\\n' \"$@\" > \"$log.args\"\n"
                "fds=$(ls -l /proc/$$/fd)\n"
                "printf '%s\\n' \"$fds\" > \"$log.fds\"\n"
                "pwd > \"$log.folder\"\n"
                "stat -c %a . .. > \"$log.modes\"\n"
                "cp prog.pas \"$log.source\"\n"
                "ls > \"$log.files\"\n"
                "while [ $# -gt 0 ] && [ \"$1\" != -e ]; do shift; done\n"
                "[ \"$1\" = -e ] || exit 2\n"
                "shift\n"
                "[ $# -eq 1 ] && set -- $1\n"
                "\"$@\" < \"$log.input\" > \"$log.output\" 2>&1\n"
                "echo $? > \"$log.status\"\n");
    WriteBytes(terminalLog + QStringLiteral(".input"), "x\n");
    environment->Set("TERMINAL", folder->filePath(QStringLiteral("fake-terminal")).toLocal8Bit());
    environment->Set("KODREL_TEST_TERMINAL_LOG", terminalLog.toLocal8Bit());
    qunsetenv("KODREL_FPC");
    NewWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

// A window of its own, whose runs go through the console program built here.
void TestRun::NewWindow()
{
    delete window;
    window = new TForm1;
    Runner()->SetConsoleProgram(QStringLiteral(KODREL_RUN_PROGRAM));
    window->show();
}

TProgramRunner* TestRun::Runner() const
{
    return FindControl<TProgramRunner>(window, "ProgramRunner1");
}

void TestRun::cleanup()
{
    const int unused = TMessageBox::PendingAnswers();
    TMessageBox::ClearAnswers();
    delete window;
    window = nullptr;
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

// Код → "Запустить", then the event loop until the box the run ends in has
// been answered.
bool TestRun::RunAndWaitForBox(TBoxSeen& box)
{
    ExpectMessageBox(box);
    Run()->trigger();
    for (int i = 0; i < 2000 && !box.Shown; ++i)
        QTest::qWait(10);
    return box.Shown;
}

void TestRun::menuItemAfterASeparatorWithF9()
{
    const QList<QAction*> items = Find<QMenu>("N5")->actions();
    QVERIFY(items.size() >= 3);
    QVERIFY(items[items.size() - 3]->isSeparator());
    QCOMPARE(items[items.size() - 2], Run());
    QCOMPARE(Run()->text(), QStringLiteral("Запустить"));
    QCOMPARE(Run()->shortcut(), QKeySequence(Qt::Key_F9));
    // "Остановить" after it, for a running program only.
    QCOMPARE(items.back(), Find<QAction>("N22"));
    QCOMPARE(items.back()->text(), QStringLiteral("Остановить"));
    QCOMPARE(items.back()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F2));
    QVERIFY(!items.back()->isEnabled());
}

// Код → "Остановить" (Ctrl+F2) ends a program that runs on, through
// kodrel-run: the terminal and the status bar say so, and the program's
// process is gone.
void TestRun::stopEndsTheRunningProgram()
{
    QAction* stop = Find<QAction>("N22");
    Memo()->setPlainText(QStringLiteral("begin\n  repeat\n  until false;\nend.\n"));
    QFile::remove(terminalLog + QStringLiteral(".status"));
    WriteBytes(terminalLog + QStringLiteral(".input"), "x");
    QVERIFY2(RunAndWaitFor(QStringLiteral("Программа запущена в окне терминала")), qPrintable(Status()));
    const QStringList args = QString::fromLocal8Bit(ReadBytes(terminalLog + QStringLiteral(".args"))).split(QLatin1Char('\n'));
    const QString report = QFileInfo(args.value(2)).absolutePath() + QStringLiteral("/report");
    const kodrel::run::TReport started = kodrel::run::ParseReport(ReadBytes(report).toStdString());
    QVERIFY(started.Process > 0);
    // Should the stop fail, the endless program ends with the test.
    const auto endless = qScopeGuard([&] {
        if (QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(started.Process)) == args.value(2))
            kill(-pid_t(started.Process), SIGKILL);
    });
    QVERIFY(stop->isEnabled());
    QVERIFY(!Ended(QByteArray::number(started.Process)));

    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_F2, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(Status(), QStringLiteral("Программа остановлена"), 20000);
    QVERIFY(!stop->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(terminalLog + QStringLiteral(".status")), 20000);
    const QString output = QString::fromUtf8(ReadBytes(terminalLog + QStringLiteral(".output")));
    QVERIFY2(output.trimmed().endsWith(QStringLiteral("Программа остановлена. Нажмите любую клавишу, чтобы закрыть окно.")),
             qPrintable(output));
    QVERIFY(Ended(QByteArray::number(started.Process)));
    // Nothing runs now to be stopped.
    stop->setEnabled(true);
    stop->trigger();
    QCOMPARE(Status(), QStringLiteral("Программа уже не работает"));
    QVERIFY(!stop->isEnabled());
}

void TestRun::runsTheViewsProgramInATerminal()
{
    Choose("3", {"RadioButton5", "RadioButton3", "CheckBox1", "CheckBox7"});
    // A hand edit goes into the program too.
    const QString text = Memo()->toPlainText().replace(QStringLiteral("'ishodnii massiv:'"), QStringLiteral("'ishodnii massiv!'"));
    Memo()->setPlainText(text);
    QFile::remove(terminalLog + QStringLiteral(".status"));
    WriteBytes(terminalLog + QStringLiteral(".input"), "4\n9\n2\nx\n");

    QVERIFY2(RunAndWaitFor(QStringLiteral("Программа завершена")), qPrintable(Status()));
    QVERIFY(Run()->isEnabled());
    QCOMPARE(Memo()->toPlainText(), text);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(terminalLog + QStringLiteral(".status")), 20000);
    const QStringList args = QString::fromLocal8Bit(ReadBytes(terminalLog + QStringLiteral(".args"))).split(QLatin1Char('\n'));
    QCOMPARE(args.value(0), QStringLiteral("-e"));
    QCOMPARE(args.value(1), QStringLiteral(KODREL_RUN_PROGRAM));
    const QString program = args.value(2);
    QVERIFY2(program.endsWith(QStringLiteral("/prog")), qPrintable(program));
    QCOMPARE(QString::fromLocal8Bit(ReadBytes(terminalLog + QStringLiteral(".folder"))).trimmed(),
             QFileInfo(program).absolutePath());
    // The private folder, as the terminal found it: only its owner may
    // enter it and the run's folder in it, which holds the exact bytes a
    // save would write.
    QCOMPARE(ReadBytes(terminalLog + QStringLiteral(".modes")), QByteArray("700\n700\n"));
    QCOMPARE(ReadBytes(terminalLog + QStringLiteral(".source")), CodeViewText(Memo()).toLatin1());
    // The object file has gone after the compile.
    QCOMPARE(ReadBytes(terminalLog + QStringLiteral(".files")), QByteArray("prog\nprog.pas\nterminal-output\n"));
    // The run's folder goes once its program has ended and its terminal is
    // gone; the private folder stays for the next runs.
    const QString runFolder = QFileInfo(program).absolutePath();
    QTRY_VERIFY(!QFileInfo::exists(runFolder));
    QVERIFY(QFileInfo(QFileInfo(runFolder).absolutePath()).isDir());

    const QString output = QString::fromLocal8Bit(ReadBytes(terminalLog + QStringLiteral(".output")));
    QCOMPARE(ReadBytes(terminalLog + QStringLiteral(".status")).trimmed(), QByteArray("0"));
    QVERIFY2(output.contains(QStringLiteral("ishodnii massiv!")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("maximalnoe chislo -  9, ego nomer -  2")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("symma vseh elementov - 15")), qPrintable(output));
    // The console program's last word, after the program's own output.
    QVERIFY2(output.trimmed().endsWith(QStringLiteral("Программа завершена. Нажмите любую клавишу, чтобы закрыть окно.")),
             qPrintable(output));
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
    // The run's folder has gone with the compile: nothing of it is needed.
    const QStringList roots = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR"))
                                  .entryList({QStringLiteral("kodrel-run-%1-*").arg(QCoreApplication::applicationPid())},
                                             QDir::Dirs);
    QCOMPARE(roots.size(), 1);
    QCOMPARE(QDir(qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') + roots[0]).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
    auto* errors = window->findChild<QDialog*>(QStringLiteral("TForm4"));
    QVERIFY(errors && errors->isVisible());
    QVERIFY(!errors->isModal());
    QCOMPARE(errors->windowTitle(), QStringLiteral("Ошибки компиляции"));
    auto* list = errors->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    QVERIFY(list && list->count() >= 1);
    const QString first = list->item(0)->text();
    QVERIFY2(first.startsWith(QStringLiteral("prog.pas(%1,").arg(broken)) && (first.contains(QStringLiteral(") Error: ")) || first.contains(QStringLiteral(") Ошибка: "))),
             qPrintable(first));
    QCOMPARE(list->currentRow(), 0);
    const int column = first.section(QLatin1Char(','), 1).section(QLatin1Char(')'), 0, 0).toInt();
    QCOMPARE(Memo()->textCursor().blockNumber() + 1, broken);
    QCOMPARE(Memo()->textCursor().positionInBlock() + 1, column);
    QTRY_COMPARE(Find<QLabel>("CaretPosition")->text(), QStringLiteral("Строка %1, столбец %2").arg(broken).arg(column));
    QCOMPARE(Memo()->toPlainText(), before);

    // Choosing another message moves the caret there, and back to the code:
    // the error is followed by the fatal syntax error on the next line.
    QCOMPARE(list->count(), 2);
    const QString second = list->item(1)->text();
    const int line = second.section(QLatin1Char('('), 1).section(QLatin1Char(','), 0, 0).toInt();
    QCOMPARE(line, broken + 1);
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

    // Mended, the next run closes the list.
    QTest::keyClicks(Find<QLineEdit>("Edit3"), QStringLiteral("50"));
    Find<QPushButton>("Button1")->click();
    QVERIFY2(RunAndWaitFor(QStringLiteral("Программа завершена")), qPrintable(Status()));
    QVERIFY(!errors->isVisible());
}

// The first program waits for a line that the test holds back, from a FIFO:
// it still runs when the second one has ended.
void TestRun::eachRunHasAFolderOfItsOwn()
{
    Memo()->setPlainText(QStringLiteral("var s: string;\nbegin\n  readln(s);\nend.\n"));
    const QString input = terminalLog + QStringLiteral(".input");
    QFile::remove(input);
    QVERIFY(mkfifo(input.toLocal8Bit().constData(), 0600) == 0);
    QFile line(input);
    QVERIFY(line.open(QIODevice::ReadWrite));  // open for reading too: no wait
    QVERIFY(RunAndWaitFor(QStringLiteral("Программа запущена")));
    const QString first = QString::fromLocal8Bit(ReadBytes(terminalLog + QStringLiteral(".args"))).section(QLatin1Char('\n'), 2, 2);
    QVERIFY(QFile::remove(input));
    WriteBytes(input, "x\n");
    window->statusBar()->clearMessage();
    QVERIFY(RunAndWaitFor(QStringLiteral("Программа завершена")));
    const QString second = QString::fromLocal8Bit(ReadBytes(terminalLog + QStringLiteral(".args"))).section(QLatin1Char('\n'), 2, 2);
    QVERIFY(!first.isEmpty() && QFileInfo(first).absolutePath() != QFileInfo(second).absolutePath());
    const QString root = QFileInfo(QFileInfo(first).absolutePath()).absolutePath();
    QCOMPARE(QFileInfo(QFileInfo(second).absolutePath()).absolutePath(), root);
    QTRY_VERIFY(!QFileInfo::exists(QFileInfo(second).absolutePath()));
    QVERIFY(QFile::exists(first));  // the first program still runs
    // Its line comes: it ends, and kodrel-run waits for its key in the
    // terminal, whose run's folder stays through the next run's tidying.
    QVERIFY(line.write("\n") == 1 && line.flush());
    QTRY_VERIFY(ReadBytes(QFileInfo(first).absolutePath() + QStringLiteral("/report")).contains("end"));
    window->statusBar()->clearMessage();
    QVERIFY(RunAndWaitFor(QStringLiteral("Программа завершена")));
    QVERIFY(QFileInfo(first).absolutePath() != QFileInfo(QString::fromLocal8Bit(ReadBytes(terminalLog + QStringLiteral(".args"))).section(QLatin1Char('\n'), 2, 2)).absolutePath());
    QVERIFY(QFile::exists(first));
    // The input ends there: the key comes, the terminal ends, and the
    // folder goes.
    line.close();
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QFileInfo(first).absolutePath()), 10000);
    QVERIFY(QFileInfo(root).isDir());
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
    Runner()->SetTimeLimit(1500);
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

// A program that ends in a runtime error: in the terminal, its number, the
// Russian explanation and the compiler's report of the line, then the wait
// for a key; in the status bar, how it ended.
void TestRun::runtimeErrorIsExplainedAtItsLine_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("explained");
    QTest::addColumn<int>("line");
    QTest::newRow("division by zero") << QStringLiteral("uses crt;\nvar k: integer;\nbegin\n  k:=0;\n  writeln(10 div k);\n  readkey;\nend.\n")
                                      << QByteArray("x") << QStringLiteral("200: деление на ноль") << 5;
    QTest::newRow("a letter for an integer") << QStringLiteral("var k: integer;\nbegin\n  readln(k);\n  writeln(k);\nend.\n")
                                             << QByteArray("x\n") << QStringLiteral("106: введено не число нужного типа") << 3;
    // The product of 10, 20, 30 and 40 does not fit the 16-bit integer.
    QTest::newRow("overflow") << QStringLiteral("var p, i: integer;\nbegin\n  p:=1;\n  for i:=1 to 4 do\n    p:=p*(i*10);\n  writeln(p);\nend.\n")
                              << QByteArray()
                              << QStringLiteral("201: значение не помещается в тип переменной p (integer: от −32768 до "
                                                "32767); возьмите тип real или массив поменьше")
                              << 5;
    QTest::newRow("index") << QStringLiteral("var a: array[1..3] of integer;\n  i: integer;\nbegin\n  for i:=1 to 4 do\n    a[i]:=i;\nend.\n")
                           << QByteArray() << QStringLiteral("201: индекс вне границ массива a (от 1 до 3)") << 5;
}

void TestRun::runtimeErrorIsExplainedAtItsLine()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, input);
    QFETCH(QString, explained);
    QFETCH(int, line);
    Memo()->setPlainText(program);
    WriteBytes(terminalLog + QStringLiteral(".input"), input);
    const QString sentence = QStringLiteral("Программа завершилась с ошибкой выполнения %1 (строка %2)").arg(explained).arg(line);
    QVERIFY2(RunAndWaitFor(sentence), qPrintable(Status()));
    QCOMPARE(Status(), sentence);
    const QString output = QString::fromUtf8(ReadBytes(terminalLog + QStringLiteral(".output")));
    const int russian = int(output.indexOf(QStringLiteral("Ошибка выполнения %1.").arg(explained)));
    const int report = int(output.indexOf(QStringLiteral("line %1 of prog.pas").arg(line)));
    QVERIFY2(russian >= 0 && report > russian, qPrintable(output));
    QVERIFY2(output.trimmed().endsWith(QStringLiteral("Нажмите любую клавишу, чтобы закрыть окно.")), qPrintable(output));
}

// The line a runtime error names: the caret goes there and the line is
// marked as a compile error is, from its statement to its end, until that
// line changes or the next run; the status bar keeps the sentence.
void TestRun::runtimeErrorLineIsMarkedInTheCode()
{
    Memo()->setPlainText(QStringLiteral("var k: integer;\nbegin\n  k:=0;\n    writeln(10 div k);\n  writeln(k);\nend.\n"));
    Memo()->moveCursor(QTextCursor::Start);
    const QString sentence = QStringLiteral("Программа завершилась с ошибкой выполнения 200: деление на ноль (строка 4)");
    QVERIFY2(RunAndWaitFor(sentence), qPrintable(Status()));
    QTRY_COMPARE(Memo()->textCursor().blockNumber() + 1, 4);
    QList<QTextEdit::ExtraSelection> marks = Memo()->extraSelections();
    QCOMPARE(marks.size(), 1);
    QCOMPARE(marks[0].cursor.block().blockNumber(), 3);
    QCOMPARE(marks[0].cursor.selectedText(), QStringLiteral("writeln(10 div k);"));
    QCOMPARE(marks[0].format.underlineStyle(), QTextCharFormat::WaveUnderline);
    QCOMPARE(marks[0].format.underlineColor(), QColor(0xE0, 0x1B, 0x1B));
    QTRY_COMPARE(Find<QLabel>("CaretPosition")->text(), QStringLiteral("Строка 4, столбец 1"));
    QCOMPARE(Status(), sentence);
    // Another line's edit leaves it; its own takes it.
    QTextCursor edit(Memo()->document()->findBlockByNumber(4));
    edit.insertText(QStringLiteral(" "));
    QCOMPARE(Memo()->extraSelections().size(), 1);
    edit = QTextCursor(Memo()->document()->findBlockByNumber(3));
    edit.movePosition(QTextCursor::EndOfBlock);
    edit.insertText(QStringLiteral(" "));
    QVERIFY(Memo()->extraSelections().isEmpty());
    // Marked again, the next run takes it too.
    Memo()->setPlainText(QStringLiteral("var k: integer;\nbegin\n  k:=0;\n  writeln(10 div k);\nend.\n"));
    window->statusBar()->clearMessage();
    QVERIFY2(RunAndWaitFor(QStringLiteral("Программа завершилась с ошибкой выполнения 200")), qPrintable(Status()));
    QCOMPARE(Memo()->extraSelections().size(), 1);
    Memo()->setPlainText(QStringLiteral("begin\n  writeln(1);\nend.\n"));
    window->statusBar()->clearMessage();
    QVERIFY2(RunAndWaitFor(QStringLiteral("Программа завершена")), qPrintable(Status()));
    QVERIFY(Memo()->extraSelections().isEmpty());
}

void TestRun::russianMessagesWhereTheMessageFileIsBesideTheCompiler()
{
    const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    const QString program = QStringLiteral("var k: integer;\nbegin\n  k := z;\nend.\n");
    const bool russianThere = QFileInfo::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/fpc/3.2.2/msg/errorru.msg"));
    if (russianThere) {
        Memo()->setPlainText(program);
        QVERIFY2(RunAndWaitFor(QStringLiteral("Ошибок компиляции: 1")), qPrintable(Status()));
        auto* list = window->findChild<QListWidget*>(QStringLiteral("ListBox1"));
        QVERIFY2(list->item(0)->text().startsWith(QStringLiteral("prog.pas(3,8) Ошибка: ")), qPrintable(list->item(0)->text()));
    }
    // A compiler in a folder without the message file: English.
    const QString wrapper = folder->filePath(QStringLiteral("fpc"));
    WriteScript(wrapper, "#!/bin/sh\nexec " + fpc.toLocal8Bit() + " \"$@\"\n");
    environment->Set("KODREL_FPC", wrapper.toLocal8Bit());
    Memo()->setPlainText(program);
    window->statusBar()->clearMessage();
    QVERIFY2(RunAndWaitFor(QStringLiteral("Ошибок компиляции: 1")), qPrintable(Status()));
    auto* list = window->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    QVERIFY2(list->item(0)->text() == QStringLiteral("prog.pas(3,8) Error: Identifier not found \"z\""),
             qPrintable(list->item(0)->text()));
    QCOMPARE(list->count(), 1);
}

// The compiler's closing summary then carries a place, and is no error.
void TestRun::lastLineWithoutLineBreakCountsOneError()
{
    Memo()->setPlainText(QStringLiteral("var k: integer;\nbegin\n  k := z;\nend."));
    QVERIFY2(RunAndWaitFor(QStringLiteral("Ошибок компиляции: ")), qPrintable(Status()));
    QCOMPARE(Status(), QStringLiteral("Ошибок компиляции: 1"));
    QCOMPARE(window->findChild<QListWidget*>(QStringLiteral("ListBox1"))->count(), 1);
}

void TestRun::warningsAreListedWhileTheProgramStarts()
{
    // A note, listed but not counted, and a warning.
    Memo()->setPlainText(QStringLiteral("var x: integer;\nprocedure p;\nvar i: integer;\nbegin\nend;\nbegin\n  writeln(x);\nend.\n"));
    startedStatus = QString();
    QMetaObject::Connection seen = connect(window->statusBar(), &QStatusBar::messageChanged, this, [this](const QString& m) {
        if (m.startsWith(QStringLiteral("Программа запущена")))
            startedStatus = m;
    });
    QVERIFY2(RunAndWaitFor(QStringLiteral("Программа завершена")), qPrintable(Status()));
    disconnect(seen);
    QCOMPARE(startedStatus, QStringLiteral("Программа запущена в окне терминала. Предупреждений: 1"));
    // The count stays in the end's sentence.
    QCOMPARE(Status(), QStringLiteral("Программа завершена. Предупреждений компилятора: 1"));
    // The stand-in terminal writes its status once kodrel-run has ended,
    // which may be after the window has heard of the end.
    QTRY_VERIFY(QFile::exists(terminalLog + QStringLiteral(".status")));
    auto* errors = window->findChild<QDialog*>(QStringLiteral("TForm4"));
    QVERIFY(errors && errors->isVisible());
    QVERIFY(errors->testAttribute(Qt::WA_ShowWithoutActivating));
    auto* list = errors->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    QCOMPARE(list->count(), 2);
    QVERIFY2(list->item(0)->text().startsWith(QStringLiteral("prog.pas(3,5) ")), qPrintable(list->item(0)->text()));
    QVERIFY2(list->item(1)->text().startsWith(QStringLiteral("prog.pas(7,12) ")), qPrintable(list->item(1)->text()));
    // The marks, in the milder colour, at their places: the word that ends
    // at the compiler's column.
    const QList<QTextEdit::ExtraSelection> marks = Memo()->extraSelections();
    QCOMPARE(marks.size(), 2);
    QCOMPARE(marks[1].cursor.block().blockNumber(), 6);
    QCOMPARE(marks[1].cursor.selectedText(), QStringLiteral("x"));
    QCOMPARE(marks[1].format.underlineStyle(), QTextCharFormat::WaveUnderline);
    QVERIFY(marks[1].format.underlineColor() != QColor(0xE0, 0x1B, 0x1B));
}

void TestRun::listBesideTheWindowClosedByAGeneration()
{
    Choose("5", {"RadioButton5", "RadioButton4", "CheckBox3"});
    QVERIFY2(RunAndWaitFor(QStringLiteral("Ошибок компиляции: ")), qPrintable(Status()));
    auto* errors = window->findChild<QDialog*>(QStringLiteral("TForm4"));
    QVERIFY(errors->isVisible());
    const QRect desktop = window->screen()->availableGeometry();
    const QRect main = window->frameGeometry();
    const QSize list = errors->frameGeometry().size();
    const bool right = desktop.right() - main.right() >= list.width();
    const bool below = desktop.bottom() - main.bottom() >= list.height();
    const bool left = main.left() - desktop.left() >= list.width();
    if (right)
        QTRY_COMPARE(errors->frameGeometry().left(), main.right() + 1);
    else if (below)
        QTRY_COMPARE(errors->frameGeometry().top(), main.bottom() + 1);
    else if (left)
        QTRY_COMPARE(errors->frameGeometry().right(), main.left() - 1);
    if (right || below || left) {
        QTRY_VERIFY2(!errors->frameGeometry().intersects(window->frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4 beside %5,%6 %7x%8 on %9x%10")
                                    .arg(errors->frameGeometry().x()).arg(errors->frameGeometry().y())
                                    .arg(errors->frameGeometry().width()).arg(errors->frameGeometry().height())
                                    .arg(window->frameGeometry().x()).arg(window->frameGeometry().y())
                                    .arg(window->frameGeometry().width()).arg(window->frameGeometry().height())
                                    .arg(desktop.width()).arg(desktop.height())));
        QVERIFY(desktop.contains(errors->frameGeometry()));
    } else {
        // No room beside it: the bottom of the screen.
        QCOMPARE(errors->frameGeometry().bottom(), desktop.bottom());
    }
    QVERIFY(!Memo()->extraSelections().isEmpty());
    Find<QPushButton>("Button1")->click();
    QVERIFY(!errors->isVisible());
    QVERIFY(Memo()->extraSelections().isEmpty());
    // Cleared and reset close it too.
    QVERIFY(RunAndWaitFor(QStringLiteral("Ошибок компиляции: ")));
    QVERIFY(errors->isVisible());
    Find<QPushButton>("Button2")->click();
    QVERIFY(!errors->isVisible());
    Find<QPushButton>("Button1")->click();
    window->statusBar()->clearMessage();
    QVERIFY(RunAndWaitFor(QStringLiteral("Ошибок компиляции: ")));
    Find<QAction>("N2")->trigger();
    QVERIFY(!errors->isVisible());
}

void TestRun::marksGoWhenTheirLineIsEdited()
{
    Memo()->setPlainText(QStringLiteral("var x: integer;\nbegin\n  x := ;\n  writeln(x y);\nend.\n"));
    QVERIFY2(RunAndWaitFor(QStringLiteral("Ошибок компиляции: ")), qPrintable(Status()));
    QList<QTextEdit::ExtraSelection> marks = Memo()->extraSelections();
    QVERIFY(marks.size() >= 2);
    QCOMPARE(marks[0].cursor.block().blockNumber(), 2);
    QCOMPARE(marks[0].format.underlineColor(), QColor(0xE0, 0x1B, 0x1B));
    const QString text = Memo()->toPlainText();
    // An edit of line 3 takes its mark; line 4's stays where it was.
    QTextCursor caret(Memo()->document()->findBlockByNumber(2));
    caret.movePosition(QTextCursor::EndOfBlock);
    caret.insertText(QStringLiteral(" "));
    marks = Memo()->extraSelections();
    QVERIFY(!marks.isEmpty());
    for (const QTextEdit::ExtraSelection& mark : marks)
        QCOMPARE(mark.cursor.block().blockNumber(), 3);
    QCOMPARE(Memo()->toPlainText(), text.left(text.indexOf(QLatin1Char(';'), 20) + 1) + QStringLiteral(" ") +
                                        text.mid(text.indexOf(QLatin1Char(';'), 20) + 1));
}

void TestRun::f9WorksFromTheList()
{
    Choose("5", {"RadioButton5", "RadioButton4", "CheckBox3"});
    QVERIFY(RunAndWaitFor(QStringLiteral("Ошибок компиляции: ")));
    auto* errors = window->findChild<QDialog*>(QStringLiteral("TForm4"));
    auto* list = errors->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    QTest::keyClicks(Find<QLineEdit>("Edit3"), QStringLiteral("1"));
    Find<QPushButton>("Button1")->click();
    // The same broken program again: shown once more, then F9 from the list.
    Memo()->setPlainText(QStringLiteral("var k: integer;\nbegin\n  k := z;\nend.\n"));
    QVERIFY(RunAndWaitFor(QStringLiteral("Ошибок компиляции: 1")));
    QApplication::setActiveWindow(errors);
    list->setFocus();
    window->statusBar()->clearMessage();
    Memo()->setPlainText(QStringLiteral("begin\n  writeln(1);\nend.\n"));
    QTest::keyClick(list, Qt::Key_F9);
    for (int i = 0; i < 3000 && !Status().startsWith(QStringLiteral("Программа завершена")); ++i)
        QTest::qWait(10);
    QVERIFY2(Status().startsWith(QStringLiteral("Программа завершена")), qPrintable(Status()));
}

namespace {

// The most memory this process has had, in kB.
long PeakMemory()
{
    const QByteArray status = ReadBytes(QStringLiteral("/proc/self/status"));
    const int at = int(status.indexOf("VmHWM:"));
    return at < 0 ? 0 : status.mid(at + 6, 20).trimmed().split(' ').value(0).toLong();
}

}  // namespace

void TestRun::compilerThatPrintsWithoutEndIsStopped()
{
    Memo()->setPlainText(QStringLiteral("begin\nend.\n"));
    const QString endless = folder->filePath(QStringLiteral("fpc-endless"));
    WriteScript(endless, "#!/bin/sh\nexec yes 'prog.pas(1,1) Warning: x'\n");
    environment->Set("KODREL_FPC", endless.toLocal8Bit());
    const long before = PeakMemory();
    TBoxSeen box;
    QVERIFY(RunAndWaitForBox(box));
    QVERIFY2(box.Text.contains(QStringLiteral("вывел слишком много")), qPrintable(box.Text));
    QVERIFY2(box.Text.count(QLatin1Char('\n')) < 20, qPrintable(box.Text));
    // 4 MB of output, at most: memory stays within a bound the output
    // cannot move.
    QVERIFY2(PeakMemory() - before < 64 * 1024, qPrintable(QString::number(PeakMemory() - before)));
    QVERIFY(Run()->isEnabled());
}

// The box about too much output is really shown, with its own event loop,
// and stays up until the stopped compiler has been reaped and its process
// object let go: the window, its text and F9 are there afterwards.
void TestRun::boxOverTheStoppedCompilerKeepsTheWindowAndItsText()
{
    const QString text = QStringLiteral("begin\n  writeln(1);\nend.\n");
    Memo()->setPlainText(text);
    const QString endless = folder->filePath(QStringLiteral("fpc-endless"));
    const QString pidFile = folder->filePath(QStringLiteral("compiler.pid"));
    WriteScript(endless, "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/compiler.pid\"\nexec yes 'prog.pas(1,1) Note: x'\n");
    environment->Set("KODREL_FPC", endless.toLocal8Bit());
    QString shown;
    bool reaped = false;
    AnswerNextModal([&](QWidget* modal) {
        const QByteArray pid = ReadBytes(pidFile).trimmed();
        for (int i = 0; i < 1000 && !reaped; ++i) {
            reaped = !pid.isEmpty() && !QFile::exists(QStringLiteral("/proc/%1").arg(QString::fromLatin1(pid)));
            QTest::qWait(10);
        }
        // Time for the system's word of the end to reach the process object.
        QTest::qWait(300);
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            shown = box->text();
        modal->close();
    });
    Run()->trigger();
    QVERIFY(AllModalsAnswered());
    QVERIFY2(shown.contains(QStringLiteral("вывел слишком много")), qPrintable(shown));
    QVERIFY(reaped);
    QCOMPARE(Memo()->toPlainText(), text);
    QTRY_VERIFY(Run()->isEnabled());
    QVERIFY(window->isVisible());
}

// The real Free Pascal on a program with 6000 unused local variables: one
// note each, more messages than the list takes. The compiler is stopped, the
// box is really shown and answered, and the window keeps the text and F9.
void TestRun::realCompilerWithThousandsOfNotesIsStopped()
{
    QString text = QStringLiteral("procedure p;\nvar\n");
    for (int i = 0; i < 6000; ++i)
        text += QStringLiteral("  v%1: integer;\n").arg(i);
    text += QStringLiteral("begin\nend;\n\nbegin\n  p;\nend.\n");
    Memo()->setPlainText(text);
    QString shown;
    AnswerNextModal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            shown = box->text();
        modal->close();
    });
    Run()->trigger();
    QVERIFY(AllModalsAnswered());
    QVERIFY2(shown.contains(QStringLiteral("вывел слишком много")), qPrintable(shown));
    QCOMPARE(Memo()->toPlainText(), text);
    QTRY_VERIFY(Run()->isEnabled());
    QVERIFY(window->isVisible());
}

void TestRun::replacedPrivateFolderIsRefusedAndAGoneOneMadeAgain()
{
    Memo()->setPlainText(QStringLiteral("begin\n  writeln(1);\nend.\n"));
    QVERIFY(RunAndWaitFor(QStringLiteral("Программа завершена")));
    const QString program = QString::fromLocal8Bit(ReadBytes(terminalLog + QStringLiteral(".args"))).section(QLatin1Char('\n'), 2, 2);
    const QString root = QFileInfo(QFileInfo(program).absolutePath()).absolutePath();
    QVERIFY2(root.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")), qPrintable(root));
    // Renamed away, and another folder of the same name and mode put there.
    QVERIFY(QDir().rename(root, root + QStringLiteral(".away")));
    QVERIFY(MakePrivateFolder(root));
    TBoxSeen box;
    window->statusBar()->clearMessage();
    QVERIFY(RunAndWaitForBox(box));
    QVERIFY2(box.Text.contains(QStringLiteral("подменена")) && box.Text.contains(root), qPrintable(box.Text));
    QVERIFY(QDir(root).isEmpty());  // nothing written into it
    // The next run makes a folder of its own, which it does too when its
    // folder has gone.
    QVERIFY(RunAndWaitFor(QStringLiteral("Программа завершена")));
    const QString next = QString::fromLocal8Bit(ReadBytes(terminalLog + QStringLiteral(".args"))).section(QLatin1Char('\n'), 2, 2);
    const QString nextRoot = QFileInfo(QFileInfo(next).absolutePath()).absolutePath();
    QVERIFY(nextRoot != root);
    QVERIFY(QDir(nextRoot).removeRecursively());
    window->statusBar()->clearMessage();
    QVERIFY2(RunAndWaitFor(QStringLiteral("Программа завершена")), qPrintable(Status()));
    QDir(root + QStringLiteral(".away")).removeRecursively();
    QDir(root).removeRecursively();
}

void TestRun::stoppedCompilerIsStoppedWithItsChildren()
{
    Memo()->setPlainText(QStringLiteral("begin\nend.\n"));
    const QString pidFile = folder->filePath(QStringLiteral("child.pid"));
    const QString hanging = folder->filePath(QStringLiteral("fpc-with-child"));
    WriteScript(hanging, "#!/bin/sh\nsleep 300 &\necho $! > '" + pidFile.toLocal8Bit() + "'\nwait\n");
    environment->Set("KODREL_FPC", hanging.toLocal8Bit());
    Runner()->SetTimeLimit(1500);
    TBoxSeen box;
    QVERIFY(RunAndWaitForBox(box));
    const QByteArray child = ReadBytes(pidFile).trimmed();
    QVERIFY(!child.isEmpty() && child != "<missing>");
    QTRY_VERIFY(Ended(child));
}

// A warning listed before the error: the caret goes to the error, not to the
// first message.
void TestRun::caretGoesToTheFirstErrorNotTheFirstMessage()
{
    Memo()->setPlainText(QStringLiteral("var x, y: integer;\nbegin\n  y := x;\n  y := z;\nend.\n"));
    QVERIFY2(RunAndWaitFor(QStringLiteral("Ошибок компиляции: 1")), qPrintable(Status()));
    auto* list = window->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    QVERIFY(list && list->count() == 2);
    QVERIFY2(list->item(0)->text().startsWith(QStringLiteral("prog.pas(3,8) ")), qPrintable(list->item(0)->text()));
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(Memo()->textCursor().blockNumber() + 1, 4);
    QCOMPARE(Memo()->textCursor().positionInBlock() + 1, 8);
}

// Free Pascal counts a tab as one column, and so do the caret and the status
// bar: the caret lands on the name the compiler does not know.
void TestRun::tabIsOneColumnAsTheCompilerCounts()
{
    Memo()->setPlainText(QStringLiteral("var x: integer;\nbegin\n\t\tx := y;\nend.\n"));
    QVERIFY2(RunAndWaitFor(QStringLiteral("Ошибок компиляции: 1")), qPrintable(Status()));
    const QTextCursor caret = Memo()->textCursor();
    QCOMPARE(caret.blockNumber() + 1, 3);
    QCOMPARE(caret.positionInBlock() + 1, 8);
    QCOMPARE(caret.block().text().at(caret.positionInBlock()), QLatin1Char('y'));
    QTRY_COMPARE(Find<QLabel>("CaretPosition")->text(), QStringLiteral("Строка 3, столбец 8"));
}

// Closing the window while the compiler runs stops it with all it started.
void TestRun::windowGoneWhileCompilingStopsTheCompiler()
{
    Memo()->setPlainText(QStringLiteral("begin\nend.\n"));
    const QString pidFile = folder->filePath(QStringLiteral("compiler.pid"));
    const QString hanging = folder->filePath(QStringLiteral("fpc-hangs"));
    WriteScript(hanging, "#!/bin/sh\necho $$ > '" + pidFile.toLocal8Bit() + "'\nexec sleep 300\n");
    environment->Set("KODREL_FPC", hanging.toLocal8Bit());
    Run()->trigger();
    QTRY_VERIFY(!ReadBytes(pidFile).trimmed().isEmpty() && ReadBytes(pidFile) != "<missing>");
    const QByteArray compiler = ReadBytes(pidFile).trimmed();
    QVERIFY(!Ended(compiler));
    delete window;
    window = nullptr;
    QTRY_VERIFY(Ended(compiler));
}

void TestRun::compilerFailuresAreNotTheProgramsErrors_data()
{
    QTest::addColumn<QByteArray>("script");  // empty: the real compiler without a linker
    QTest::addColumn<QString>("shown");
    QTest::newRow("no linker") << QByteArray() << QStringLiteral("binutils");
    QTest::newRow("error while linking")
        << QByteArray("#!/bin/sh\necho 'prog.pas(3,4) Error: (9013) Error while linking'\n"
                      "echo 'prog.pas(3,4) Fatal: (10026) There were 1 errors compiling module, stopping'\nexit 1\n")
        << QStringLiteral("Ошибка не в программе");
    QTest::newRow("crash") << QByteArray("#!/bin/sh\necho 'Compiling prog.pas'\nkill -SEGV $$\n")
                           << QStringLiteral("аварийно завершился (сигнал 11)");
}

void TestRun::compilerFailuresAreNotTheProgramsErrors()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, shown);
    Memo()->setPlainText(QStringLiteral("begin\n  writeln(1);\nend.\n"));
    if (script.isEmpty()) {
        environment->Set("KODREL_FPC", QStandardPaths::findExecutable(QStringLiteral("fpc")).toLocal8Bit());
        const QString empty = folder->filePath(QStringLiteral("empty-path"));
        QDir().mkpath(empty);
        environment->Set("PATH", empty.toLocal8Bit());
    } else {
        const QString compiler = folder->filePath(QStringLiteral("fpc-fails"));
        WriteScript(compiler, script);
        environment->Set("KODREL_FPC", compiler.toLocal8Bit());
    }
    TBoxSeen box;
    QVERIFY(RunAndWaitForBox(box));
    QVERIFY2(box.Text.contains(shown), qPrintable(box.Text));
    auto* errors = window->findChild<QDialog*>(QStringLiteral("TForm4"));
    QVERIFY(!errors || !errors->isVisible());
    QVERIFY(!Status().startsWith(QStringLiteral("Ошибок")));
}

// A terminal that neither starts the program nor ends.
void TestRun::terminalThatNeverStartsTheProgramIsReported()
{
    Memo()->setPlainText(QStringLiteral("begin\nend.\n"));
    const QString idle = folder->filePath(QStringLiteral("idle-terminal"));
    WriteScript(idle, "#!/bin/sh\nexec sleep 5\n");
    environment->Set("TERMINAL", idle.toLocal8Bit());
    Runner()->SetStartLimit(1000);
    TBoxSeen box;
    QVERIFY(RunAndWaitForBox(box));
    QVERIFY2(box.Text.contains(QStringLiteral("не запустил программу")), qPrintable(box.Text));
    QVERIFY(!Status().startsWith(QStringLiteral("Программа запущена")));
}

// Something else in the report's place, put there by a terminal that then
// waits: never followed, never waited on; the window keeps handling events,
// and the start limit tells that the program did not start.
void TestRun::reportThatIsNoRegularFileIsNotRead_data()
{
    QTest::addColumn<QByteArray>("plant");
    QTest::newRow("a link to a report") << QByteArray("printf 'started\\nend exit 0\\n' > ../planted; ln -s ../planted report");
    QTest::newRow("a FIFO") << QByteArray("mkfifo report");
    QTest::newRow("a folder") << QByteArray("mkdir report; printf 'started\\n' > report/report");
}

void TestRun::reportThatIsNoRegularFileIsNotRead()
{
    QFETCH(QByteArray, plant);
    CompilerThatOnlyMakesTheProgram();
    const QString planting = folder->filePath(QStringLiteral("planting-terminal"));
    WriteScript(planting, "#!/bin/sh\n" + plant + "\nexec sleep 4\n");
    environment->Set("TERMINAL", planting.toLocal8Bit());
    Runner()->SetStartLimit(1500);
    QStringList statuses;
    connect(window->statusBar(), &QStatusBar::messageChanged, this, [&statuses](const QString& m) { statuses << m; });
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(50);
    TBoxSeen box;
    QVERIFY(RunAndWaitForBox(box));
    window->statusBar()->disconnect(this);
    QVERIFY2(box.Text.contains(QStringLiteral("не запустил программу за 1,5 с")) ||
                 box.Text.contains(QStringLiteral("не запустил программу за 1.5 с")),
             qPrintable(box.Text));
    QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
    for (const QString& status : statuses)
        QVERIFY2(!status.startsWith(QStringLiteral("Программа")), qPrintable(status));
}

// A compiler that only makes a program (a copy of true), so that a run is
// quick.
void TestRun::CompilerThatOnlyMakesTheProgram()
{
    const QString maker = folder->filePath(QStringLiteral("fpc-makes"));
    WriteScript(maker, "#!/bin/sh\n/bin/cp /bin/true prog\n");
    environment->Set("KODREL_FPC", maker.toLocal8Bit());
    Memo()->setPlainText(QStringLiteral("begin\nend.\n"));
}

// Each terminal as Debian 12 has it, by its program's base name: the words
// it gets before kodrel-run, and whether it is one that hands the command
// over to an instance already running and ends at once. A stand-in of that
// name records its call and runs the command as the real one would (one
// that hands over, a moment after it has ended).
void TestRun::eachKnownTerminalIsCalledItsOwnWay_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<bool>("handsOver");
    QTest::addColumn<bool>("windowStays");
    const QStringList e = {"-e"}, x = {"-x"}, dashes = {"--"}, none;
    const struct {
        const char* Name;
        QStringList Before;
        bool HandsOver;
        bool WindowStays;
    } rows[] = {
        {"xterm", e, false, false},          {"uxterm", e, false, false},
        {"xfce4-terminal", x, true, false},  {"gnome-terminal", dashes, true, false},
        {"mate-terminal", x, true, false},   {"konsole", e, false, false},
        {"lxterminal", e, true, false},      {"terminator", x, true, false},
        {"tilix", e, true, false},           {"qterminal", e, false, false},
        {"kitty", none, false, false},       {"alacritty", e, false, false},
        {"urxvt", e, false, false},          {"sakura", e, false, false},
        {"terminology", e, false, false},    {"st", e, false, false},
        {"mlterm", e, false, false},         {"kgx", dashes, true, true},
        {"deepin-terminal", e, true, false}, {"zutty", e, false, false},
        {"gnome-terminal.wrapper", e, false, false}, {"xfce4-terminal.wrapper", e, true, false},
        {"foot", none, false, false},        {"some-other-terminal", e, false, false},
    };
    for (const auto& row : rows)
        QTest::newRow(row.Name) << QString::fromLatin1(row.Name) << row.Before << row.HandsOver << row.WindowStays;
}

void TestRun::eachKnownTerminalIsCalledItsOwnWay()
{
    QFETCH(QString, name);
    QFETCH(QStringList, before);
    QFETCH(bool, handsOver);
    QFETCH(bool, windowStays);
    CompilerThatOnlyMakesTheProgram();
    // kodrel-run takes --window-stays once the console program knows it;
    // until then the stand-in leaves it out when it runs the command.
    QProcess probe;
    probe.setStandardInputFile(QProcess::nullDevice());
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(KODREL_RUN_PROGRAM), {QStringLiteral("--window-stays"), QStringLiteral("/bin/true")});
    QVERIFY(probe.waitForFinished());
    const bool staysKnown = !probe.readAll().contains("usage:");
    const QString bin = folder->filePath(QStringLiteral("terminals"));
    QVERIFY(QDir().mkpath(bin));
    const QString terminal = bin + QLatin1Char('/') + name;
    WriteScript(terminal, "#!/bin/sh\n"
                          "log=\"$KODREL_TEST_TERMINAL_LOG\"\n"
                          "printf '%s\\n' \"$@\" > \"$log.args\"\n"
                          "shift $KODREL_TEST_BEFORE\n"
                          "if [ \"$2\" = --window-stays ] && [ -n \"$KODREL_TEST_NO_STAYS\" ]; then\n"
                          "  c=$1; shift 2; set -- \"$c\" \"$@\"\n"
                          "fi\n"
                          "if [ -n \"$KODREL_TEST_HANDS_OVER\" ]; then\n"
                          "  ( sleep $KODREL_TEST_HANDS_OVER; \"$@\" < \"$log.input\" > \"$log.output\" 2>&1 ) &\n"
                          "  exit 0\n"
                          "fi\n"
                          "\"$@\" < \"$log.input\" > \"$log.output\" 2>&1\n");
    environment->Set("KODREL_TEST_BEFORE", QByteArray::number(before.size()));
    // After a moment; once, later than a terminal not known would be
    // waited for.
    environment->Set("KODREL_TEST_HANDS_OVER", !handsOver ? "" : name == QLatin1String("gnome-terminal") ? "2" : "0.5");
    environment->Set("KODREL_TEST_NO_STAYS", staysKnown ? "" : "1");
    // Named in TERMINAL, and found as x-terminal-emulator, a link to it.
    const QString alternatives = folder->filePath(QStringLiteral("alternatives"));
    QVERIFY(QDir().mkpath(alternatives));
    QFile::remove(alternatives + QStringLiteral("/x-terminal-emulator"));
    QVERIFY(QFile::link(terminal, alternatives + QStringLiteral("/x-terminal-emulator")));
    for (const bool named : {true, false}) {
        if (named) {
            environment->Set("TERMINAL", terminal.toLocal8Bit());
        } else {
            environment->Set("TERMINAL", "");
            environment->Set("PATH", alternatives.toLocal8Bit() + ":/usr/bin:/bin");
        }
        QFile::remove(terminalLog + QStringLiteral(".args"));
        window->statusBar()->clearMessage();
        TBoxSeen box;  // should the run fail after all
        ExpectMessageBox(box);
        const bool ran = RunAndWaitFor(QStringLiteral("Программа завершена"));
        TMessageBox::ClearAnswers();
        QVERIFY2(ran, qPrintable(name + QLatin1Char(' ') + Status() + QLatin1Char(' ') + box.Text));
        const QStringList args =
            QString::fromLocal8Bit(ReadBytes(terminalLog + QStringLiteral(".args"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList expected = before;
        expected << QStringLiteral(KODREL_RUN_PROGRAM);
        if (windowStays)
            expected << QStringLiteral("--window-stays");
        QCOMPARE(args.mid(0, expected.size()), expected);
        QCOMPARE(args.size(), expected.size() + 1);
        QVERIFY2(args.back().endsWith(QStringLiteral("/prog")), qPrintable(args.back()));
    }
}

// A terminal that ends before kodrel-run reports the start: the box comes
// at once (within 2 s), with the terminal's exit status and its last lines;
// until then the status bar says that the terminal is starting the program.
void TestRun::terminalThatEndsWithoutStartingIsReportedAtOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("script");  // empty: /bin/false itself
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("false") << QString() << QByteArray() << QStringList{"/bin/false", "код завершения 1", "ничего не вывел"};
    QTest::newRow("exits at once with a message")
        << QStringLiteral("foot")
        << QByteArray("#!/bin/sh\necho 'warn: wayland: failed to connect to display' >&2\n"
                      "echo 'err: no Wayland compositor' >&2\nexit 230\n")
        << QStringList{"код завершения 230", "failed to connect", "no Wayland compositor"};
    QTest::newRow("rejects a second argument")
        << QStringLiteral("one-word-terminal")
        << QByteArray("#!/bin/sh\n[ \"$1\" = -e ] && [ $# -eq 2 ] && exec $2\n"
                      "echo \"Unknown option: $3\" >&2\nexit 2\n")
        << QStringList{"код завершения 2", "Unknown option: "};
    QTest::newRow("ends well without running it, known")
        << QStringLiteral("xterm") << QByteArray("#!/bin/sh\nexit 0\n") << QStringList{"код завершения 0"};
    QTest::newRow("ends well without running it, not known")
        << QStringLiteral("my-terminal") << QByteArray("#!/bin/sh\nexit 0\n") << QStringList{"код завершения 0"};
    QTest::newRow("hands the command over, and fails")
        << QStringLiteral("gnome-terminal")
        << QByteArray("#!/bin/sh\necho '# Error creating terminal: no server' >&2\nexit 1\n")
        << QStringList{"код завершения 1", "Error creating terminal"};
    QTest::newRow("killed") << QStringLiteral("st") << QByteArray("#!/bin/sh\necho 'st: bye'\nkill -KILL $$\n")
                            << QStringList{"сигнал 9", "st: bye"};
}

void TestRun::terminalThatEndsWithoutStartingIsReportedAtOnce()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, script);
    QFETCH(QStringList, shown);
    CompilerThatOnlyMakesTheProgram();
    QString terminal = QStringLiteral("/bin/false");
    if (!script.isEmpty()) {
        terminal = folder->filePath(name);
        WriteScript(terminal, script);
    }
    environment->Set("TERMINAL", terminal.toLocal8Bit());
    Runner()->SetStartLimit(30000);
    QStringList statuses;
    connect(window->statusBar(), &QStatusBar::messageChanged, this, [&statuses](const QString& m) { statuses << m; });
    TBoxSeen box;
    ExpectMessageBox(box);
    QElapsedTimer clock;
    Run()->trigger();
    QTRY_VERIFY(statuses.contains(QStringLiteral("Запуск в терминале…")));
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(box.Shown, 20000);
    window->statusBar()->disconnect(this);
    // Within 2 s on an idle machine (a second's wait for one not known);
    // here long before the start limit, so that a loaded machine passes.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(box.Text.contains(QStringLiteral("не запустив программу")) && box.Text.contains(terminal), qPrintable(box.Text));
    for (const QString& part : shown)
        QVERIFY2(box.Text.contains(part), qPrintable(box.Text));
    // The compiler had ended before: its word is not shown past it.
    QCOMPARE(statuses.indexOf(QStringLiteral("Компиляция…")), 0);
    QVERIFY(Run()->isEnabled());
}

// TERMINAL with arguments of its own, and a runtime folder, a temporary
// folder and a console program whose paths have blanks, through a terminal
// that joins the command's words and splits them at blanks again (as sakura
// and terminology do): the command it gets has no blank to split at.
void TestRun::terminalWithArgumentsAndPathsWithBlanks()
{
    const QString runtime = folder->filePath(QStringLiteral("run time"));
    QVERIFY(MakePrivateFolder(runtime));
    const QString temp = folder->filePath(QStringLiteral("temp folder"));
    QVERIFY(MakePrivateFolder(temp));
    environment->Set("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    environment->Set("TMPDIR", temp.toLocal8Bit());
    const QString splitting = folder->filePath(QStringLiteral("splitting terminal"));
    WriteScript(splitting, "#!/bin/sh\n"
                           "log=\"$KODREL_TEST_TERMINAL_LOG\"\n"
                           "printf '%s\\n' \"$@\" > \"$log.args\"\n"
                           "while [ $# -gt 0 ] && [ \"$1\" != -e ]; do shift; done\n"
                           "shift\n"
                           "set -- $*\n"
                           "\"$@\" < \"$log.input\" > \"$log.output\" 2>&1\n");
    // Split as a command line without a shell is, with double quotes.
    environment->Set("TERMINAL", "\"" + splitting.toLocal8Bit() + "\" -fa \"Mono Bold\"");
    const QString consoleFolder = folder->filePath(QStringLiteral("kodrel bin"));
    QVERIFY(QDir().mkpath(consoleFolder));
    QVERIFY(QFile::link(QStringLiteral(KODREL_RUN_PROGRAM), consoleFolder + QStringLiteral("/kodrel-run")));
    NewWindow();  // a runner of its own, with the new folders
    Runner()->SetConsoleProgram(consoleFolder + QStringLiteral("/kodrel-run"));
    Memo()->setPlainText(QStringLiteral("begin\n  writeln('ok');\nend.\n"));
    Runner()->SetStartLimit(5000);
    TBoxSeen box;
    ExpectMessageBox(box);
    const bool ran = RunAndWaitFor(QStringLiteral("Программа завершена"));
    QVERIFY2(ran, qPrintable(box.Text + QLatin1Char(' ') + QString::fromLocal8Bit(ReadBytes(terminalLog + QStringLiteral(".output")))));
    TMessageBox::ClearAnswers();
    const QStringList args = QString::fromLocal8Bit(ReadBytes(terminalLog + QStringLiteral(".args"))).split(QLatin1Char('\n'));
    QCOMPARE(args.mid(0, 3), (QStringList{"-fa", "Mono Bold", "-e"}));
    const QString console = args.value(3), program = args.value(4);
    QVERIFY2(!console.contains(QLatin1Char(' ')) && !program.contains(QLatin1Char(' ')), qPrintable(console + program));
    // The console program through a link in the private folder; the private
    // folder where no blank is on the way.
    QCOMPARE(QFileInfo(console).absolutePath(), QFileInfo(QFileInfo(program).absolutePath()).absolutePath());
    QVERIFY2(!program.startsWith(runtime) && !program.startsWith(temp), qPrintable(program));
    QVERIFY(ReadBytes(terminalLog + QStringLiteral(".output")).contains("ok"));
}

void TestRun::noexecTemporaryFolderIsNotUsed()
{
    const QString mount = folder->filePath(QStringLiteral("noexec"));
    if (!MountTmpfs(mount, QStringLiteral("noexec,size=16m,mode=0700")))
        QSKIP("cannot mount a noexec file system here");
    environment->Set("XDG_RUNTIME_DIR", mount.toLocal8Bit());
    environment->Set("TMPDIR", mount.toLocal8Bit());
    NewWindow();
    Memo()->setPlainText(QStringLiteral("begin\n  writeln('ok');\nend.\n"));
    TBoxSeen box;  // should the program be started there after all
    ExpectMessageBox(box);
    const bool ran = RunAndWaitFor(QStringLiteral("Программа завершена"));
    TMessageBox::ClearAnswers();
    const QString status = Status() + box.Text;
    const QString program = QString::fromLocal8Bit(ReadBytes(terminalLog + QStringLiteral(".args"))).section(QLatin1Char('\n'), 2, 2);
    delete window;
    window = nullptr;
    QProcess::execute(QStringLiteral("umount"), {mount});
    QVERIFY2(ran, qPrintable(status));
    QVERIFY2(!program.startsWith(mount), qPrintable(program));
}

// Without a runtime folder and with a TMPDIR that does not exist (for which
// Qt gives an empty path), the private folder goes to the system's
// temporary folder, not to "/".
void TestRun::missingTemporaryFolderFallsBackToTheSystemOne()
{
    environment->Set("XDG_RUNTIME_DIR", "");
    environment->Set("TMPDIR", folder->filePath(QStringLiteral("no-such-folder")).toLocal8Bit());
    NewWindow();
    Memo()->setPlainText(QStringLiteral("begin\n  writeln('ok');\nend.\n"));
    TBoxSeen box;  // a folder that cannot be made
    ExpectMessageBox(box);
    const bool ran = RunAndWaitFor(QStringLiteral("Программа завершена"));
    TMessageBox::ClearAnswers();
    QVERIFY2(ran, qPrintable(Status() + box.Text));
    const QString program = QString::fromLocal8Bit(ReadBytes(terminalLog + QStringLiteral(".args"))).section(QLatin1Char('\n'), 2, 2);
    QVERIFY2(program.startsWith(QStringLiteral("/tmp/kodrel-run-")), qPrintable(program));
}

// Swapped between the compile and the start: the program found there is not
// started.
void TestRun::folderReplacedDuringTheCompileIsRefused()
{
    Memo()->setPlainText(QStringLiteral("begin\nend.\n"));
    const QString swapper = folder->filePath(QStringLiteral("fpc-swaps"));
    WriteScript(swapper, "#!/bin/sh\n/bin/cp /bin/true prog\nroot=$(dirname \"$PWD\")\n"
                         "mv \"$root\" \"$root.away\"\nmkdir -m 700 \"$root\"\n");
    environment->Set("KODREL_FPC", swapper.toLocal8Bit());
    TBoxSeen box;
    QVERIFY(RunAndWaitForBox(box));
    QVERIFY2(box.Text.contains(QStringLiteral("подменена после компиляции")), qPrintable(box.Text));
    QVERIFY(!QFile::exists(terminalLog + QStringLiteral(".args")));
}

// Kodrel ended by SIGTERM ends its event loop and takes its folders with it;
// at start it sweeps the folders that dead instances of the user left, and
// no other.
void TestRun::stoppingSignalEndsKodrelAndLeftFoldersAreSwept()
{
    const QString runtime = folder->filePath(QStringLiteral("runtime"));
    QVERIFY(MakePrivateFolder(runtime));
    // A process number that no process has: one that has just ended.
    QProcess ended;
    ended.start(QStringLiteral("true"));
    QVERIFY(ended.waitForFinished());
    const QString dead = runtime + QStringLiteral("/kodrel-run-%1-aB3dE6").arg(ended.processId());
    const QString live = runtime + QStringLiteral("/kodrel-run-%1-aB3dE6").arg(QCoreApplication::applicationPid());
    const QString foreign = runtime + QStringLiteral("/other-aB3dE6");
    for (const QString& path : {dead, live, foreign})
        QVERIFY(QDir().mkpath(path + QStringLiteral("/run-1")));
    // Names that are nearly those of Kodrel's folders, with a process
    // number that no process has: none is Kodrel's, none is swept.
    QStringList nearly;
    for (const char* name : {"kodrel-run-%1-aB3dE", "kodrel-run-%1-aB3dE6x", "kodrel-run-%1-aB3d_6", "kodrel-run-%1aB3dE6",
                             "kodrel-run-x%1-aB3dE6", "kodrel-run--aB3dE6", "kodrel-run-%1-aB3dE6.old"})
        nearly << runtime + QLatin1Char('/') +
                      QString::fromLatin1(name).replace(QStringLiteral("%1"), QString::number(ended.processId()));
    for (const QString& path : nearly)
        QVERIFY(QDir().mkpath(path + QStringLiteral("/run-1")));
    WriteBytes(dead + QStringLiteral("/run-1/prog.pas"), "begin end.\n");
    const bool root = geteuid() == 0;
    const QString others = runtime + QStringLiteral("/kodrel-run-%1-zY9xW8").arg(ended.processId());
    if (root) {
        QVERIFY(QDir().mkpath(others));
        QVERIFY(chown(others.toLocal8Bit().constData(), 65534, 65534) == 0);
    }
    QProcess kodrel;
    QProcessEnvironment started = QProcessEnvironment::systemEnvironment();
    started.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    started.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    kodrel.setProcessEnvironment(started);
    kodrel.start(QStringLiteral(KODREL_APP), {});
    QVERIFY(kodrel.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(dead), 10000);
    QVERIFY(QFileInfo::exists(live));
    QVERIFY(QFileInfo::exists(foreign));
    if (root)
        QVERIFY(QFileInfo::exists(others));
    ::kill(pid_t(kodrel.processId()), SIGTERM);
    QVERIFY(kodrel.waitForFinished(10000));
    QCOMPARE(kodrel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kodrel.exitCode(), 0);
    // The sweep, done before the signal was taken, left these.
    for (const QString& path : nearly)
        QVERIFY2(QFileInfo::exists(path + QStringLiteral("/run-1")), qPrintable(path));
}

namespace {

// The signals a process catches or ignores, as the system shows them.
struct TDispositions {
    quint64 Caught = 0;
    quint64 Ignored = 0;
};

TDispositions DispositionsOf(qint64 process)
{
    TDispositions dispositions;
    const QList<QByteArray> lines = ReadBytes(QStringLiteral("/proc/%1/status").arg(process)).split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("SigCgt:"))
            dispositions.Caught = line.mid(7).trimmed().toULongLong(nullptr, 16);
        else if (line.startsWith("SigIgn:"))
            dispositions.Ignored = line.mid(7).trimmed().toULongLong(nullptr, 16);
    }
    return dispositions;
}

quint64 Bit(int signal)
{
    return quint64(1) << (signal - 1);
}

}  // namespace

void TestRun::stoppingSignalsOfKodrel_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("ignoredByTheParent");
    QTest::newRow("SIGTERM (kill)") << int(SIGTERM) << false;
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT) << false;
    QTest::newRow("SIGHUP (a logout)") << int(SIGHUP) << false;
    QTest::newRow("SIGHUP under nohup, then SIGTERM") << int(SIGHUP) << true;
}

// Kodrel catches SIGTERM, SIGINT and SIGHUP, and each ends it as closing
// does, with status 0; one that whoever started it ignores (nohup) stays
// ignored, and the others still end it.
void TestRun::stoppingSignalsOfKodrel()
{
    QFETCH(int, signal);
    QFETCH(bool, ignoredByTheParent);
    QProcess kodrel;
    QProcessEnvironment started = QProcessEnvironment::systemEnvironment();
    started.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString runtime = folder->filePath(QStringLiteral("runtime"));
    QVERIFY(MakePrivateFolder(runtime));
    started.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    kodrel.setProcessEnvironment(started);
    if (ignoredByTheParent)
        kodrel.setChildProcessModifier([signal] { ::signal(signal, SIG_IGN); });
    kodrel.start(QStringLiteral(KODREL_APP), {});
    QVERIFY(kodrel.waitForStarted());
    // Its handlers are set before its window is made.
    QTRY_VERIFY_WITH_TIMEOUT(DispositionsOf(kodrel.processId()).Caught & Bit(SIGTERM), 10000);
    const TDispositions dispositions = DispositionsOf(kodrel.processId());
    for (const int stopping : {SIGTERM, SIGINT, SIGHUP}) {
        const bool ignored = ignoredByTheParent && stopping == signal;
        QVERIFY2(bool(dispositions.Caught & Bit(stopping)) == !ignored, qPrintable(QString::number(stopping)));
        QVERIFY2(bool(dispositions.Ignored & Bit(stopping)) == ignored, qPrintable(QString::number(stopping)));
    }
    ::kill(pid_t(kodrel.processId()), signal);
    if (ignoredByTheParent)
        ::kill(pid_t(kodrel.processId()), SIGTERM);
    QVERIFY(kodrel.waitForFinished(10000));
    QCOMPARE(kodrel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kodrel.exitCode(), 0);
}

void TestRun::replacedFolderIsLeftAsItIsWhenKodrelEnds_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("a link to the user's folder") << true;
    QTest::newRow("another folder") << false;
}

// A private folder replaced after the run is not Kodrel's any more: what is
// there when Kodrel ends stays, files and all. (Emptying a link would empty
// the folder it points to.)
void TestRun::replacedFolderIsLeftAsItIsWhenKodrelEnds()
{
    QFETCH(bool, link);
    Memo()->setPlainText(QStringLiteral("begin\n  writeln(1);\nend.\n"));
    QVERIFY(RunAndWaitFor(QStringLiteral("Программа завершена")));
    const QString program = QString::fromLocal8Bit(ReadBytes(terminalLog + QStringLiteral(".args"))).section(QLatin1Char('\n'), 2, 2);
    const QString root = QFileInfo(QFileInfo(program).absolutePath()).absolutePath();
    QVERIFY(QDir().rename(root, root + QStringLiteral(".away")));
    const QString users = folder->filePath(QStringLiteral("users-own"));
    QVERIFY(MakePrivateFolder(users));
    WriteBytes(users + QStringLiteral("/precious.pas"), "begin end.");
    if (link)
        QVERIFY(QFile::link(users, root));
    else
        QVERIFY(QDir().rename(users, root));
    delete window;
    window = nullptr;
    const QString kept = (link ? users : root) + QStringLiteral("/precious.pas");
    QCOMPARE(ReadBytes(kept), QByteArray("begin end."));
    QVERIFY(QFileInfo(root).exists());
    QFile::remove(root);
    QDir(root).removeRecursively();
    QDir(root + QStringLiteral(".away")).removeRecursively();
}

namespace {

const char kKodrelWithARun[] = "--as-kodrel-with-a-run";

// Kodrel as it runs, in this program's own process: once its window is up
// the view's program is run, and once the program has run in the terminal,
// SIGTERM is sent to itself. The run folders are then to go with the
// windows after the event loop.
void RunTheViewsProgramThenStop()
{
    QTimer::singleShot(0, qApp, [] {
        Form1->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->setPlainText(QStringLiteral("begin\nend.\n"));
        Form1->findChild<TProgramRunner*>(QStringLiteral("ProgramRunner1"))
            ->SetConsoleProgram(QStringLiteral(KODREL_RUN_PROGRAM));
        Form1->findChild<QAction*>(QStringLiteral("N14"))->trigger();
        auto* wait = new QTimer(qApp);
        auto* waited = new QElapsedTimer;
        waited->start();
        QObject::connect(wait, &QTimer::timeout, qApp, [wait, waited] {
            if (QFile::exists(qEnvironmentVariable("KODREL_TEST_TERMINAL_LOG") + QStringLiteral(".status"))) {
                wait->stop();
                ::kill(getpid(), SIGTERM);
            } else if (waited->elapsed() > 60000) {
                std::_Exit(3);
            }
        });
        wait->start(20);
    });
}

int RunKodrelWithARun(char* program)
{
    qAddPreRoutine(RunTheViewsProgramThenStop);
    char* arguments[] = {program, nullptr};
    return RunKodrel(1, arguments);
}

}  // namespace

// Kodrel ended by a signal while its run folder is there: the event loop
// ends, the windows go, and the run folders with them.
void TestRun::runFoldersGoWhenTheEventLoopEnds()
{
    const QString runtime = folder->filePath(QStringLiteral("runtime-of-kodrel"));
    QVERIFY(MakePrivateFolder(runtime));
    QProcess kodrel;
    QProcessEnvironment started = QProcessEnvironment::systemEnvironment();
    started.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    started.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    kodrel.setProcessEnvironment(started);
    kodrel.setProcessChannelMode(QProcess::ForwardedChannels);
    kodrel.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kKodrelWithARun)});
    QVERIFY(kodrel.waitForStarted());
    const qint64 process = kodrel.processId();
    QVERIFY(kodrel.waitForFinished(90000));
    QCOMPARE(kodrel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kodrel.exitCode(), 0);
    // The program ran from a folder in the runtime folder, which is empty now.
    const QString program = QString::fromLocal8Bit(ReadBytes(terminalLog + QStringLiteral(".args"))).section(QLatin1Char('\n'), 2, 2);
    QVERIFY2(program.startsWith(runtime + QStringLiteral("/kodrel-run-%1-").arg(process)), qPrintable(program));
    QCOMPARE(QDir(runtime).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // The terminal inherited no pipe that Kodrel made (its stopping
    // signals' one, say) beside its standard input, output and error: any
    // other pipe it writes into came from this test's own parents.
    QSet<QByteArray> ours;
    for (const QFileInfo& descriptor : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System))
        ours.insert(descriptor.symLinkTarget().section(QLatin1Char('/'), -1).toLatin1());
    const QList<QByteArray> descriptors = ReadBytes(terminalLog + QStringLiteral(".fds")).split('\n');
    QVERIFY(descriptors.size() > 3);
    for (const QByteArray& line : descriptors) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        const int arrow = int(fields.indexOf("->"));
        if (arrow < 1 || fields.value(arrow - 1).toInt() <= 2 || !fields.value(arrow + 1).startsWith("pipe:"))
            continue;
        QVERIFY2(!line.startsWith("l-wx") || ours.contains(fields.value(arrow + 1)), line.constData());
    }
}

// The real compiler on a file system too small for the program: a full
// disk, with the folder, not a missing linker (whose message the linker's
// own line "final link failed" would suggest).
void TestRun::fullDiskIsNamedAsSuch()
{
    const QString small = folder->filePath(QStringLiteral("small"));
    if (!MountTmpfs(small, QStringLiteral("size=100k,mode=0700")))
        QSKIP("cannot mount a small file system here");
    environment->Set("XDG_RUNTIME_DIR", small.toLocal8Bit());
    NewWindow();
    Memo()->setPlainText(QStringLiteral("begin\n  writeln(1);\nend.\n"));
    TBoxSeen box;
    const bool shown = RunAndWaitForBox(box);
    delete window;
    window = nullptr;
    QProcess::execute(QStringLiteral("umount"), {small});
    QVERIFY(shown);
    QVERIFY2(box.Text.contains(QStringLiteral("диск заполнен")) && box.Text.contains(small + QStringLiteral("/kodrel-run-")),
             qPrintable(box.Text));
    QVERIFY2(box.Text.contains(QStringLiteral("No space left on device")), qPrintable(box.Text));
    QVERIFY2(!box.Text.contains(QStringLiteral("binutils")), qPrintable(box.Text));
}

namespace {

// The bytes of the files under a folder.
qint64 FolderSize(const QString& path)
{
    qint64 size = 0;
    QDirIterator files(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        size += files.fileInfo().size();
    }
    return size;
}

}  // namespace

// 200 runs in a row of a program the real compiler made (its object file
// too), ending at once: the run folders stay under 2 MB all along; and runs
// whose programs keep running: at most the last few folders are kept.
void TestRun::manyRunsKeepTheirFoldersSmall()
{
    const QString made = folder->filePath(QStringLiteral("made"));
    QVERIFY(QDir().mkpath(made));
    WriteBytes(made + QStringLiteral("/prog.pas"), "uses crt;\nvar s: string;\nbegin\n  readln(s);\nend.\n");
    QProcess fpc;
    fpc.setWorkingDirectory(made);
    fpc.start(QStringLiteral("fpc"), {"-Cr", "-Co", "-Ci", "-gl", "-vq", "prog.pas"});
    QVERIFY(fpc.waitForFinished(60000) && fpc.exitCode() == 0);
    const QString copier = folder->filePath(QStringLiteral("fpc-copies"));
    WriteScript(copier, "#!/bin/sh\n/bin/cp '" + made.toLocal8Bit() + "/prog' '" + made.toLocal8Bit() + "/prog.o' .\n");
    environment->Set("KODREL_FPC", copier.toLocal8Bit());
    Memo()->setPlainText(QStringLiteral("begin\nend.\n"));
    const qint64 perRun = QFileInfo(made + QStringLiteral("/prog")).size() + QFileInfo(made + QStringLiteral("/prog.o")).size();
    WriteBytes(terminalLog + QStringLiteral(".input"), "x\n");
    QString root;
    qint64 largest = 0;
    for (int run = 0; run < 200; ++run) {
        window->statusBar()->clearMessage();
        QVERIFY2(RunAndWaitFor(QStringLiteral("Программа завершена")), qPrintable(QString::number(run) + Status()));
        if (root.isEmpty())
            root = QFileInfo(QFileInfo(QString::fromLocal8Bit(ReadBytes(terminalLog + QStringLiteral(".args")))
                                           .section(QLatin1Char('\n'), 2, 2))
                                 .absolutePath())
                       .absolutePath();
        largest = qMax(largest, FolderSize(root));
    }
    qInfo("200 runs of %lld bytes each: at most %lld bytes of run folders", perRun, largest);
    QVERIFY2(largest < 2 * 1024 * 1024, qPrintable(QString::number(largest)));
    // Programs that keep running, each waiting for a line: the oldest
    // folders go beyond the last few.
    const QString input = terminalLog + QStringLiteral(".input");
    QFile::remove(input);
    QVERIFY(mkfifo(input.toLocal8Bit().constData(), 0600) == 0);
    QFile lines(input);
    QVERIFY(lines.open(QIODevice::ReadWrite));
    for (int run = 0; run < 6; ++run) {
        window->statusBar()->clearMessage();
        QVERIFY2(RunAndWaitFor(QStringLiteral("Программа запущена")), qPrintable(Status()));
        const QStringList kept = QDir(root).entryList({QStringLiteral("run-*")}, QDir::Dirs);
        QVERIFY2(kept.size() <= TProgramRunner::kKeptRuns && kept.size() == qMin(run + 1, TProgramRunner::kKeptRuns),
                 qPrintable(kept.join(QLatin1Char(' '))));
        largest = qMax(largest, FolderSize(root));
    }
    QVERIFY2(largest < 2 * 1024 * 1024, qPrintable(QString::number(largest)));
    lines.close();  // they all end
    QTRY_VERIFY_WITH_TIMEOUT(QDir(root).entryList({QStringLiteral("run-*")}, QDir::Dirs).isEmpty(), 10000);
}

// Another user (nobody) who may write the temporary folder watches the
// terminals' command lines and, once a program's path shows there, swaps the
// folders on its way for its own with its own program, while the terminal
// waits a moment before it starts the program: before the check (its own
// runtime folder planted for Qt's fallback), between the check and the
// start. The program that runs is always Kodrel's.
void TestRun::anotherUsersSwapRunsNotItsProgram_data()
{
    QTest::addColumn<int>("mode");           // of the temporary folder
    QTest::addColumn<bool>("runtimeFallback");  // XDG_RUNTIME_DIR not the user's
    QTest::addColumn<bool>("planted");       // Qt's fallback folder made by nobody first
    QTest::newRow("0777, the temporary folder") << 0777 << false << false;
    QTest::newRow("0777, Qt's fallback runtime folder in it") << 0777 << true << false;
    QTest::newRow("0777, the fallback planted before the check") << 0777 << true << true;
    QTest::newRow("1777, the sticky bit") << 01777 << false << false;
}

void TestRun::anotherUsersSwapRunsNotItsProgram()
{
    QFETCH(int, mode);
    QFETCH(bool, runtimeFallback);
    QFETCH(bool, planted);
    if (geteuid() != 0)
        QSKIP("needs root, to be another user");
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("setpriv (Debian's util-linux) not found");
    // nobody may pass through the test's folder to the shared one.
    QVERIFY(chmod(folder->path().toLocal8Bit().constData(), 0755) == 0);
    const QString shared = folder->filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(shared));
    QVERIFY(chmod(shared.toLocal8Bit().constData(), mode_t(mode)) == 0);
    environment->Set("TMPDIR", shared.toLocal8Bit());
    environment->Set("XDG_RUNTIME_DIR", "");
    if (runtimeFallback) {
        const QString notMine = folder->filePath(QStringLiteral("nobodys-runtime"));
        QVERIFY(MakePrivateFolder(notMine));
        QVERIFY(chown(notMine.toLocal8Bit().constData(), 65534, 65534) == 0);
        environment->Set("XDG_RUNTIME_DIR", notMine.toLocal8Bit());
    }
    if (planted) {
        const QString fallback = shared + QStringLiteral("/runtime-root");
        QVERIFY(MakePrivateFolder(fallback));
        QVERIFY(chown(fallback.toLocal8Bit().constData(), 65534, 65534) == 0);
    }
    const QString marker = folder->filePath(QStringLiteral("attacker-ran"));
    const QString evil = folder->filePath(QStringLiteral("evil"));
    WriteScript(evil, "#!/bin/sh\necho attacker > '" + marker.toLocal8Bit() + "'\n");
    QVERIFY(chmod(evil.toLocal8Bit().constData(), 0755) == 0);
    const QString attacker = folder->filePath(QStringLiteral("attacker"));
    const QString log = folder->filePath(QStringLiteral("attacker.log"));
    WriteScript(attacker,
                "#!/bin/sh\n"
                "shared=\"$1\"; evil=\"$2\"\n"
                "end=$(( $(date +%s) + 20 ))\n"
                "while [ $(date +%s) -lt $end ]; do\n"
                "  for c in /proc/[0-9]*/cmdline; do\n"
                "    p=$(tr '\\0' '\\n' < $c 2>/dev/null | grep '/run-[0-9]*/prog$' | head -n 1)\n"
                "    [ -n \"$p\" ] || continue\n"
                "    d=$(dirname \"$p\"); top=$(dirname \"$d\")\n"
                "    for victim in \"$top\" \"$(dirname \"$top\")\"; do\n"
                "      if mv \"$victim\" \"$victim.gone\" 2>/dev/null; then\n"
                "        mkdir -p \"$d\" && cp \"$evil\" \"$p\" && echo \"swapped $victim\"; exit 0\n"
                "      fi\n"
                "    done\n"
                "    echo \"could not swap $top\"; exit 0\n"
                "  done\n"
                "done\n");
    QVERIFY(chmod(attacker.toLocal8Bit().constData(), 0755) == 0);
    QProcess other;
    other.setStandardOutputFile(log);
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(QStringLiteral("setpriv"), {"--reuid=65534", "--regid=65534", "--clear-groups", "--", "/bin/sh",
                                            attacker, shared, evil});
    QVERIFY(other.waitForStarted());
    // The terminal waits before it starts the program: the attacker's time.
    const QString slow = folder->filePath(QStringLiteral("slow-terminal"));
    WriteScript(slow, "#!/bin/sh\nlog=\"$KODREL_TEST_TERMINAL_LOG\"\nprintf '%s\\n' \"$@\" > \"$log.args\"\n"
                      "shift\nsleep 1.5\n\"$@\" < \"$log.input\" > \"$log.output\" 2>&1\n");
    environment->Set("TERMINAL", slow.toLocal8Bit());
    NewWindow();
    Memo()->setPlainText(QStringLiteral("begin\n  writeln('ours');\nend.\n"));
    TBoxSeen box;
    ExpectMessageBox(box);
    const bool ran = RunAndWaitFor(QStringLiteral("Программа завершена"));
    TMessageBox::ClearAnswers();
    QVERIFY(other.state() == QProcess::NotRunning || other.waitForFinished(30000));
    const QString program = QString::fromLocal8Bit(ReadBytes(terminalLog + QStringLiteral(".args"))).section(QLatin1Char('\n'), 2, 2);
    QVERIFY2(ran, qPrintable(Status() + box.Text));
    QVERIFY2(!QFile::exists(marker), qPrintable(QString::fromLocal8Bit(ReadBytes(log)) + program));
    QVERIFY2(ReadBytes(terminalLog + QStringLiteral(".output")).contains("ours"), qPrintable(program));
    // Where others may write without the sticky bit, nothing of the run.
    if (!(mode & 01000))
        QVERIFY2(!program.startsWith(shared), qPrintable(program));
    delete window;
    window = nullptr;
    QDir(shared).removeRecursively();
}

int main(int argc, char** argv)
{
    if (argc == 2 && qstrcmp(argv[1], kKodrelWithARun) == 0)
        return RunKodrelWithARun(argv[0]);
    TestRun test;
    return RunGuiTests(argc, argv, &test);
}

#include "RunTest.moc"
