// Код → "Запустить" on Windows, whole, under Wine on a display: the window
// generates a program, F9 compiles it with the Free Pascal shipped beside the
// application (found without KODREL_FPC or PATH) and starts it in a console
// of its own through kodrel-run.exe. The test reads that console and types
// into it as a learner would, and reads the window's error list and status
// bar. Run by windows_run_test.sh, which gives it a Wine prefix of its own
// under Xvfb.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>

#include "Dialogs.h"
#include "GuiTestSupport.h"
#include "Unit1.h"
#include "WindowsConsole.h"

using namespace kodrel::test;

namespace {

// The console of kodrel-run.exe, as the learner sees it and types into it.
class TConsole {
public:
    ~TConsole() { Detach(); }

    // Attached to the console of the running kodrel-run.exe.
    bool Attach()
    {
        if (attached_)
            return true;
        const DWORD process = ProcessNamed(L"kodrel-run.exe");
        FreeConsole();
        if (!process || !AttachConsole(process))
            return false;
        screen_ = ConsoleScreen();
        keyboard_ = ConsoleKeyboard();
        attached_ = screen_ != INVALID_HANDLE_VALUE && keyboard_ != INVALID_HANDLE_VALUE;
        if (!attached_)
            Detach();
        return attached_;
    }

    void Detach()
    {
        if (screen_ != INVALID_HANDLE_VALUE)
            CloseHandle(screen_);
        if (keyboard_ != INVALID_HANDLE_VALUE)
            CloseHandle(keyboard_);
        screen_ = keyboard_ = INVALID_HANDLE_VALUE;
        if (attached_)
            FreeConsole();
        attached_ = false;
    }

    // The console's lines up to the cursor, without their trailing blanks.
    QString Text() const { return attached_ ? QString::fromStdWString(ScreenText(screen_)) : QString(); }

    // Keys as typed; a line end is Enter.
    void Type(const QString& keys)
    {
        for (QChar key : keys)
            TypeKey(keyboard_, wchar_t(key.unicode()));
    }

private:
    bool attached_ = false;
    HANDLE screen_ = INVALID_HANDLE_VALUE;
    HANDLE keyboard_ = INVALID_HANDLE_VALUE;
};

constexpr int kStart = 60000;  // the first compile in a fresh Wine prefix is slow
constexpr int kConsole = 30000;

}  // namespace

class TestWindowsRun : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void generatedProgramRunsInAConsoleOfItsOwn();
    void programsStandardHandlesAreTheConsole();
    void missingSemicolonIsListedInRussianAtItsLine();
    void anotherFreePascalIsReadInItsConsolesCodePage();
    void runtimeErrorsAreExplained_data();
    void runtimeErrorsAreExplained();

private:
    template <typename T>
    T* Find(const char* name) const
    {
        return FindControl<T>(window, name);
    }
    QPlainTextEdit* Memo() const { return Find<QPlainTextEdit>("Memo1"); }
    QString Status() const { return window->statusBar()->currentMessage(); }
    // Whether the status bar has said so since the test began (a message
    // may be cleared again by the pointer over a control with a tip).
    bool Said(const QString& sentence) const { return said.contains(sentence); }
    void Press(Qt::Key key);
    bool StatusComes(const QString& start);
    bool ConsoleShows(const QString& text);
    bool ConsoleGone() const;
    QStringList RunReports() const;

    TForm1* window = nullptr;
    TBoxSeen box;
    QStringList said;
    TConsole console;
};

void TestWindowsRun::init()
{
    // Nothing but the shipped compiler to find.
    qunsetenv("KODREL_FPC");
    QVERIFY2(ProcessNamed(L"kodrel-run.exe") == 0, "a console of an earlier test is still open");
    window = new TForm1;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // None of these runs ends in a box; one that comes anyway is answered,
    // and its text ends the test.
    box = TBoxSeen();
    ExpectMessageBox(box);
    said.clear();
    connect(window->statusBar(), &QStatusBar::messageChanged, this, [this](const QString& message) { said << message; });
}

void TestWindowsRun::cleanup()
{
    // A console that a failed test left open is closed with its programs.
    console.Detach();
    for (const wchar_t* name : {L"prog.exe", L"kodrel-run.exe"})
        if (const DWORD id = ProcessNamed(name))
            if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, id)) {
                TerminateProcess(process, 1);
                CloseHandle(process);
            }
    QTRY_VERIFY_WITH_TIMEOUT(ConsoleGone(), kConsole);
    TMessageBox::ClearAnswers();
    delete window;
    window = nullptr;
}

void TestWindowsRun::Press(Qt::Key key)
{
    QApplication::setActiveWindow(window);
    window->activateWindow();
    QTest::keyClick(window, key);
}

// The status bar has come to a text beginning so, or a box has come instead.
bool TestWindowsRun::StatusComes(const QString& start)
{
    QElapsedTimer waited;
    waited.start();
    while (!box.Shown && !Status().startsWith(start) && waited.elapsed() < kStart)
        QTest::qWait(20);
    if (box.Shown)
        qWarning("a box instead: %s", qPrintable(box.Text));
    return Status().startsWith(start);
}

bool TestWindowsRun::ConsoleShows(const QString& text)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kConsole && !box.Shown) {
        if (console.Attach() && console.Text().contains(text))
            return true;
        QTest::qWait(50);
    }
    if (box.Shown)
        qWarning("a box instead: %s", qPrintable(box.Text));
    else
        qWarning("the console shows:\n%s", qPrintable(console.Text()));
    return false;
}

// The reports of this process's runs so far, in its run folders in the
// temporary folder.
QStringList TestWindowsRun::RunReports() const
{
    QStringList reports;
    const QDir temp(QDir::tempPath());
    const QString mine = QStringLiteral("kodrel-run-%1-*").arg(QCoreApplication::applicationPid());
    for (const QString& root : temp.entryList({mine}, QDir::Dirs))
        for (const QString& run : QDir(temp.filePath(root)).entryList({QStringLiteral("run-*")}, QDir::Dirs)) {
            const QString report = temp.filePath(root + QLatin1Char('/') + run + QStringLiteral("/report"));
            if (QFile::exists(report))
                reports << report;
        }
    return reports;
}

bool TestWindowsRun::ConsoleGone() const
{
    return ProcessNamed(L"kodrel-run.exe") == 0;
}

void TestWindowsRun::generatedProgramRunsInAConsoleOfItsOwn()
{
    QTest::keyClicks(Find<QLineEdit>("Edit1"), QStringLiteral("3"));
    for (const char* choice : {"RadioButton5", "RadioButton3", "CheckBox1", "CheckBox7"})
        Find<QAbstractButton>(choice)->click();
    Find<QPushButton>("Button1")->click();
    QVERIFY(Memo()->toPlainText().startsWith(QStringLiteral("uses crt;")));

    const QStringList earlier = RunReports();  // left by another process of the same number
    Press(Qt::Key_F9);
    QVERIFY2(StatusComes(QStringLiteral("Программа запущена в окне терминала")), qPrintable(Status()));
    QVERIFY(ConsoleShows(QStringLiteral("a[1]=")));
    console.Type(QStringLiteral("4\n9\n2\n"));
    // The program's own closing readkey, then kodrel-run's word. Its report
    // is open in another process (as when the window reads it) just as the
    // program ends, which on Windows keeps it from being replaced for as
    // long: the end still comes through.
    QVERIFY(ConsoleShows(QStringLiteral("symma vseh elementov - 15")));
    QStringList reports = RunReports();
    for (const QString& report : earlier)
        reports.removeAll(report);
    QCOMPARE(reports.size(), 1);
    QFile report(reports.front());
    QVERIFY(report.open(QIODevice::ReadOnly));
    console.Type(QStringLiteral("x"));
    QTest::qWait(300);
    report.close();
    QVERIFY(ConsoleShows(QStringLiteral("Программа завершена. Нажмите любую клавишу, чтобы закрыть окно.")));
    const QString shown = console.Text();
    QVERIFY2(shown.contains(QStringLiteral("ishodnii massiv:\n  4  9  2")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("maximalnoe chislo -  9, ego nomer -  2")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("symma vseh elementov - 15")), qPrintable(shown));
    QTRY_VERIFY_WITH_TIMEOUT(Said(QStringLiteral("Программа завершена")), kConsole);
    // The key closes the console.
    console.Type(QStringLiteral("x"));
    console.Detach();
    QTRY_VERIFY_WITH_TIMEOUT(ConsoleGone(), kConsole);
}

// Whatever Kodrel's own standard handles are (here the test's, redirected
// by its script), the program's input and output are its console. (Its error
// output is kodrel-run's, which shows it after its own word.)
void TestWindowsRun::programsStandardHandlesAreTheConsole()
{
    Memo()->setPlainText(QStringLiteral(
        "uses windows;\n"
        "procedure Tell(name: string; handle: DWORD);\n"
        "var mode: DWORD;\n"
        "begin\n"
        "  if GetConsoleMode(GetStdHandle(handle), @mode) then writeln(name, ': console')\n"
        "  else writeln(name, ': not a console');\n"
        "end;\n"
        "begin\n"
        "  Tell('input', STD_INPUT_HANDLE);\n"
        "  Tell('output', STD_OUTPUT_HANDLE);\n"

        "end.\n"));
    Press(Qt::Key_F9);
    QVERIFY(ConsoleShows(QStringLiteral("Нажмите любую клавишу")));
    const QString shown = console.Text();
    for (const char* handle : {"input: console", "output: console"})
        QVERIFY2(shown.contains(QString::fromLatin1(handle)), qPrintable(shown));
    QTRY_VERIFY_WITH_TIMEOUT(Said(QStringLiteral("Программа завершена")), kConsole);
}

void TestWindowsRun::missingSemicolonIsListedInRussianAtItsLine()
{
    Memo()->setPlainText(QStringLiteral("var a: integer;\nbegin\n  a := 1\n  writeln(a);\nend.\n"));
    Press(Qt::Key_F9);
    QVERIFY2(StatusComes(QStringLiteral("Ошибок компиляции: ")), qPrintable(Status()));
    QCOMPARE(Status(), QStringLiteral("Ошибок компиляции: 1"));
    auto* list = window->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    QVERIFY(list && list->count() >= 1);
    const QString message = list->item(0)->text();
    QCOMPARE(message, QStringLiteral("prog.pas(4,3) Фатально: Синтаксическая ошибка, ожидается \";\", но обнаружено "
                                     "\"identifier WRITELN\""));
    QCOMPARE(Memo()->textCursor().blockNumber() + 1, 4);
    QVERIFY(window->findChild<QDialog*>(QStringLiteral("TForm4"))->isVisible());
    QVERIFY(ConsoleGone());
}

// A Free Pascal without the shipped one's UTF-8 writes its messages in the
// code page of its console, into the pipe too. A stand-in compiled by the
// shipped compiler does as its run-time library does: from Kodrel without a
// console it has the hidden one Windows gives it, in the OEM code page; from
// a Kodrel with a console, that console, here in another code page.
void TestWindowsRun::anotherFreePascalIsReadInItsConsolesCodePage()
{
    QTemporaryDir folder;
    QFile source(folder.filePath(QStringLiteral("fpc.pas")));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write("{$codepage utf8}\n"
                 "var line: utf8string;\n"
                 "begin\n"
                 "  line := 'prog.pas(3,5) Error: Gr\xc3\xb6\xc3\x9f\x65 \xc3\xa0 revoir';\n"
                 "  writeln(line);\n"
                 "  halt(1);\n"
                 "end.\n");
    source.close();
    const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/fpc/bin/x86_64-win64/ppcx64.exe");
    QProcess build;
    build.setWorkingDirectory(folder.path());
    build.start(shipped, {QStringLiteral("fpc.pas")});
    QVERIFY(build.waitForFinished(60000));
    QVERIFY2(QFile::exists(folder.filePath(QStringLiteral("fpc.exe"))), build.readAll().constData());
    qputenv("KODREL_FPC", QDir::toNativeSeparators(folder.filePath(QStringLiteral("fpc.exe"))).toLocal8Bit());
    const QString expected = QStringLiteral("prog.pas(3,5) Error: Größe à revoir");
    const auto list = [this] { return window->findChild<QListWidget*>(QStringLiteral("ListBox1")); };

    Memo()->setPlainText(QStringLiteral("begin\nend.\n"));
    Press(Qt::Key_F9);
    QVERIFY2(StatusComes(QStringLiteral("Ошибок компиляции: 1")), qPrintable(Status()));
    QCOMPARE(list()->item(0)->text(), expected);

    // Kodrel with a console of its own, in a code page other than the OEM one.
    FreeConsole();
    QVERIFY(AllocConsole());
    const UINT other = GetOEMCP() == 1252 ? 850 : 1252;
    QVERIFY(SetConsoleOutputCP(other));
    window->statusBar()->clearMessage();
    Memo()->setPlainText(QStringLiteral("begin\n  writeln;\nend.\n"));
    Press(Qt::Key_F9);
    const bool listed = StatusComes(QStringLiteral("Ошибок компиляции: 1"));
    const QString shown = list()->count() > 0 ? list()->item(0)->text() : QString();
    FreeConsole();
    QVERIFY2(listed, qPrintable(Status()));
    QCOMPARE(shown, expected);
}

// Free Pascal for 64-bit Windows reports a division by zero (a processor's
// exception) on the program's output, the console, where kodrel-run reads it
// back; a range check error goes to the error output: either way the status
// bar names the error and its line.
void TestWindowsRun::runtimeErrorsAreExplained_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("explained");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("division by zero")
        << QStringLiteral("var a, b: integer;\nbegin\n  b := 0;\n  a := 10 div b;\n  writeln(a);\nend.\n")
        << QStringLiteral("Ошибка выполнения 200: деление на ноль.")
        << QStringLiteral("Программа завершилась с ошибкой выполнения 200: деление на ноль (строка 4)");
    QTest::newRow("index past the end")
        << QStringLiteral("var a: array[1..3] of integer; i: integer;\nbegin\n  i := 4;\n  a[i] := 1;\n  writeln(a[1]);\nend.\n")
        << QStringLiteral("Ошибка выполнения 201: индекс вне границ массива a (от 1 до 3).")
        << QStringLiteral("Программа завершилась с ошибкой выполнения 201: индекс вне границ массива a (от 1 до 3) (строка 4)");
}

void TestWindowsRun::runtimeErrorsAreExplained()
{
    QFETCH(QString, program);
    QFETCH(QString, explained);
    QFETCH(QString, sentence);
    Memo()->setPlainText(program);
    Press(Qt::Key_F9);
    QVERIFY(ConsoleShows(QStringLiteral("Нажмите любую клавишу")));
    const QString shown = console.Text();
    QVERIFY2(shown.contains(explained), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("line 4 of prog.pas")), qPrintable(shown));
    QTRY_VERIFY2_WITH_TIMEOUT(Said(sentence), qPrintable(said.join(QLatin1Char('\n'))), kConsole);
}

int main(int argc, char** argv)
{
    TestWindowsRun test;
    return RunGuiTests(argc, argv, &test);
}

#include "windows_run_test.moc"
