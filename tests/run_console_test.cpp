// kodrel-run as a real process, on a stand-in for the learner's program (the
// helper, whose mode a file beside it names) and on a Free Pascal program:
// what the terminal shows, kodrel-run's exit status and the report it leaves
// for the window, through pipes and on a pseudo-terminal.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "Process.h"
#include "RunReport.h"
#include "StopRequest.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace kodrel::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kPressAKey = "Нажмите любую клавишу, чтобы закрыть окно.";
const std::string kUsage = "usage: kodrel-run [--window-stays] PROGRAM\n";

#ifdef _WIN32
const char* const kProgramName = "prog.exe";
#else
const char* const kProgramName = "prog";
#endif

// Waits until `done` holds, up to 20 s; true when it did.
bool WaitFor(const std::function<bool()>& done)
{
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The report without its process numbers, which are checked apart.
std::string WithoutNumbers(const std::string& report)
{
    std::string kept, line;
    std::istringstream lines(report);
    while (std::getline(lines, line))
        if (line.rfind("process ", 0) != 0 && line.rfind("console ", 0) != 0)
            kept += line + "\n";
    return kept;
}

// What kodrel-run says, line by line; its last line.
std::string LastLine(const std::string& said)
{
    std::string text = said;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const std::size_t line = text.find_last_of('\n');
    return line == std::string::npos ? text : text.substr(line + 1);
}

bool Alive(long long process)
{
    // 0 is a number the helper has not written yet (and kill(0, 0) would
    // ask this test's own process group).
    if (process <= 0) {
        ADD_FAILURE() << "no process number " << process;
        return false;
    }
#ifdef _WIN32
    HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(process));
    if (!handle)
        return false;
    DWORD code = 0;
    const bool alive = GetExitCodeProcess(handle, &code) && code == STILL_ACTIVE;
    CloseHandle(handle);
    return alive;
#else
    // A process that has ended but is not waited for yet is not alive.
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t paren = text.rfind(')');
    if (paren != std::string::npos && paren + 2 < text.size())
        return text[paren + 2] != 'Z' && text[paren + 2] != 'X';
    return kill(static_cast<pid_t>(process), 0) == 0;
#endif
}

void Kill(long long process)
{
    if (process <= 0)
        return;
#ifdef _WIN32
    HANDLE handle = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(process));
    if (handle) {
        TerminateProcess(handle, 1);
        CloseHandle(handle);
    }
#else
    kill(static_cast<pid_t>(process), SIGKILL);
#endif
}

// A folder with the helper as the learner's program, doing `mode`.
struct TProgram {
    TTempDir Folder;
    fs::path Path;

    explicit TProgram(const std::string& mode)
    {
        Path = Folder / kProgramName;
        fs::copy_file(KODREL_RUN_HELPER, Path);
        WriteFile(Folder / "mode", mode + "\n");
    }

    // What the test left running of the helper's is ended with it.
    ~TProgram()
    {
        for (const char* name : {"self", "child"})
            if (const long long process = Number(name); process > 0 && Ours(process))
                Kill(process);
    }

    std::string Report() const { return ReadFile(Folder / "report"); }
    run::TReport Parsed() const { return run::ParseReport(Report()); }
    // The process number the helper wrote into a file of the folder, 0 before.
    long long Number(const std::string& name) const { return std::atoll(ReadFile(Folder / name).c_str()); }
    // The helper's own process number, once it has written it: kodrel-run
    // reports the start before the helper runs its first line.
    long long Self() const
    {
        WaitFor([&] { return Number("self") > 0; });
        return Number("self");
    }

private:
    // Whether the process runs the helper from this folder (a number taken
    // since by another process is left alone).
    bool Ours(long long process) const
    {
#ifdef _WIN32
        (void)process;
        return false;  // the helpers' job ends with kodrel-run
#else
        std::error_code ec;
        const fs::path running = fs::read_symlink("/proc/" + std::to_string(process) + "/exe", ec);
        return !ec && running.string().rfind(Folder.Path().string() + "/", 0) == 0;
#endif
    }
};

// ---------------------------------------------------------------------------
// How a program ends, through pipes (here and under Wine): kodrel-run's exit
// status, what it says on its error output, and the report.

struct TEndCase {
    const char* Name;
    const char* Mode;
    const char* Source;  // prog.pas beside the program, or none
    const char* Report;  // without the process numbers
    std::vector<std::string> Said;  // in this order, on kodrel-run's error output
    const char* Last;
};

void PrintTo(const TEndCase& c, std::ostream* out)
{
    *out << c.Name;
}

class Ends : public testing::TestWithParam<TEndCase> {};

TEST_P(Ends, AreToldInTheTerminalAndInTheReport)
{
    const TEndCase& c = GetParam();
    TProgram program(c.Mode);
    if (c.Source)
        WriteFile(program.Folder / "prog.pas", c.Source);
    const TProcessResult result = RunProcess({KODREL_RUN, program.Path.string()}, "k");
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(WithoutNumbers(program.Report()), c.Report);
    std::size_t at = 0;
    for (const std::string& said : c.Said) {
        const std::size_t found = result.Err.find(said, at);
        ASSERT_NE(found, std::string::npos) << "«" << said << "» in order in:\n" << result.Err;
        at = found + said.size();
    }
    EXPECT_EQ(LastLine(result.Err), c.Last) << result.Err;
    if (std::string(c.Mode).rfind("exit ", 0) == 0) {
        EXPECT_EQ(result.Out, "out\n");
    }
    // The report names the program's process and kodrel-run's.
    const run::TReport report = program.Parsed();
    EXPECT_EQ(report.Process, program.Number("self"));
    EXPECT_GT(report.Console, 0);
    EXPECT_NE(report.Console, report.Process);
}

const char* const kProduct =
    "var pr, i: integer;\r\n"
    "  a: array[1..10] of integer;\r\n"
    "begin\r\n"
    "  pr:=1;\r\n"
    "  for i:=1 to 10 do pr:=pr*a[i];\r\n"
    "end.\r\n";

const char* const kIndex =
    "var i: integer;\r\n"
    "  a: array[1..10] of integer;\r\n"
    "begin\r\n"
    "  for i:=1 to 11 do a[i] := 0;\r\n"
    "end.\r\n";

const char* const kInput =
    "var k: integer;\r\n"
    "begin\r\n"
    "  readln(k);\r\n"
    "end.\r\n";

const TEndCase kEnds[] = {
        TEndCase{"Normal", "exit 0", nullptr, "started\nend exit 0\n", {},
                 "Программа завершена. Нажмите любую клавишу, чтобы закрыть окно."},
        TEndCase{"ExitCode", "exit 3", nullptr, "started\nend exit 3\n", {"Программа завершилась с кодом 3."},
                 "Нажмите любую клавишу, чтобы закрыть окно."},
        // A code that is a runtime error's number, without Free Pascal's
        // report of it (halt(200), or "Runtime error 2000"), is an exit code.
        TEndCase{"HaltWithAnErrorsNumber", "halt 200", nullptr, "started\nend exit 200\n",
                 {"Программа завершилась с кодом 200."}, "Нажмите любую клавишу, чтобы закрыть окно."},
        // The program's own error output, in its Windows-1251.
        TEndCase{"ErrorOutputInRussian", "error-text", nullptr, "started\nend exit 1\n",
                 {"Программа завершилась с кодом 1.", "Ошибка в данных"}, "Нажмите любую клавишу, чтобы закрыть окно."},
        TEndCase{"ExitCodeOne", "exit 1", nullptr, "started\nend exit 1\n", {"Программа завершилась с кодом 1."},
                 "Нажмите любую клавишу, чтобы закрыть окно."},
        TEndCase{"CodeNoRuntimeErrorHas", "exit 151", nullptr, "started\nend exit 151\n",
                 {"Программа завершилась с кодом 151."}, "Нажмите любую клавишу, чтобы закрыть окно."},
        TEndCase{"FileNotFound", "runtime-error 2 7", nullptr, "started\nend runtime-error 2\nline 7\n",
                 {"Ошибка выполнения 2: файл не найден.", "Runtime error 2", "line 7 of prog.pas"},
                 "Нажмите любую клавишу, чтобы закрыть окно."},
        TEndCase{"NotANumber", "runtime-error 106 3", nullptr, "started\nend runtime-error 106\nline 3\n",
                 {"Ошибка выполнения 106: введено не число нужного типа.", "line 3 of prog.pas"},
                 "Нажмите любую клавишу, чтобы закрыть окно."},
        TEndCase{"WriteProtected", "runtime-error 150 9", nullptr, "started\nend runtime-error 150\nline 9\n",
                 {"Ошибка выполнения 150: диск защищён от записи."}, "Нажмите любую клавишу, чтобы закрыть окно."},
        TEndCase{"DivisionByZero", "runtime-error 200 4", nullptr, "started\nend runtime-error 200\nline 4\n",
                 {"Ошибка выполнения 200: деление на ноль.", "line 4 of prog.pas"},
                 "Нажмите любую клавишу, чтобы закрыть окно."},
        TEndCase{"RangeWithoutSource", "runtime-error 201 5", nullptr, "started\nend runtime-error 201\nline 5\n",
                 {"Ошибка выполнения 201: индекс или значение вне допустимого диапазона."},
                 "Нажмите любую клавишу, чтобы закрыть окно."},
        TEndCase{"RangeValue", "runtime-error 201 5", kProduct,
                 "started\nend runtime-error 201\nline 5\ncause value pr integer -32768 32767\n",
                 {"Ошибка выполнения 201: значение не помещается в тип переменной pr (integer: от −32768 до 32767); "
                  "возьмите тип real или массив поменьше."},
                 "Нажмите любую клавишу, чтобы закрыть окно."},
        TEndCase{"RangeIndex", "runtime-error 201 4", kIndex,
                 "started\nend runtime-error 201\nline 4\ncause index a - 1 10\n",
                 {"Ошибка выполнения 201: индекс вне границ массива a (от 1 до 10)."},
                 "Нажмите любую клавишу, чтобы закрыть окно."},
        TEndCase{"RangeInput", "runtime-error 201 3", kInput,
                 "started\nend runtime-error 201\nline 3\ncause input k integer -32768 32767\n",
                 {"Ошибка выполнения 201: введённое число не помещается в тип переменной k (integer: от −32768 до "
                  "32767)."},
                 "Нажмите любую клавишу, чтобы закрыть окно."},
        TEndCase{"StackOverflow", "runtime-error 202 12", nullptr, "started\nend runtime-error 202\nline 12\n",
                 {"Ошибка выполнения 202: переполнение стека (слишком глубокая рекурсия)."},
                 "Нажмите любую клавишу, чтобы закрыть окно."},
        TEndCase{"Overflow", "runtime-error 215 6", nullptr, "started\nend runtime-error 215\nline 6\n",
                 {"Ошибка выполнения 215: арифметическое переполнение: результат не помещается в тип; возьмите тип "
                  "real или массив поменьше."},
                 "Нажмите любую клавишу, чтобы закрыть окно."},
        TEndCase{"AccessViolation", "runtime-error 216 8", nullptr, "started\nend runtime-error 216\nline 8\n",
                 {"Ошибка выполнения 216: обращение к недоступной памяти."}, "Нажмите любую клавишу, чтобы закрыть окно."},
        TEndCase{"Assertion", "runtime-error 227 2", nullptr, "started\nend runtime-error 227\nline 2\n",
                 {"Ошибка выполнения 227: ошибка утверждения (assert)."}, "Нажмите любую клавишу, чтобы закрыть окно."},
#ifdef _WIN32
        TEndCase{"Exception", "exception C0000094", nullptr, "started\nend exception 3221225620\n",
                 {"Программа завершилась с исключением 0xC0000094: целочисленное деление на ноль."},
                 "Нажмите любую клавишу, чтобы закрыть окно."},
#else
        TEndCase{"Segfault", "signal 11", nullptr, "started\nend signal 11\n",
                 {"Программа остановлена сигналом 11 (SIGSEGV): обращение к недоступной памяти."},
                 "Нажмите любую клавишу, чтобы закрыть окно."},
        TEndCase{"Interrupted", "signal 2", nullptr, "started\nend signal 2\n",
                 {"Программа остановлена сигналом 2 (SIGINT): прервана нажатием Ctrl+C."},
                 "Нажмите любую клавишу, чтобы закрыть окно."}
#endif
};

INSTANTIATE_TEST_SUITE_P(Programs, Ends, testing::ValuesIn(kEnds),
                         [](const testing::TestParamInfo<TEndCase>& row) { return row.param.Name; });

// The source is the file the report names, beside the program; a report
// naming another folder's is not read, and the program's own name is taken.
TEST(ErrorOutput, TheSourceIsTheOneTheReportNames)
{
    struct TRow {
        const char* Mode;
        const char* File;  // the product's source is written under this name
        const char* Cause;
    };
    for (const TRow& row : {TRow{"runtime-error 201 5 lesson.pas", "lesson.pas", "cause value pr integer -32768 32767\n"},
                            TRow{"runtime-error 201 5 lesson.pas", "prog.pas", ""},
                            TRow{"runtime-error 201 5 ../lesson.pas", "prog.pas", "cause value pr integer -32768 32767\n"}}) {
        TProgram program(row.Mode);
        WriteFile(program.Folder / row.File, kProduct);
        RunProcess({KODREL_RUN, program.Path.string()}, "k");
        EXPECT_EQ(WithoutNumbers(program.Report()), std::string("started\nend runtime-error 201\nline 5\n") + row.Cause)
            << row.Mode << " " << row.File;
    }
}

// Free Pascal's report is the end of a long error output: the last 16384
// bytes are kept, so the line is still there.
TEST(ErrorOutput, ItsEndIsKept)
{
    TProgram program("error-output 20000");
    const TProcessResult result = RunProcess({KODREL_RUN, program.Path.string()}, "k");
    EXPECT_EQ(result.Err.find("HEAD"), std::string::npos);
    const std::size_t tail = result.Err.find("\nTAIL");
    ASSERT_NE(tail, std::string::npos) << result.Err.size();
    const std::size_t first = result.Err.find('x');
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(tail - first, 16384u - std::string("\nTAIL\n").size());
}

// A source that is a FIFO is not waited on; the explanation is the general one.
#ifndef _WIN32
TEST(ErrorOutput, ASourceThatIsNoFileIsPassedOver)
{
    TProgram program("runtime-error 201 5");
    ASSERT_EQ(mkfifo((program.Folder / "prog.pas").c_str(), 0600), 0);
    const TProcessResult result = RunProcess({KODREL_RUN, program.Path.string()}, "k");
    EXPECT_NE(result.Err.find("Ошибка выполнения 201: индекс или значение вне допустимого диапазона."),
              std::string::npos)
        << result.Err;
    EXPECT_EQ(WithoutNumbers(program.Report()), "started\nend runtime-error 201\nline 5\n");
}
#endif

// ---------------------------------------------------------------------------
// A program that cannot start, and arguments kodrel-run does not take.

TEST(Start, AMissingProgramIsReported)
{
    TTempDir folder;
    const fs::path missing = folder / kProgramName;
    const TProcessResult result = RunProcess({KODREL_RUN, missing.string()}, "k");
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_NE(result.Err.find("Не удалось запустить программу " + missing.string()), std::string::npos)
        << result.Err;
    EXPECT_EQ(LastLine(result.Err), kPressAKey);
    EXPECT_EQ(ReadFile(folder / "report"), "end start-failed 2\n");
}

#ifndef _WIN32
TEST(Start, AProgramThatMayNotRunIsReported)
{
    TTempDir folder;
    const fs::path program = folder / kProgramName;
    WriteFile(program, "not a program\n");
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write);
    const TProcessResult result = RunProcess({KODREL_RUN, program.string()}, "k");
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_NE(result.Err.find("Не удалось запустить программу " + program.string() + ": Permission denied."),
              std::string::npos)
        << result.Err;
    EXPECT_EQ(ReadFile(folder / "report"), "end start-failed 13\n");
}
#endif

TEST(Start, WrongArgumentsGetTheUsage)
{
    TProgram program("exit 0");
    const std::string path = program.Path.string();
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {""},
        {"--window-stays"},
        {path, path},
        {path, "--window-stays"},
        {"--window-stays", path, path},
        {"--window-stay", path},
        {"--", path},
        {"--" + path},
    };
    for (const std::vector<std::string>& args : wrong) {
        std::vector<std::string> argv{KODREL_RUN};
        argv.insert(argv.end(), args.begin(), args.end());
        const TProcessResult result = RunProcess(argv, "k");
        std::string shown;
        for (const std::string& arg : args)
            shown += " [" + arg + "]";
        EXPECT_EQ(result.ExitStatus, 2) << shown;
        EXPECT_EQ(result.Err, kUsage) << shown;
        EXPECT_FALSE(fs::exists(program.Folder / "report")) << shown;
    }
}

// The terminal keeps its window: the last line says so, and no key is waited
// for (the input, if any, is not read).
TEST(Start, AWindowThatStaysIsSaidToBeClosable)
{
    struct TRow {
        const char* Mode;
        const char* Last;
    };
    for (const TRow& row : {TRow{"exit 0", "Программа завершена. Окно можно закрыть."},
                            TRow{"runtime-error 200 4", "Окно можно закрыть."}}) {
        TProgram program(row.Mode);
        const TProcessResult result = RunProcess({KODREL_RUN, "--window-stays", program.Path.string()}, "k");
        EXPECT_EQ(result.ExitStatus, 0);
        EXPECT_EQ(LastLine(result.Err), row.Last) << result.Err;
        EXPECT_EQ(result.Err.find(kPressAKey), std::string::npos);
    }
    TTempDir folder;
    const TProcessResult missing = RunProcess({KODREL_RUN, "--window-stays", (folder / kProgramName).string()}, "");
    EXPECT_EQ(missing.ExitStatus, 1);
    EXPECT_EQ(LastLine(missing.Err), "Окно можно закрыть.");
}

// ---------------------------------------------------------------------------
// The end is told when the program ends, whatever it left running; the
// window's stop ends the program with what it started.

// kodrel-run runs while `during` does what it does, on a thread of its own.
TProcessResult RunWhile(const std::vector<std::string>& argv, const std::string& input,
                        const std::function<void()>& during)
{
    std::thread side(during);
    TProcessResult result = RunProcess(argv, input);
    side.join();
    return result;
}

TEST(End, IsToldWhileAChildLeftBehindStillRuns)
{
    TProgram program("background");
    const auto start = Clock::now();
    double told = -1;
    long long child = 0;
    bool childRan = false;
    const TProcessResult result = RunWhile({KODREL_RUN, program.Path.string()}, "k", [&] {
        WaitFor([&] { return program.Parsed().End != run::TEnd::None; });
        told = std::chrono::duration<double>(Clock::now() - start).count();
        child = program.Number("child");
        childRan = child > 0 && Alive(child);
    });
    Kill(child);
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(WithoutNumbers(program.Report()), "started\nend exit 0\n");
    // The child keeps the error output open for 20 s; the end came before.
    // (On Windows kodrel-run's end, at once after the report, ends the
    // program's job, the child with it.)
#ifndef _WIN32
    EXPECT_TRUE(childRan) << child;
#else
    (void)childRan;
#endif
    EXPECT_GE(told, 0);
    EXPECT_LT(told, 10) << "the end is told within a second of it, not when the child ends";
}

TEST(End, TheStopEndsTheProgramAndWhatItStarted)
{
    TProgram program("child-forever");
    long long child = 0;
    bool asked = false;
    const TProcessResult result = RunWhile({KODREL_RUN, program.Path.string()}, "k", [&] {
        WaitFor([&] { return program.Number("child") > 0 && program.Parsed().Console > 0; });
        child = program.Number("child");
        asked = run::RequestStop(program.Parsed().Console);
    });
    EXPECT_TRUE(asked);
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(WithoutNumbers(program.Report()), "started\nend stopped 0\n");
    EXPECT_EQ(LastLine(result.Err), "Программа остановлена. Нажмите любую клавишу, чтобы закрыть окно.");
    EXPECT_TRUE(WaitFor([&] { return !Alive(child); })) << child;
    EXPECT_EQ(run::EndSentence(program.Parsed()), "Программа остановлена");
    // Once kodrel-run has gone, there is nobody to ask.
    EXPECT_FALSE(run::RequestStop(program.Parsed().Console));
    EXPECT_FALSE(run::RequestStop(0));
}

#ifndef _WIN32
// A number that is not kodrel-run's (taken since by another process) is
// not signalled: the stop's signal would end that process.
TEST(End, TheStopAsksNoOtherProcess)
{
    const pid_t other = fork();
    if (other == 0) {
        execl("/bin/sleep", "sleep", "20", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(other, 0);
    ASSERT_TRUE(WaitFor([&] { return ReadFile("/proc/" + std::to_string(other) + "/comm") == "sleep\n"; }));
    EXPECT_FALSE(run::RequestStop(other));
    EXPECT_TRUE(Alive(other));
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
}
#endif

#ifdef _WIN32
// In the console, the program gets its code pages set to Windows-1251, its
// text's, and kodrel-run gives the console its own back afterwards. (Wine
// has a console only for a program started on a terminal: the suite runs
// this test once more that way.)
TEST(Console, TheProgramsCodePagesAreWindows1251)
{
    TProgram program("code-pages");
    const UINT input = GetConsoleCP(), output = GetConsoleOutputCP();
    std::wstring command = L"\"" + fs::path(KODREL_RUN).wstring() + L"\" --window-stays \"" + program.Path.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, input ? 0 : CREATE_NEW_CONSOLE,
                               nullptr, nullptr, &startup, &process));
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(WithoutNumbers(program.Report()), "started\nend exit 0\n");
    if (ReadFile(program.Folder / "pages") == "0 0\n")
        GTEST_SKIP() << "no console to be had here";
    EXPECT_EQ(ReadFile(program.Folder / "pages"), "1251 1251\n");
    EXPECT_EQ(GetConsoleCP(), input);
    EXPECT_EQ(GetConsoleOutputCP(), output);
}
#endif

// A folder under the report's name is left as it is, on every system.
TEST(Report, AFolderInItsPlaceIsLeft)
{
    TProgram program("exit 0");
    fs::create_directory(program.Folder / "report");
    const TProcessResult result = RunProcess({KODREL_RUN, program.Path.string()}, "k");
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_TRUE(fs::is_directory(program.Folder / "report"));
    EXPECT_NE(result.Err.find("Окно Kodrel не узнает, как завершилась программа: под именем отчёта «report» не "
                              "обычный файл."),
              std::string::npos)
        << result.Err;
}

// ---------------------------------------------------------------------------
// The report: never through a link, never into a FIFO, a folder or another
// user's file, whether it was there before or the program put it there.

#ifndef _WIN32

struct TPlanted {
    const char* Name;
    const char* Mode;
    std::function<void(const fs::path& report)> Plant;  // before kodrel-run starts
    std::function<bool(const fs::path& report)> Still;  // what was planted is still there
};

void PrintTo(const TPlanted& c, std::ostream* out)
{
    *out << c.Name;
}

class Planted : public testing::TestWithParam<TPlanted> {};

TEST_P(Planted, ReportIsNotWrittenThrough)
{
    const TPlanted& c = GetParam();
    TProgram program(c.Mode);
    const fs::path report = program.Folder / "report", victim = program.Folder / "victim";
    WriteFile(victim, "the victim's text\n");
    if (c.Plant)
        c.Plant(report);
    const TProcessResult result = RunProcess({KODREL_RUN, program.Path.string()}, "k");
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(ReadFile(victim), "the victim's text\n");
    EXPECT_TRUE(c.Still(report));
    EXPECT_NE(result.Err.find("Окно Kodrel не узнает, как завершилась программа: под именем отчёта «report» не "
                              "обычный файл."),
              std::string::npos)
        << result.Err;
    EXPECT_EQ(LastLine(result.Err), "Программа завершена. Нажмите любую клавишу, чтобы закрыть окно.");
}

bool IsLinkToVictim(const fs::path& report)
{
    return fs::is_symlink(report) && fs::read_symlink(report) == "victim";
}

bool IsFifo(const fs::path& report)
{
    return fs::is_fifo(fs::symlink_status(report));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, Planted,
    testing::Values(
        TPlanted{"LinkBefore", "exit 0", [](const fs::path& r) { fs::create_symlink("victim", r); }, IsLinkToVictim},
        TPlanted{"FifoBefore", "exit 0", [](const fs::path& r) { ASSERT_EQ(mkfifo(r.c_str(), 0600), 0); }, IsFifo},
        TPlanted{"FolderBefore", "exit 0", [](const fs::path& r) { fs::create_directory(r); },
                 [](const fs::path& r) { return fs::is_directory(fs::symlink_status(r)); }},
        TPlanted{"LinkByTheProgram", "plant-link", nullptr, IsLinkToVictim},
        TPlanted{"FifoByTheProgram", "plant-fifo", nullptr, IsFifo}),
    [](const testing::TestParamInfo<TPlanted>& row) { return row.param.Name; });

// Another user's file (which only root can make here) is refused as well; a
// file of the user's own is replaced.
TEST(Report, AnotherUsersFileIsLeftAndOnesOwnReplaced)
{
    {
        TProgram program("exit 0");
        WriteFile(program.Folder / "report", "old\n");
        RunProcess({KODREL_RUN, program.Path.string()}, "k");
        EXPECT_EQ(WithoutNumbers(program.Report()), "started\nend exit 0\n");
        // Nothing of the writing is left beside it.
        for (const fs::directory_entry& entry : fs::directory_iterator(program.Folder.Path()))
            EXPECT_EQ(entry.path().filename().string().rfind(".report", 0), std::string::npos) << entry.path();
    }
    if (geteuid() != 0)
        GTEST_SKIP() << "another user's file needs root to make";
    TProgram program("exit 0");
    const fs::path report = program.Folder / "report";
    WriteFile(report, "nobody's\n");
    ASSERT_EQ(chown(report.c_str(), 65534, 65534), 0);
    const TProcessResult result = RunProcess({KODREL_RUN, program.Path.string()}, "k");
    EXPECT_EQ(ReadFile(report), "nobody's\n");
    EXPECT_NE(result.Err.find("под именем отчёта «report» не обычный файл"), std::string::npos) << result.Err;
}

// ---------------------------------------------------------------------------
// kodrel-run started by hand, as a terminal or a test starts it: on a
// pseudo-terminal (the outer terminal, whose other side the test holds), or
// with pipes the test holds open.

struct TConsoleOptions {
    bool Terminal = false;
    std::vector<int> Ignored;  // signals it starts with ignored
    std::vector<int> Blocked;  // and blocked
    bool ExtraDescriptor = false;  // it starts with descriptor 7 open, not closed on exec
    bool Utf8 = false;             // the terminal counts UTF-8 letters in a line (IUTF8)
    long FileSizeLimit = -1;       // RLIMIT_FSIZE in bytes, where not -1
    unsigned short Rows = 24, Columns = 80;
};

TConsoleOptions OnTerminal()
{
    TConsoleOptions options;
    options.Terminal = true;
    return options;
}

class TConsole {
public:
    TConsole(const std::vector<std::string>& args, const TConsoleOptions& options = {})
    {
        int slave = -1, in[2] = {-1, -1}, out[2] = {-1, -1};
        if (options.Terminal) {
            winsize size{options.Rows, options.Columns, 0, 0};
            if (openpty(&input_, &slave, nullptr, nullptr, &size) != 0)
                throw std::runtime_error("no pseudo-terminal");
            termios mode {};
            tcgetattr(slave, &mode);
            if (options.Utf8)
                mode.c_iflag |= IUTF8;
            else
                mode.c_iflag &= ~tcflag_t(IUTF8);
            tcsetattr(slave, TCSANOW, &mode);
            output_ = input_;
        } else if (pipe(in) != 0 || pipe(out) != 0) {
            throw std::runtime_error("no pipes");
        }
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            if (options.Terminal) {
                setsid();
                ioctl(slave, TIOCSCTTY, 0);
                for (int standard = 0; standard < 3; ++standard)
                    dup2(slave, standard);
            } else {
                dup2(in[0], 0);
                dup2(out[1], 1);
                dup2(out[1], 2);
            }
            if (options.ExtraDescriptor)
                dup2(open("/dev/null", O_RDONLY), 7);
            struct sigaction action {};
            sigemptyset(&action.sa_mask);
            for (int s = 1; s < NSIG; ++s) {
                action.sa_handler = SIG_DFL;
                for (int ignored : options.Ignored)
                    if (ignored == s)
                        action.sa_handler = SIG_IGN;
                sigaction(s, &action, nullptr);
            }
            sigset_t blocked;
            sigemptyset(&blocked);
            for (int s : options.Blocked)
                sigaddset(&blocked, s);
            sigprocmask(SIG_SETMASK, &blocked, nullptr);
            setenv("LC_ALL", "C.UTF-8", 1);
            if (options.FileSizeLimit >= 0) {
                const rlimit limit{rlim_t(options.FileSizeLimit), rlim_t(options.FileSizeLimit)};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (options.Terminal) {
            close(slave);
        } else {
            close(in[0]);
            close(out[1]);
            input_ = in[1];
            output_ = out[0];
        }
        fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
    }

    ~TConsole()
    {
        if (!ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(input_);
        if (output_ != input_)
            close(output_);
    }

    pid_t Pid() const { return pid_; }
    int Terminal() const { return input_; }
    const std::string& Output() const { return output; }

    void Write(const std::string& bytes)
    {
        if (write(input_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            ADD_FAILURE() << "cannot write to kodrel-run";
    }

    // Waits until the output holds `text` (after `from`), reading it as it comes.
    bool WaitForOutput(const std::string& text, std::size_t from = 0)
    {
        return WaitFor([&] {
            Pump();
            return output.find(text, from) != std::string::npos;
        });
    }

    bool WaitForExit()
    {
        return WaitFor([&] {
            Pump();
            return ended_;
        });
    }

    int ExitStatus() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

    // Whether kodrel-run sits in a read of its standard input: waiting for a
    // key, not in its loop (Linux tells it).
    bool WaitForAKeyWait()
    {
        return WaitFor([&] {
            Pump();
            if (ended_)
                return true;
            std::ifstream call("/proc/" + std::to_string(pid_) + "/syscall");
            long number = -1;
            std::string first;
            call >> number >> first;
            return number == SYS_read && first == "0x0";
        }) && !ended_;
    }

    std::string output;

private:
    void Pump()
    {
        char buffer[4096];
        ssize_t n;
        while ((n = read(output_, buffer, sizeof buffer)) > 0)
            output.append(buffer, static_cast<std::size_t>(n));
        if (!ended_ && waitpid(pid_, &status_, WNOHANG) == pid_)
            ended_ = true;
    }

    pid_t pid_ = -1;
    int input_ = -1, output_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

// UTF-8 "Привет, мир!", as the terminal must get it.
const std::string kHello = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80!";

// The program's Windows-1251 text reaches the UTF-8 terminal in UTF-8, and
// what is typed there reaches it in Windows-1251, a byte per letter.
TEST(Terminal, RussianTextIsPrintedAndReadInTheTerminalsEncoding)
{
    TProgram program("echo");
    TConsole console({KODREL_RUN, program.Path.string()}, OnTerminal());
    ASSERT_TRUE(console.WaitForOutput(kHello + "\r\n")) << console.Output();
    // "Жёлтый", typed in two pieces, the second starting inside a letter.
    const std::string typed = "\xD0\x96\xD1\x91\xD0\xBB\xD1\x82\xD1\x8B\xD0\xB9";
    console.Write(typed.substr(0, 3));
    console.Write(typed.substr(3) + "\r");
    ASSERT_TRUE(console.WaitForOutput("Программа завершена")) << console.Output();
    // Echoed by the program's terminal, then its line: 6 letters, 6 bytes.
    EXPECT_EQ(console.Output().substr(0, console.Output().find("\r\nПрограмма") + 2),
              kHello + "\r\n" + typed + "\r\n6: " + typed + "\r\n\r\n");
    console.Write("k");
    ASSERT_TRUE(console.WaitForExit());
    EXPECT_EQ(console.ExitStatus(), 0);
}

// A letter is one byte on the program's terminal, also when the outer one
// counts UTF-8 (IUTF8): Backspace after "жё" takes "ё" alone, whose
// Windows-1251 byte looks like the second half of a UTF-8 letter. Ctrl+Z is
// a key like others: nothing is there to continue a stopped program.
TEST(Terminal, EditingALineCountsLettersAsTheProgramDoes)
{
    TProgram program("echo");
    TConsoleOptions options = OnTerminal();
    options.Utf8 = true;
    TConsole console({KODREL_RUN, program.Path.string()}, options);
    ASSERT_TRUE(console.WaitForOutput(kHello + "\r\n")) << console.Output();
    console.Write("жё\x7f\x1a\r");
    ASSERT_TRUE(console.WaitForOutput("Программа завершена")) << console.Output();
    EXPECT_NE(console.Output().find("2: ж\x1a\r\n"), std::string::npos) << console.Output();
    console.Write("k");
    ASSERT_TRUE(console.WaitForExit());
}

// All the program printed reaches the terminal before kodrel-run's end,
// however much of it was still on its way when the program ended.
TEST(Terminal, AllThatWasPrintedComesBeforeTheEnd)
{
    TProgram program("print 200000");
    TConsole console({KODREL_RUN, program.Path.string()}, OnTerminal());
    ASSERT_TRUE(console.WaitForOutput("Программа завершена")) << console.Output().size();
    const std::size_t end = console.Output().find("END\r\n");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(end, 200000u);
    EXPECT_LT(end, console.Output().find("Программа завершена"));
    console.Write("k");
    ASSERT_TRUE(console.WaitForExit());
}

// The generated programs' crt unit (clrscr, readkey, its question to the
// terminal where the cursor is) works through kodrel-run.
TEST(Terminal, ACrtProgramRunsThroughIt)
{
    const std::string fpc = FindProgram("fpc");
    if (fpc.empty()) {
        if (UnderCi())
            FAIL() << "fpc is needed under CI";
        GTEST_SKIP() << "fpc (Debian's fp-compiler) not found";
    }
    TTempDir folder;
    // Windows-1251, as Kodrel saves it.
    WriteFile(folder / "prog.pas",
              "uses crt;\r\nvar s: string; c: char;\r\nbegin\r\n  clrscr;\r\n"
              "  writeln('\xC2\xE2\xE5\xE4\xE8\xF2\xE5 \xF1\xEB\xEE\xE2\xEE:');\r\n"
              "  readln(s);\r\n  writeln(length(s), ' ', s);\r\n  c := readkey;\r\n  writeln(ord(c));\r\nend.\r\n");
    const TProcessResult compiled =
        RunProcess({fpc, "-Cr", "-Co", "-Ci", "-gl", "-vq", (folder / "prog.pas").string()});
    ASSERT_EQ(compiled.ExitStatus, 0) << compiled.Out << compiled.Err;
    TConsole console({KODREL_RUN, (folder / "prog").string()}, OnTerminal());
    ASSERT_TRUE(console.WaitForOutput("\x1b[6n"));
    console.Write("\x1b[1;1R");
    ASSERT_TRUE(console.WaitForOutput("Введите слово:\r\n")) << console.Output();
    console.Write("Ёж\r");
    ASSERT_TRUE(console.WaitForOutput("2 Ёж\r\n")) << console.Output();
    console.Write("Я");  // readkey: one key, one byte
    ASSERT_TRUE(console.WaitForOutput("223\r\n")) << console.Output();
    ASSERT_TRUE(console.WaitForOutput("Программа завершена. Нажмите любую клавишу, чтобы закрыть окно."));
    console.Write("k");
    ASSERT_TRUE(console.WaitForExit());
}

TEST(Terminal, TheWindowSizeIsPassedOn)
{
    TProgram program("size");
    TConsoleOptions options;
    options.Terminal = true;
    options.Rows = 30;
    options.Columns = 100;
    TConsole console({KODREL_RUN, program.Path.string()}, options);
    ASSERT_TRUE(console.WaitForOutput("size 30 100\r\n")) << console.Output();
    winsize size{40, 120, 0, 0};
    ioctl(console.Terminal(), TIOCSWINSZ, &size);
    ASSERT_TRUE(console.WaitForOutput("size 40 120\r\n")) << console.Output();
    console.Write("\r");
    ASSERT_TRUE(console.WaitForOutput("Программа завершена"));
}

// Ctrl+C is a key like any other for the outer terminal, and the program's
// own terminal makes it SIGINT for the program; kodrel-run stays to say so.
TEST(Terminal, CtrlCEndsTheProgramNotKodrelRun)
{
    TProgram program("forever");
    TConsole console({KODREL_RUN, program.Path.string()}, OnTerminal());
    ASSERT_TRUE(WaitFor([&] { return program.Parsed().Started; }));
    console.Write("\x03");
    ASSERT_TRUE(console.WaitForOutput("Программа остановлена сигналом 2 (SIGINT): прервана нажатием Ctrl+C.\r\n"))
        << console.Output();
    EXPECT_EQ(WithoutNumbers(program.Report()), "started\nend signal 2\n");
    EXPECT_TRUE(console.WaitForAKeyWait());
    console.Write("k");
    ASSERT_TRUE(console.WaitForExit());
}

// The key wait: on the terminal and without one, kodrel-run waits in a read
// of its input once the program has ended, and a key ends it.
TEST(Key, IsWaitedForOnATerminalAndWithoutOne)
{
    for (const bool terminal : {true, false}) {
        TProgram program("exit 0");
        TConsoleOptions options;
        options.Terminal = terminal;
        TConsole console({KODREL_RUN, program.Path.string()}, options);
        ASSERT_TRUE(console.WaitForOutput("Программа завершена. Нажмите любую клавишу, чтобы закрыть окно."))
            << terminal << console.Output();
        EXPECT_TRUE(console.WaitForAKeyWait()) << terminal;
        console.Write("k");
        ASSERT_TRUE(console.WaitForExit()) << terminal;
        EXPECT_EQ(console.ExitStatus(), 0);
    }
}

// Keys typed while the program ran that it has not taken are not the key
// the end waits for: with kodrel-run held still, a key is typed and the
// program ends; kodrel-run then still waits.
TEST(Key, KeysTypedBeforeTheEndDoNotCount)
{
    TProgram program("wait-file go");
    TConsole console({KODREL_RUN, program.Path.string()}, OnTerminal());
    ASSERT_TRUE(WaitFor([&] { return program.Parsed().Started; }));
    kill(console.Pid(), SIGSTOP);
    int status = 0;
    ASSERT_EQ(waitpid(console.Pid(), &status, WUNTRACED), console.Pid());
    ASSERT_TRUE(WIFSTOPPED(status));
    console.Write("x");
    WriteFile(program.Folder / "go", "");
    const long long helper = program.Self();
    ASSERT_TRUE(WaitFor([&] { return !Alive(helper); }));
    kill(console.Pid(), SIGCONT);
    ASSERT_TRUE(console.WaitForOutput("Программа завершена. Нажмите любую клавишу, чтобы закрыть окно."))
        << console.Output();
    EXPECT_TRUE(console.WaitForAKeyWait());
    console.Write("k");
    ASSERT_TRUE(console.WaitForExit());
}

// Nor does a key typed just as the program ends reach a child it left on
// its terminal: the child reads nothing before the terminal closes.
TEST(Key, KeysTypedAtTheEndReachNoChildLeftBehind)
{
    TProgram program("reader-left");
    TConsole console({KODREL_RUN, program.Path.string()}, OnTerminal());
    ASSERT_TRUE(WaitFor([&] { return program.Parsed().Started; }));
    kill(console.Pid(), SIGSTOP);
    int status = 0;
    ASSERT_EQ(waitpid(console.Pid(), &status, WUNTRACED), console.Pid());
    console.Write("x\r");
    WriteFile(program.Folder / "go", "");
    const long long helper = program.Self();
    ASSERT_TRUE(WaitFor([&] { return !Alive(helper); }));
    kill(console.Pid(), SIGCONT);
    ASSERT_TRUE(console.WaitForOutput("Программа завершена. Нажмите любую клавишу, чтобы закрыть окно."))
        << console.Output();
    console.Write("k");
    ASSERT_TRUE(console.WaitForExit());
    ASSERT_TRUE(WaitFor([&] { return fs::exists(program.Folder / "got"); }));
    EXPECT_EQ(ReadFile(program.Folder / "got"), "");
}

// A report that cannot be written (a limit of the file's size here) leaves
// nothing half-written behind, and the terminal says the window will not
// learn the end.
TEST(Report, OneThatCannotBeWrittenLeavesNothing)
{
    TProgram program("exit 0");
    TConsoleOptions options;
    options.FileSizeLimit = 4;
    options.Ignored = {SIGXFSZ};
    TConsole console({KODREL_RUN, program.Path.string()}, options);
    ASSERT_TRUE(console.WaitForOutput("Окно Kodrel не узнает, как завершилась программа: File too large.\n"))
        << console.Output();
    console.Write("k");
    ASSERT_TRUE(console.WaitForExit());
    EXPECT_FALSE(fs::exists(program.Folder / "report"));
    for (const fs::directory_entry& entry : fs::directory_iterator(program.Folder.Path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".report", 0), std::string::npos) << entry.path();
}

// --window-stays: kodrel-run ends without a key.
TEST(Key, IsNotWaitedForWhereTheWindowStays)
{
    TProgram program("exit 0");
    TConsole console({KODREL_RUN, "--window-stays", program.Path.string()}, OnTerminal());
    ASSERT_TRUE(console.WaitForExit()) << console.Output();
    EXPECT_EQ(console.ExitStatus(), 0);
    EXPECT_NE(console.Output().find("Программа завершена. Окно можно закрыть."), std::string::npos);
}

// What the program gets of kodrel-run: nothing but the three standard
// descriptors, every signal as the system sets it (not ignored, not
// blocked), whatever kodrel-run was started with.
TEST(Inherited, NothingButTheStandardDescriptorsAndDefaultSignals)
{
    for (const bool terminal : {true, false}) {
        TConsoleOptions options;
        options.Terminal = terminal;
        options.ExtraDescriptor = true;
        options.Ignored = {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE, SIGUSR1, SIGCHLD, SIGWINCH};
        options.Blocked = {SIGCHLD, SIGUSR1, SIGTERM, SIGWINCH, SIGINT, SIGALRM};
        {
            TProgram program("descriptors");
            TConsole console({KODREL_RUN, program.Path.string()}, options);
            ASSERT_TRUE(console.WaitForOutput("Программа завершена")) << terminal << console.Output();
            EXPECT_NE(console.Output().find(terminal ? "descriptors:\r\n" : "descriptors:\n"), std::string::npos)
                << terminal << console.Output();
            console.Write("k");
            EXPECT_TRUE(console.WaitForExit());
        }
        {
            TProgram program("signals");
            TConsole console({KODREL_RUN, program.Path.string()}, options);
            ASSERT_TRUE(console.WaitForOutput("Программа завершена")) << terminal << console.Output();
            EXPECT_NE(console.Output().find(terminal ? "ignored:\r\nblocked:\r\n" : "ignored:\nblocked:\n"),
                      std::string::npos)
                << terminal << console.Output();
            console.Write("k");
            EXPECT_TRUE(console.WaitForExit());
        }
    }
}

// On a terminal too: the end of a program that leaves a child behind on
// the program's terminal is told at once, and the stop ends the program's
// process group.
TEST(End, OnATerminalAsWell)
{
    {
        TProgram program("background");
        TConsole console({KODREL_RUN, program.Path.string()}, OnTerminal());
        ASSERT_TRUE(WaitFor([&] { return program.Parsed().End != run::TEnd::None; }));
        const long long child = program.Number("child");
        EXPECT_TRUE(Alive(child));
        EXPECT_EQ(WithoutNumbers(program.Report()), "started\nend exit 0\n");
        ASSERT_TRUE(console.WaitForOutput("Программа завершена. Нажмите любую клавишу, чтобы закрыть окно."));
        console.Write("k");
        EXPECT_TRUE(console.WaitForExit());
        Kill(child);
    }
    {
        TProgram program("child-forever");
        TConsole console({KODREL_RUN, program.Path.string()}, OnTerminal());
        ASSERT_TRUE(WaitFor([&] { return program.Number("child") > 0 && program.Parsed().Console > 0; }));
        const long long child = program.Number("child");
        EXPECT_TRUE(run::RequestStop(program.Parsed().Console));
        ASSERT_TRUE(console.WaitForOutput("Программа остановлена. Нажмите любую клавишу, чтобы закрыть окно."))
            << console.Output();
        EXPECT_EQ(WithoutNumbers(program.Report()), "started\nend stopped 0\n");
        EXPECT_TRUE(WaitFor([&] { return !Alive(child); }));
        console.Write("k");
        EXPECT_TRUE(console.WaitForExit());
    }
}

// Started with SIGHUP ignored (nohup), kodrel-run ignores it too: the
// program runs on, and is stopped only by the stop, after which the key is
// waited for.
TEST(End, IgnoredHangupStaysIgnored)
{
    TProgram program("forever");
    TConsoleOptions options;
    options.Ignored = {SIGHUP};
    TConsole console({KODREL_RUN, program.Path.string()}, options);
    ASSERT_TRUE(WaitFor([&] { return program.Parsed().Console > 0; }));
    kill(console.Pid(), SIGHUP);
    EXPECT_TRUE(run::RequestStop(program.Parsed().Console));
    ASSERT_TRUE(console.WaitForOutput("Программа остановлена. Нажмите любую клавишу, чтобы закрыть окно."))
        << console.Output();
    EXPECT_EQ(WithoutNumbers(program.Report()), "started\nend stopped 0\n");
    EXPECT_TRUE(console.WaitForAKeyWait());
    console.Write("k");
    EXPECT_TRUE(console.WaitForExit());
}

// A closed terminal (SIGHUP) or SIGTERM ends kodrel-run with the program:
// the report says how, and no key is waited for.
TEST(End, KodrelRunAskedToEndTakesTheProgramAlong)
{
    struct TRow {
        int Signal;
        const char* Mode;
        const char* Report;
    };
    // A program that ignores the signal is killed after a moment.
    for (const TRow& row : {TRow{SIGHUP, "forever", "started\nend signal 1\n"},
                            TRow{SIGTERM, "forever", "started\nend signal 15\n"},
                            TRow{SIGTERM, "stubborn", "started\nend signal 9\n"}}) {
        TProgram program(row.Mode);
        TConsole console({KODREL_RUN, program.Path.string()});
        ASSERT_TRUE(WaitFor([&] { return program.Parsed().Started; }));
        const long long helper = program.Self();
        if (std::string(row.Mode) == "stubborn") {
            ASSERT_TRUE(WaitFor([&] { return program.Number("ignoring") == 1; }));
        }
        kill(console.Pid(), row.Signal);
        ASSERT_TRUE(console.WaitForExit()) << row.Signal;
        EXPECT_EQ(WithoutNumbers(program.Report()), row.Report);
        EXPECT_FALSE(Alive(helper));
    }
}

#endif  // !_WIN32

}  // namespace
}  // namespace kodrel::test
