// kodrel-run: runs the learner's compiled program in the terminal that
// Kodrel opened, waits for it to end, says how it ended in Russian, and holds
// the terminal until a key is pressed, so that nothing the learner must read
// closes with the window. How the program ended goes also into a small report
// beside it, which the window reads.
//
//   kodrel-run [--window-stays] PROGRAM
//
// The program is started with an argument list (no shell), in the current
// folder; its error output, where Free Pascal reports a runtime error and its
// line, is shown after kodrel-run's own explanation. Its text is
// Windows-1251, one byte per letter: on a terminal kodrel-run runs it on a
// pseudo-terminal of its own and converts what it prints and what is typed
// (POSIX), or sets the console's code pages to 1251 for it (Windows).
// --window-stays is for a terminal that keeps its window after the command
// has ended: kodrel-run then ends without waiting for a key.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ErrorCause.h"
#include "FileWrite.h"
#include "ReportFile.h"
#include "RunReport.h"
#include "RunSupport.h"
#include "StopRequest.h"
#include "TerminalText.h"
#include "Windows1251.h"

#ifdef _WIN32
#include <conio.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

using kodrel::run::TEnd;
using kodrel::run::TReport;

// At most this much of the program's error output is kept: its end.
constexpr std::size_t kKeptErrorOutput = 16384;

// The longest source read for the explanation of a runtime error.
constexpr long long kLongestSource = 16 * 1024 * 1024;

const char* const kPressAKey = "Нажмите любую клавишу, чтобы закрыть окно.";
const char* const kMayClose = "Окно можно закрыть.";
const char* const kUsage = "usage: kodrel-run [--window-stays] PROGRAM";

struct TOptions {
    bool WindowStays = false;  // the terminal keeps its window: no key to wait for
    std::string Program;
};

// kodrel-run's own lines in the terminal's encoding (POSIX; a Windows
// console takes them as wide characters).
kodrel::run::TTerminalText* terminalText = nullptr;

void Say(const std::string& line)
{
    kodrel::os::WriteMessage(terminalText ? terminalText->FromUtf8(line) : line);
}

std::string FolderOf(const std::string& program)
{
    const std::size_t slash = program.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : program.substr(0, slash);
}

void Keep(std::string& kept, const char* bytes, std::size_t size)
{
    kept.append(bytes, size);
    if (kept.size() > kKeptErrorOutput)
        kept.erase(0, kept.size() - kKeptErrorOutput);
}

// The program's source, beside it: the file that Free Pascal's report names
// ("line 5 of prog.pas"), else the program's name with ".pas". Only a
// regular file, read without following a link or waiting on a FIFO.
std::string ReadSource(const std::string& folder, const std::string& program, const std::string& errorOutput)
{
    std::string name = kodrel::run::ReportedFile(errorOutput);
    if (name.empty() || name.find_first_of("/\\") != std::string::npos) {
        name = program.substr(program.find_last_of("/\\") == std::string::npos ? 0 : program.find_last_of("/\\") + 1);
        if (name.size() > 4 && (name.compare(name.size() - 4, 4, ".exe") == 0 || name.compare(name.size() - 4, 4, ".EXE") == 0))
            name.erase(name.size() - 4);
        name += ".pas";
    }
    const std::string path = folder + "/" + name;
    std::string text;
#ifdef _WIN32
    HANDLE file = CreateFileW(kodrel::os::Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return text;
    LARGE_INTEGER size{};
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart <= kLongestSource) {
        text.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD got = 0;
        if (!ReadFile(file, text.data(), DWORD(text.size()), &got, nullptr))
            got = 0;
        text.resize(got);
    }
    CloseHandle(file);
#else
    const int file = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return text;
    struct stat st {};
    if (fstat(file, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kLongestSource) {
        char buffer[65536];
        ssize_t n;
        while ((n = read(file, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0)
                text.append(buffer, static_cast<std::size_t>(n));
    }
    close(file);
#endif
    return text;
}

// Whether Free Pascal reported runtime error `code` ("Runtime error 200 at
// $0000000000401104"): a program's own halt(2) ends with the same code, and
// no error.
bool ReportsRuntimeError(const std::string& errorOutput, std::int64_t code)
{
    const std::string said = "Runtime error " + std::to_string(code);
    for (std::size_t at = errorOutput.find(said); at != std::string::npos; at = errorOutput.find(said, at + 1)) {
        const std::size_t after = at + said.size();
        if (after == errorOutput.size() || !std::isdigit(static_cast<unsigned char>(errorOutput[after])))
            return true;
    }
    return false;
}

// How the program ended, from its exit code where nothing else has said it
// already; for a runtime error its line, and the cause that line shows.
void Classify(TReport& report, std::int64_t exitCode, const std::string& program, const std::string& errorOutput)
{
    if (report.End == TEnd::None) {
        const bool runtimeError =
            !kodrel::run::RuntimeErrorText(exitCode).empty() && ReportsRuntimeError(errorOutput, exitCode);
        report.End = runtimeError ? TEnd::RuntimeError : TEnd::Exit;
        report.Code = exitCode;
    }
    if (report.End != TEnd::RuntimeError)
        return;
    report.Line = kodrel::run::ReportedLine(errorOutput);
    if (report.Line > 0)
        report.Cause = kodrel::run::FindErrorCause(
            report.Code, ReadSource(FolderOf(program), program, errorOutput), report.Line);
}

// The last line: what the learner does now.
std::string LastLine(const TReport& report, const TOptions& options)
{
    const std::string close = options.WindowStays ? kMayClose : kPressAKey;
    if (report.End == TEnd::Exit && report.Code == 0)
        return "Программа завершена. " + close;
    if (report.End == TEnd::Stopped)
        return "Программа остановлена. " + close;
    return close;
}

// What the learner reads once the program has ended.
void SayHowItEnded(const TReport& report, const TOptions& options, const std::string& errorOutput,
                   const std::string& reportError)
{
    switch (report.End) {
    case TEnd::RuntimeError: {
        const std::string text = kodrel::run::RuntimeErrorText(report.Code, report.Cause);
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
        // The program's own bytes, Windows-1251 as its text.
        std::string shown = kodrel::DecodeWindows1251(errorOutput);
        while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r'))
            shown.pop_back();
        Say(shown);
    }
    if (!reportError.empty())
        Say("Окно Kodrel не узнает, как завершилась программа: " + reportError + ".");
    Say("");
    Say(LastLine(report, options));
}

void WaitForAKey();

// The program could not be started: the report says so, and the learner
// reads why.
int NotStarted(kodrel::run::TReportFile& reportFile, const TOptions& options, std::int64_t error, bool noExec,
               const std::string& why)
{
    TReport report;
    report.End = TEnd::StartFailed;
    report.Code = error;
    report.NoExec = noExec;
    reportFile.Write(kodrel::run::FormatReport(report));
    Say("Не удалось запустить программу " + why + ".");
    if (noExec)
        Say("Папка смонтирована без права запуска программ (noexec): укажите другую временную папку в "
            "переменной окружения TMPDIR.");
    Say(options.WindowStays ? kMayClose : kPressAKey);
    if (!options.WindowStays)
        WaitForAKey();
    return 1;
}

// The program has ended: the report, at once. Gives why it could not be
// written, empty when it was.
std::string ReportTheEnd(kodrel::run::TReportFile& reportFile, TReport& report, std::int64_t exitCode,
                         const std::string& program, const std::string& errorOutput)
{
    Classify(report, exitCode, program, errorOutput);
    return reportFile.Write(kodrel::run::FormatReport(report)) ? std::string() : reportFile.Error();
}

// Then what the learner reads, and the wait for a key where someone is there
// to press it and the window goes with kodrel-run.
int Tell(const TReport& report, const TOptions& options, const std::string& errorOutput,
         const std::string& reportError, bool anyoneThere)
{
    SayHowItEnded(report, options, errorOutput, reportError);
    if (anyoneThere && !options.WindowStays)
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

// The signals kodrel-run waits for, as bytes on a pipe its loop polls.
int signalPipe[2] = {-1, -1};

void OnSignal(int signal)
{
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    if (write(signalPipe[1], &byte, 1) < 0) {
        // full: the loop looks at the program anyway
    }
    errno = saved;
}

// Signals that whoever started kodrel-run ignores (nohup) it ignores too,
// where `unlessIgnored`; the program gets every signal as the system sets it.
void Catch(int signal, bool unlessIgnored)
{
    struct sigaction action {};
    if (unlessIgnored && sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
        return;
    action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | (signal == SIGCHLD ? SA_NOCLDSTOP : 0);
    sigaction(signal, &action, nullptr);
}

void CloseOnExec(int descriptor)
{
    fcntl(descriptor, F_SETFD, FD_CLOEXEC);
}

void NonBlocking(int descriptor)
{
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
}

// Writes all of `bytes`; false once the other side has gone (a closed
// terminal), and the rest is dropped.
bool WriteAll(int descriptor, const std::string& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd wait{descriptor, POLLOUT, 0};
            poll(&wait, 1, 100);
            continue;
        }
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// In the child, between fork and exec (async-signal-safe calls only): the
// program's terminal, its error output, and nothing else of kodrel-run's.
[[noreturn]] void StartProgram(const std::string& program, int slave, int errorOutput, int failure, bool newGroup)
{
    if (slave >= 0) {
        // A session of its own on the inner terminal, which is then its
        // controlling terminal: Ctrl+C there reaches it as SIGINT.
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
    } else if (newGroup) {
        setpgid(0, 0);
    }
    dup2(errorOutput, STDERR_FILENO);
    // Every signal as the system sets it, none blocked: nothing that
    // kodrel-run or whoever started it chose.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int s = 1; s < NSIG; ++s)
        if (s != SIGKILL && s != SIGSTOP)
            sigaction(s, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Only the three standard descriptors go on to the program.
#ifdef CLOSE_RANGE_CLOEXEC
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
#endif
    {
        const long limit = sysconf(_SC_OPEN_MAX);
        for (int descriptor = 3; descriptor < (limit > 0 && limit < 65536 ? limit : 65536); ++descriptor)
            fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    }
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    execv(program.c_str(), argv);
    const int error = errno;
    if (write(failure, &error, sizeof error) < 0) {
        // the parent sees an end without a start
    }
    _exit(127);
}

// The outer terminal's window size, given on to the inner one.
void PassWindowSize(int master)
{
    winsize size {};
    if (ioctl(isatty(STDOUT_FILENO) ? STDOUT_FILENO : STDIN_FILENO, TIOCGWINSZ, &size) == 0 && master >= 0)
        ioctl(master, TIOCSWINSZ, &size);
}

int Run(const TOptions& options)
{
    const std::string& program = options.Program;
    kodrel::run::TReportFile reportFile(FolderOf(program));
    kodrel::run::TTerminalText text(nl_langinfo(CODESET));
    terminalText = &text;

    // kodrel-run itself: Ctrl+C and Ctrl+\ are for the program (this one
    // stays to report them), a closed output is an error, not an end.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int s : {SIGINT, SIGQUIT, SIGPIPE})
        sigaction(s, &ignore, nullptr);
    // None of the signals it waits for blocked, whatever it was started with.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int failure[2], errors[2];
    if (pipe(signalPipe) != 0 || pipe(failure) != 0 || pipe(errors) != 0) {
        const int error = errno;
        return NotStarted(reportFile, options, error, false, program + ": " + std::strerror(error));
    }
    for (int descriptor : {signalPipe[0], signalPipe[1], failure[0], failure[1], errors[0], errors[1]})
        CloseOnExec(descriptor);
    NonBlocking(signalPipe[0]);
    NonBlocking(signalPipe[1]);
    Catch(SIGCHLD, false);
    Catch(SIGWINCH, false);
    Catch(kodrel::run::StopSignal(), false);
    Catch(SIGTERM, true);
    Catch(SIGHUP, true);

    // On a terminal, the program gets a terminal of its own, which takes
    // and gives Windows-1251; the outer one passes every key as it comes.
    const bool onTerminal = isatty(STDIN_FILENO);
    termios outer {};
    const bool outerKnown = onTerminal && tcgetattr(STDIN_FILENO, &outer) == 0;
    int master = -1, slave = -1;
    if (onTerminal) {
        winsize size {};
        const bool sized = ioctl(isatty(STDOUT_FILENO) ? STDOUT_FILENO : STDIN_FILENO, TIOCGWINSZ, &size) == 0;
        termios inner = outer;
        inner.c_iflag &= ~tcflag_t(IUTF8);   // a letter is one byte there
        inner.c_cc[VSUSP] = _POSIX_VDISABLE;  // no shell to continue a stopped program
        if (openpty(&master, &slave, nullptr, outerKnown ? &inner : nullptr, sized ? &size : nullptr) == 0) {
            CloseOnExec(master);
            CloseOnExec(slave);
        } else {
            master = slave = -1;
        }
    }
    // Without a terminal the program leads a process group of its own, which
    // the stop ends; on the outer terminal directly it must stay in the
    // terminal's foreground group.
    const bool newGroup = master < 0 && !isatty(STDIN_FILENO) && !isatty(STDOUT_FILENO) && !isatty(STDERR_FILENO);
    const bool leadsGroup = master >= 0 || newGroup;

    sigset_t all, saved;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, &saved);
    const pid_t child = fork();
    if (child == 0)
        StartProgram(program, slave, errors[1], failure[1], newGroup);
    const int forkError = errno;
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    if (slave >= 0)
        close(slave);
    close(failure[1]);
    close(errors[1]);
    if (child < 0)
        return NotStarted(reportFile, options, forkError, false, program + ": " + std::strerror(forkError));
    int error = 0;
    ssize_t got;
    while ((got = read(failure[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(failure[0]);
    if (got == sizeof error) {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        if (master >= 0)
            close(master);
        return NotStarted(reportFile, options, error, error == EACCES && !kodrel::os::AllowsPrograms(FolderOf(program)),
                          program + ": " + std::strerror(error));
    }
    TReport report;
    report.Started = true;
    report.Process = child;
    report.Console = getpid();
    reportFile.Write(kodrel::run::FormatReport(report));

    bool rawOuter = false;
    if (master >= 0 && outerKnown) {
        termios raw = outer;
        cfmakeraw(&raw);
        rawOuter = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
        NonBlocking(master);
    }
    NonBlocking(errors[0]);

    const auto stopProgram = [&](int signal) { kill(leadsGroup ? -child : child, signal); };
    std::string errorOutput;
    std::string typed;  // for the program, not yet taken by its terminal
    bool errorsOpen = true, masterOpen = master >= 0, inputOpen = master >= 0, outputOpen = true;
    bool stopAsked = false;
    int endedBy = 0;  // SIGTERM or SIGHUP to kodrel-run: it ends with the program
    int status = 0;
    char buffer[4096];
    const auto readErrors = [&] {
        for (;;) {
            const ssize_t n = read(errors[0], buffer, sizeof buffer);
            if (n > 0) {
                Keep(errorOutput, buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || errno != EAGAIN)
                errorsOpen = false;
            return;
        }
    };
    const auto readOutput = [&] {
        for (;;) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0) {
                if (outputOpen)
                    outputOpen = WriteAll(STDOUT_FILENO, text.ToTerminal(std::string_view(buffer, std::size_t(n))));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || errno != EAGAIN)
                masterOpen = false;  // EIO: nobody holds the inner terminal any more
            return;
        }
    };
    const auto passTyped = [&] {
        while (!typed.empty()) {
            const ssize_t n = write(master, typed.data(), typed.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (errno != EAGAIN)
                    typed.clear();
                return;
            }
            typed.erase(0, static_cast<std::size_t>(n));
        }
    };

    bool ended = false;
    while (!ended) {
        pollfd fds[4];
        nfds_t count = 0;
        fds[count++] = {signalPipe[0], POLLIN, 0};
        const nfds_t errorsAt = errorsOpen ? count++ : 0;
        if (errorsOpen)
            fds[errorsAt] = {errors[0], POLLIN, 0};
        const nfds_t masterAt = masterOpen ? count++ : 0;
        if (masterOpen)
            fds[masterAt] = {master, short(POLLIN | (typed.empty() ? 0 : POLLOUT)), 0};
        const bool listen = inputOpen && masterOpen && typed.empty();
        const nfds_t inputAt = listen ? count++ : 0;
        if (listen)
            fds[inputAt] = {STDIN_FILENO, POLLIN, 0};
        // A signal's byte is on its pipe once poll is interrupted: poll
        // again, and all that is ready is seen together. Asked to end, the
        // program has a moment to go, then it is killed.
        int ready;
        while ((ready = poll(fds, count, endedBy ? 2000 : -1)) < 0 && errno == EINTR) {
        }
        if (ready == 0 && endedBy)
            stopProgram(SIGKILL);

        bool reap = false;
        char signals[64];
        ssize_t n;
        while ((n = read(signalPipe[0], signals, sizeof signals)) > 0)
            for (ssize_t i = 0; i < n; ++i) {
                const int s = signals[i];
                if (s == SIGCHLD) {
                    reap = true;
                } else if (s == SIGWINCH) {
                    PassWindowSize(master);
                } else if (s == kodrel::run::StopSignal()) {
                    stopAsked = true;
                    stopProgram(SIGKILL);
                } else if (s == SIGTERM || s == SIGHUP) {
                    endedBy = s;
                    stopProgram(s);
                }
            }
        // Once the program has ended, what is left of its output is read
        // below, and what is typed from now on is not the program's (nor a
        // child's it left on its terminal).
        if (reap && waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            break;
        }
        if (errorsOpen && fds[errorsAt].revents)
            readErrors();
        if (masterOpen && (fds[masterAt].revents & (POLLIN | POLLHUP | POLLERR)))
            readOutput();
        if (masterOpen && (fds[masterAt].revents & POLLOUT))
            passTyped();
        if (listen && fds[inputAt].revents) {
            n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n > 0) {
                typed += text.ToProgram(std::string_view(buffer, std::size_t(n)));  // passed once it takes it
            } else if (n == 0 || errno != EINTR) {
                inputOpen = false;
            }
        }
    }

    // The end is told at once: what the program left in its error output is
    // read without waiting for anyone who holds it open still.
    if (errorsOpen)
        readErrors();
    close(errors[0]);
    if (WIFSIGNALED(status)) {
        report.End = stopAsked ? TEnd::Stopped : TEnd::Signal;
        report.Code = stopAsked ? 0 : WTERMSIG(status);
    }
    const std::int64_t exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    const std::string reportError = ReportTheEnd(reportFile, report, exitCode, program, errorOutput);

    // What the program printed last (a child it left may go on printing:
    // half a second of that at most), then the outer terminal as it was.
    const auto drained = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (masterOpen && std::chrono::steady_clock::now() < drained) {
        pollfd wait{master, POLLIN, 0};
        if (poll(&wait, 1, 50) <= 0)
            break;
        readOutput();
    }
    if (rawOuter)
        tcsetattr(STDIN_FILENO, TCSANOW, &outer);
    if (master >= 0)
        close(master);
    return Tell(report, options, errorOutput, reportError, !endedBy);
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

// Ctrl+C and Ctrl+Break are for the program, which ends by them; this one
// stays to report it. (A handler, not the ignoring that a child inherits.)
BOOL WINAPI KeepRunning(DWORD event)
{
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

// Reads what is waiting in the pipe of the program's error output, without
// waiting for more.
void ReadWaiting(HANDLE pipe, std::string& kept)
{
    char buffer[4096];
    DWORD waiting = 0;
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
        DWORD got = 0;
        if (!ReadFile(pipe, buffer, waiting < sizeof buffer ? waiting : sizeof buffer, &got, nullptr) || got == 0)
            return;
        Keep(kept, buffer, got);
    }
}

// Free Pascal for Windows writes the runtime errors of the processor's
// exceptions (200, 216, ...) to the standard output, not to the error
// output: where that is the console, what it shows from the last "Runtime
// error" on, so that the error and its line are known as on Linux.
std::string RuntimeErrorOnTheConsole()
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(out, &info) || info.dwSize.X <= 0)
        return {};
    const SHORT last = info.dwCursorPosition.Y;
    std::string text;
    std::vector<wchar_t> row(static_cast<std::size_t>(info.dwSize.X));
    for (SHORT y = std::max<SHORT>(0, SHORT(last - 60)); y <= last; ++y) {
        DWORD read = 0;
        if (!ReadConsoleOutputCharacterW(out, row.data(), DWORD(row.size()), COORD{0, y}, &read))
            return {};
        std::string line;
        for (DWORD i = 0; i < read; ++i)
            line += row[i] < 0x80 ? char(row[i]) : '?';
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line + "\n";
    }
    const std::size_t at = text.rfind("Runtime error ");
    return at == std::string::npos ? std::string() : text.substr(at);
}

int Run(const TOptions& options)
{
    const std::string& program = options.Program;
    kodrel::run::TReportFile reportFile(FolderOf(program));
    SetConsoleCtrlHandler(KeepRunning, TRUE);
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readErrors = nullptr, writeErrors = nullptr;
    if (!CreatePipe(&readErrors, &writeErrors, &inheritable, 0)) {
        const DWORD error = GetLastError();
        return NotStarted(reportFile, options, error, false, program + " (ошибка " + std::to_string(error) + ")");
    }
    SetHandleInformation(readErrors, HANDLE_FLAG_INHERIT, 0);
    // The program and all it starts, ended together by the stop, and at
    // the latest with kodrel-run.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, kodrel::run::StopEventName(GetCurrentProcessId()).c_str());
    if (stop && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(stop);  // someone else's: no stop through it
        stop = nullptr;
    }

    // The console takes and shows Windows-1251 while the program runs: its
    // text, one byte per letter.
    const UINT inputPage = GetConsoleCP(), outputPage = GetConsoleOutputCP();
    if (inputPage)
        SetConsoleCP(1251);
    if (outputPage)
        SetConsoleOutputCP(1251);

    // Only the three standard handles go on to the program.
    HANDLE handles[3] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE), writeErrors};
    std::vector<HANDLE> passed;
    for (HANDLE handle : handles) {
        DWORD flags = 0;
        if (handle && handle != INVALID_HANDLE_VALUE && GetHandleInformation(handle, &flags) &&
            std::find(passed.begin(), passed.end(), handle) == passed.end()) {
            SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
            passed.push_back(handle);
        }
    }
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributeSpace(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeSpace.data());
    bool listed = size > 0 && InitializeProcThreadAttributeList(attributes, 1, 0, &size) &&
                  UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, passed.data(),
                                            passed.size() * sizeof(HANDLE), nullptr, nullptr);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = handles[0];
    startup.StartupInfo.hStdOutput = handles[1];
    startup.StartupInfo.hStdError = writeErrors;
    startup.lpAttributeList = listed ? attributes : nullptr;
    std::wstring commandLine = L"\"" + Widen(program) + L"\"";
    PROCESS_INFORMATION process{};
    bool started = CreateProcessW(Widen(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                  CREATE_SUSPENDED | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0), nullptr, nullptr,
                                  &startup.StartupInfo, &process);
    if (!started && listed) {
        // A system that takes no list of handles: the inheritable ones.
        const DWORD error = GetLastError();
        if (error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED) {
            startup.StartupInfo.cb = sizeof startup.StartupInfo;
            started = CreateProcessW(Widen(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                     CREATE_SUSPENDED, nullptr, nullptr, &startup.StartupInfo, &process);
        } else {
            SetLastError(error);
        }
    }
    const DWORD startError = GetLastError();
    if (listed)
        DeleteProcThreadAttributeList(attributes);
    CloseHandle(writeErrors);
    if (!started) {
        CloseHandle(readErrors);
        if (inputPage)
            SetConsoleCP(inputPage);
        if (outputPage)
            SetConsoleOutputCP(outputPage);
        return NotStarted(reportFile, options, startError, false,
                          program + " (ошибка " + std::to_string(startError) + ")");
    }
    if (job)
        AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    TReport report;
    report.Started = true;
    report.Process = process.dwProcessId;
    report.Console = GetCurrentProcessId();
    reportFile.Write(kodrel::run::FormatReport(report));

    std::string errorOutput;
    bool stopAsked = false;
    HANDLE waited[2] = {process.hProcess, stop};
    for (;;) {
        const DWORD woke = WaitForMultipleObjects(stop && !stopAsked ? 2 : 1, waited, FALSE, 50);
        ReadWaiting(readErrors, errorOutput);
        if (woke == WAIT_OBJECT_0)
            break;
        if (woke == WAIT_OBJECT_0 + 1) {
            stopAsked = true;
            if (!job || !TerminateJobObject(job, 1))
                TerminateProcess(process.hProcess, 1);
        }
    }
    ReadWaiting(readErrors, errorOutput);
    CloseHandle(readErrors);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (inputPage)
        SetConsoleCP(inputPage);
    if (outputPage)
        SetConsoleOutputCP(outputPage);
    if (stopAsked) {
        report.End = TEnd::Stopped;
    } else if (code >= 0xC0000000u) {
        report.End = TEnd::Exception;
        report.Code = code;
    }
    // What tells a runtime error and its line: the error output, else the
    // console; only the error output is shown again after the explanation.
    const std::string reported = errorOutput.find("Runtime error ") == std::string::npos
                                     ? errorOutput + RuntimeErrorOnTheConsole()
                                     : errorOutput;
    const std::string reportError = ReportTheEnd(reportFile, report, code, program, reported);
    const int status = Tell(report, options, errorOutput, reportError, true);
    if (stop)
        CloseHandle(stop);
    if (job)
        CloseHandle(job);
    return status;
}

#endif  // _WIN32

// The options and the program; false for anything else.
bool ReadArguments(const std::vector<std::string>& args, TOptions& options)
{
    std::size_t at = 0;
    if (at < args.size() && args[at] == "--window-stays") {
        options.WindowStays = true;
        ++at;
    }
    if (at + 1 != args.size() || args[at].empty() || args[at].compare(0, 2, "--") == 0)
        return false;
    options.Program = args[at];
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
#ifndef _WIN32
    std::setlocale(LC_CTYPE, "");
#endif
    TOptions options;
    if (!ReadArguments(kodrel::os::Arguments(argc, argv), options)) {
        Say(kUsage);
        return 2;
    }
    return Run(options);
}
