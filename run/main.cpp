// kodrel-run: runs the learner's compiled program in the terminal that
// Kodrel opened, waits for it to end, says how it ended in Russian, and holds
// the terminal until a key is pressed, so that nothing the learner must read
// closes with the window. How the program ended goes also into a small report
// beside it, which the window reads.
//
//   kodrel-run PROGRAM
//
// The program is started with an argument list (no shell), in the current
// folder, with the terminal's input and output; its error output, where Free
// Pascal reports a runtime error and its line, is shown after kodrel-run's
// own explanation.

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "FileWrite.h"
#include "RunReport.h"
#include "RunSupport.h"

#ifdef _WIN32
#include <conio.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

using kodrel::run::TEnd;
using kodrel::run::TReport;

// At most this much of the program's error output is kept: its end.
constexpr std::size_t kKeptErrorOutput = 16384;

const char* const kPressAKey = "Нажмите любую клавишу, чтобы закрыть окно.";

void Say(const std::string& line)
{
    kodrel::os::WriteMessage(line);
}

std::string FolderOf(const std::string& program)
{
    const std::size_t slash = program.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : program.substr(0, slash);
}

// The report, written whole or not at all. On Windows a file that another
// process holds open cannot be replaced: the window reading the report just
// then would lose its end, so a failed write is tried again for a moment.
void WriteReport(const std::string& folder, const TReport& report)
{
    for (int attempt = 0; attempt < 40; ++attempt) {
        try {
            kodrel::os::WriteFileAtomically(folder + "/" + kodrel::run::kReportName, kodrel::run::FormatReport(report));
            return;
        } catch (const kodrel::os::TWriteError&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    // The terminal still says it all; only the window's status bar misses it.
}

void Keep(std::string& kept, const char* bytes, std::size_t size)
{
    kept.append(bytes, size);
    if (kept.size() > kKeptErrorOutput)
        kept.erase(0, kept.size() - kKeptErrorOutput);
}

// What the learner reads once the program has ended.
void SayHowItEnded(const TReport& report, const std::string& errorOutput)
{
    switch (report.End) {
    case TEnd::RuntimeError: {
        const std::string text = kodrel::run::RuntimeErrorText(report.Code);
        Say("");
        Say("Ошибка выполнения " + std::to_string(report.Code) + (text.empty() ? "" : ": " + text) + ".");
        break;
    }
    case TEnd::Signal:
        Say("");
        Say("Программа остановлена сигналом " + kodrel::run::SignalText(report.Code) + ".");
        break;
    case TEnd::Exception:
        Say("");
        Say("Программа завершилась с исключением " + kodrel::run::ExceptionText(report.Code) + ".");
        break;
    case TEnd::Exit:
        if (report.Code != 0) {
            Say("");
            Say("Программа завершилась с кодом " + std::to_string(report.Code) + ".");
        }
        break;
    default:
        break;
    }
    if (!errorOutput.empty()) {
        std::string shown = errorOutput;
        while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r'))
            shown.pop_back();
        Say(shown);
    }
    Say("");
    Say(report.End == TEnd::Exit && report.Code == 0 ? std::string("Программа завершена. ") + kPressAKey : kPressAKey);
}

void WaitForAKey();

// The program could not be started: the report says so, and the learner
// reads why.
int NotStarted(std::int64_t error, bool noExec, const std::string& folder, const std::string& why)
{
    TReport report;
    report.End = TEnd::StartFailed;
    report.Code = error;
    report.NoExec = noExec;
    WriteReport(folder, report);
    Say("Не удалось запустить программу " + why + ".");
    if (noExec)
        Say("Папка смонтирована без права запуска программ (noexec): укажите другую временную папку в "
            "переменной окружения TMPDIR.");
    Say(kPressAKey);
    WaitForAKey();
    return 1;
}

// The program has ended with an exit code (or by a signal, set already):
// the report, the learner's explanation, and the wait for a key.
int Finish(TReport report, std::int64_t exitCode, const std::string& folder, const std::string& errorOutput)
{
    if (report.End == TEnd::None) {
        report.End = !kodrel::run::RuntimeErrorText(exitCode).empty() ? TEnd::RuntimeError : TEnd::Exit;
        report.Code = exitCode;
    }
    if (report.End == TEnd::RuntimeError)
        report.Line = kodrel::run::ReportedLine(errorOutput);
    WriteReport(folder, report);
    SayHowItEnded(report, errorOutput);
    WaitForAKey();
    return 0;
}

#ifndef _WIN32

// A key, without Enter where the input is a terminal; what was typed before
// the end does not count.
void WaitForAKey()
{
    if (!isatty(STDIN_FILENO)) {
        char byte;
        while (read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
        }
        return;
    }
    termios saved {};
    const bool raw = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (raw) {
        termios single = saved;
        single.c_lflag &= ~tcflag_t(ICANON | ECHO);
        single.c_cc[VMIN] = 1;
        single.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &single);
    }
    tcflush(STDIN_FILENO, TCIFLUSH);
    char byte;
    while (read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
    }
    if (raw)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

int Run(const std::string& program)
{
    const std::string folder = FolderOf(program);
    int failure[2], errors[2];
    if (pipe(failure) != 0 || pipe(errors) != 0) {
        const int error = errno;
        return NotStarted(error, false, folder, program + ": " + std::strerror(error));
    }
    fcntl(failure[1], F_SETFD, FD_CLOEXEC);
    fcntl(failure[0], F_SETFD, FD_CLOEXEC);
    fcntl(errors[0], F_SETFD, FD_CLOEXEC);
    // Ctrl+C and Ctrl+\ are for the program; this one stays to report them.
    struct sigaction ignore {}, savedInt {}, savedQuit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &savedInt);
    sigaction(SIGQUIT, &ignore, &savedQuit);

    const pid_t child = fork();
    if (child == 0) {
        sigaction(SIGINT, &savedInt, nullptr);
        sigaction(SIGQUIT, &savedQuit, nullptr);
        dup2(errors[1], STDERR_FILENO);
        close(errors[1]);
        char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
        execv(program.c_str(), argv);
        const int error = errno;
        if (write(failure[1], &error, sizeof error) < 0) {
            // the parent sees an end without a start
        }
        _exit(127);
    }
    close(failure[1]);
    close(errors[1]);
    if (child < 0) {
        const int error = errno;
        return NotStarted(error, false, folder, program + ": " + std::strerror(error));
    }
    int error = 0;
    ssize_t got;
    while ((got = read(failure[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(failure[0]);
    if (got == sizeof error) {
        waitpid(child, nullptr, 0);
        return NotStarted(error, error == EACCES && !kodrel::os::AllowsPrograms(folder), folder,
                          program + ": " + std::strerror(error));
    }
    TReport report;
    report.Started = true;
    WriteReport(folder, report);

    std::string errorOutput;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(errors[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        Keep(errorOutput, buffer, static_cast<std::size_t>(n));
    }
    close(errors[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        report.End = TEnd::Signal;
        report.Code = WTERMSIG(status);
    }
    return Finish(report, WEXITSTATUS(status), folder, errorOutput);
}

#else  // _WIN32

using kodrel::os::Widen;

void WaitForAKey()
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode)) {
        FlushConsoleInputBuffer(input);
        _getwch();
        return;
    }
    char byte;
    DWORD read = 0;
    ReadFile(input, &byte, 1, &read, nullptr);
}

int Run(const std::string& program)
{
    const std::string folder = FolderOf(program);
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readErrors = nullptr, writeErrors = nullptr;
    if (!CreatePipe(&readErrors, &writeErrors, &inheritable, 0)) {
        const DWORD error = GetLastError();
        return NotStarted(error, false, folder, program + " (ошибка " + std::to_string(error) + ")");
    }
    SetHandleInformation(readErrors, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = writeErrors;
    std::wstring commandLine = L"\"" + Widen(program) + L"\"";
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(Widen(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    CloseHandle(writeErrors);
    if (!started) {
        const DWORD error = GetLastError();
        CloseHandle(readErrors);
        return NotStarted(error, false, folder, program + " (ошибка " + std::to_string(error) + ")");
    }
    TReport report;
    report.Started = true;
    WriteReport(folder, report);
    std::string errorOutput;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readErrors, buffer, sizeof buffer, &got, nullptr) && got > 0)
        Keep(errorOutput, buffer, got);
    CloseHandle(readErrors);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (code >= 0xC0000000u) {
        report.End = TEnd::Exception;
        report.Code = code;
    }
    return Finish(report, code, folder, errorOutput);
}

#endif  // _WIN32

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args = kodrel::os::Arguments(argc, argv);
    if (args.size() != 1 || args[0].empty()) {
        Say("usage: kodrel-run PROGRAM");
        return 2;
    }
    return Run(args[0]);
}
