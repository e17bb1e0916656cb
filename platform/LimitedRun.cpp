/*
 * Runs a program under bounds on processor time, clock time, memory and output, feeds its standard
 * input and gathers both output streams until it ends or passes a bound. On POSIX the request goes
 * through pipes and a fork to a child that sets its own limits before exec, while the parent
 * loops: write, poll, read, check the clock. On Windows a job object holds the system's limits and
 * the loop polls the pipes. Both branches settle on one reason for the end and turn the exit
 * status into the result. Finding programs on PATH and reading environment variables stand beside
 * it.
 */
#include "LimitedRun.h"

#include <chrono>
#include <cstring>
#include <iterator>

#include "FileWrite.h"
#include "RunSupport.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace kodrel::os {

namespace {

using TClock = std::chrono::steady_clock;

// The steady clock keeps a change of the system's time from moving a limit. An int holds about 24
// days of milliseconds.
int MillisecondsSince(TClock::time_point start)
{
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start).count());
}

}  // namespace

#ifndef _WIN32

namespace {

// The sandbox's command before the program's: the system's folders
// read-only, the program's folder writable, a /tmp of its own, nothing else
// of the file system, no network, no other namespace shared, a session of
// its own (no way into the terminal), stopped with whoever started it.
std::vector<std::string> SandboxCommand(const std::string& bwrap, const std::string& folder)
{
    std::vector<std::string> command = {bwrap, "--unshare-all", "--die-with-parent", "--new-session",
                                        "--cap-drop", "ALL"};
    // The -try form passes over a folder that this system does not have, such as /libx32, where a
    // plain bind would make the start fail.
    for (const char* system : {"/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/etc"})
        for (const std::string& piece : {std::string("--ro-bind-try"), std::string(system), std::string(system)})
            command.push_back(piece);
    for (const char* piece : {"--proc", "/proc", "--dev", "/dev", "--tmpfs", "/tmp"})
        command.push_back(piece);
    // Bubblewrap applies its mounts in the order given, so the folder's bind must follow the new
    // /tmp: a folder such as /tmp/x would otherwise be hidden under the empty one.
    for (const std::string& piece : {std::string("--bind"), folder, folder, std::string("--chdir"), folder, std::string("--")})
        command.push_back(piece);
    return command;
}

// A file descriptor closed when it goes.
class TDescriptor {
public:
    TDescriptor() = default;
    explicit TDescriptor(int fd) : fd_(fd) {}
    ~TDescriptor() { Close(); }
    // Not copyable, since two owners would close the same number twice.
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return fd_; }
    void Reset(int fd)
    {
        Close();
        fd_ = fd;
    }
    void Close()
    {
        if (fd_ >= 0)
            close(fd_);
        // With -1 a second Close does nothing; the number may by then belong to another open file.
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// Closed on exec from the start: a program that another thread starts
// meanwhile must not hold an end, or this one's output would not end.
bool MakePipe(TDescriptor& read, TDescriptor& write)
{
    int ends[2];
#ifdef __linux__
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
#else
    if (pipe(ends) != 0)
        return false;
    for (int end : ends)
        fcntl(end, F_SETFD, FD_CLOEXEC);
#endif
    // The ends are handed over on success alone; pipes that RunLimited made before a failing one
    // close with their owners.
    read.Reset(ends[0]);
    write.Reset(ends[1]);
    return true;
}

// The bytes still in a pipe, seen from either end; -1 where the system
// cannot tell.
int PipeHolds(int fd)
{
    int waiting = 0;
    return ioctl(fd, FIONREAD, &waiting) == 0 ? waiting : -1;
}

// The soft value is the one that acts; the hard one is the ceiling up to which a program may raise
// it again.
void SetLimit(int resource, rlim_t soft, rlim_t hard)
{
    struct rlimit limit {};
    limit.rlim_cur = soft;
    limit.rlim_max = hard;
    setrlimit(resource, &limit);
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void StartChild(const TRunRequest& request, char* const* argv, char* const* envp, int input, int output,
                             int errors, int status)
{
    // The copies made by dup2 do not carry the close-on-exec mark, so these three survive exec
    // while the pipe ends themselves close.
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(errors, STDERR_FILENO);
    // A group of its own lets the parent's kill(-child) reach what the program starts as well, as
    // long as that stays in the group.
    setpgid(0, 0);
    // Signals as a new program expects them: none blocked, none ignored.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s : {SIGPIPE, SIGXFSZ, SIGXCPU, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD})
        signal(s, SIG_DFL);
    const TRunLimits& limits = request.Limits;
    if (limits.CpuSeconds > 0) {
        // Whole seconds, rounded up, as the limit takes no fractions: 1.5 gives 2.499, cut to 2,
        // while 2.0 gives 2.999 and stays 2.
        const auto seconds = static_cast<rlim_t>(limits.CpuSeconds + 0.999);
        // At the soft limit the kernel sends SIGXCPU, which a program may catch; one second later
        // the hard limit kills it. RunLimited reads both signals as CpuLimit.
        SetLimit(RLIMIT_CPU, seconds, seconds + 1);
    }
    if (limits.MemoryBytes > 0)
        SetLimit(RLIMIT_AS, limits.MemoryBytes, limits.MemoryBytes);
    if (limits.FileBytes > 0)
        SetLimit(RLIMIT_FSIZE, limits.FileBytes, limits.FileBytes);
    SetLimit(RLIMIT_CORE, 0, 0);
    int error = 0;
    // argv[0] is taken as a path, without a search on PATH, and a relative one counts from Folder.
    // execve returns on failure only, so errno then comes from it or from chdir.
    if (chdir(request.Folder.c_str()) == 0) {
        execve(argv[0], argv, envp);
    }
    error = errno;
    if (write(status, &error, sizeof error) < 0) {
        // the parent then sees the end of the pipe without a number
    }
    // Not exit: that would run the exit handlers and flush the buffers copied from the parent a
    // second time.
    _exit(127);
}

// Writes what it can without blocking; SIGPIPE, for a program that closed
// its input, turned into an error of this call alone.
bool WriteSome(int fd, const std::string& bytes, std::size_t& written)
{
    // Blocked for this thread, the signal of a failed write stays pending and does not end the
    // process.
    sigset_t pipeSignal, before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    const int error = errno;
    if (n < 0 && error == EPIPE) {
        // A zero time takes the pending signal without waiting. This must come before the old mask
        // is restored, which would deliver it.
        const struct timespec now {};
        sigtimedwait(&pipeSignal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (n > 0)
        written += std::size_t(n);
    // A full pipe or an interruption counts as success with nothing written, and the caller tries
    // again. If 65536 of 100000 bytes go in, the next call offers the other 34464.
    return n >= 0 || error == EAGAIN || error == EINTR;
}

}  // namespace

TRunResult RunLimited(const TRunRequest& request)
{
    TRunResult result;
    if (request.Command.empty()) {
        result.Failure = std::strerror(ENOENT);
        return result;
    }
    std::vector<std::string> command = request.Sandbox.empty() ? std::vector<std::string>{}
                                                                : SandboxCommand(request.Sandbox, request.Folder);
    command.insert(command.end(), request.Command.begin(), request.Command.end());
    // Built before the fork, as the child must not allocate memory. The pointers lead into command
    // and environment, which must stay unchanged until the child has started.
    std::vector<char*> argv;
    for (std::string& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = request.Environment;
    std::vector<char*> envp;
    for (std::string& pair : environment)
        envp.push_back(pair.data());
    envp.push_back(nullptr);

    TDescriptor inRead, inWrite, outRead, outWrite, errRead, errWrite, statusRead, statusWrite;
    if (!MakePipe(inRead, inWrite) || !MakePipe(outRead, outWrite) || !MakePipe(errRead, errWrite) ||
        !MakePipe(statusRead, statusWrite)) {
        result.Failure = std::strerror(errno);
        return result;
    }
    const pid_t child = fork();
    if (child < 0) {
        result.Failure = std::strerror(errno);
        return result;
    }
    if (child == 0)
        StartChild(request, argv.data(), environment.empty() ? environ : envp.data(), inRead.Get(), outWrite.Get(),
                   errWrite.Get(), statusWrite.Get());
    setpgid(child, child);  // as the child does, whichever comes first
    // As long as the parent held the child's ends, the output pipes would not end, and the read of
    // the status pipe below would wait for ever.
    inRead.Close();
    outWrite.Close();
    errWrite.Close();
    statusWrite.Close();

    int error = 0;
    ssize_t got;
    // Waits for the child's exec. When it succeeds, the close-on-exec status pipe ends and read
    // returns 0; when it fails, the child's errno arrives whole. With a sandbox this tells of
    // Bubblewrap's start, not the program's.
    do
        got = read(statusRead.Get(), &error, sizeof error);
    while (got < 0 && errno == EINTR);
    if (got == sizeof error) {
        waitpid(child, nullptr, 0);
        result.Failure = std::strerror(error);
        return result;
    }

    // This changes the parent's end alone; the program's reads still block. A blocking write here
    // could lock both sides, with the program stuck on a full output pipe that nobody reads.
    fcntl(inWrite.Get(), F_SETFL, fcntl(inWrite.Get(), F_GETFL) | O_NONBLOCK);
    const TClock::time_point start = TClock::now();
    std::size_t written = 0;
    std::string pending = request.Input;
    bool inputDone = pending.empty();
    bool keySent = request.KeyPress.empty();
    if (inputDone && keySent)
        inWrite.Close();
    int keyReadAt = -1;  // when the key press had been read, in ms since the start
    std::uint64_t outputBytes = 0;
    bool exited = false;
    int exitedAt = 0;
    int status = 0;
    // The child is also killed by its own number, should the group not exist. It is reaped after
    // the loop.
    const auto stop = [&](TRunEnd end) {
        kill(-child, SIGKILL);
        kill(child, SIGKILL);
        result.End = end;
    };
    result.End = TRunEnd::Exited;
    bool stopped = false;

    while (true) {
        // Input first: what the pipe takes now, then the key press once the
        // program has read it all.
        if (inWrite.Get() >= 0 && !inputDone) {
            if (!WriteSome(inWrite.Get(), pending, written)) {
                inWrite.Close();  // the program closed its input
            } else if (written == pending.size()) {
                // Done means handed to the pipe, not yet read by the program; PipeHolds tells the
                // latter.
                inputDone = true;
                if (keySent)
                    inWrite.Close();
            }
        }
        // The key press takes two steps: once the input has been read the key goes out, and when a
        // later round finds the pipe empty again, keyReadAt starts the wait for WaitsForInput.
        if (inWrite.Get() >= 0 && inputDone && !keySent && PipeHolds(inWrite.Get()) == 0) {
            std::size_t keyWritten = 0;
            WriteSome(inWrite.Get(), request.KeyPress, keyWritten);
            keySent = true;
        } else if (inWrite.Get() >= 0 && inputDone && keySent && keyReadAt < 0 && !request.KeyPress.empty() &&
                   PipeHolds(inWrite.Get()) == 0) {
            keyReadAt = MillisecondsSince(start);
        }

        // poll passes over negative descriptors, so a closed stream needs no case of its own, and
        // with both closed the call is a mere pause.
        struct pollfd fds[2] = {{outRead.Get(), POLLIN, 0}, {errRead.Get(), POLLIN, 0}};
        // The program's reading of its input does not wake poll, so the loop looks again after 5
        // ms instead of 20 while it waits for that.
        const bool waitingForDrain = inWrite.Get() >= 0 && (!inputDone || !keySent || keyReadAt < 0);
        poll(fds, 2, waitingForDrain ? 5 : 20);
        TDescriptor* ends[2] = {&outRead, &errRead};
        std::string* into[2] = {&result.Output, &result.Errors};
        // One read of at most 16384 bytes for each stream and round, so the collected output can
        // pass its bound by up to 32768 bytes before the check below.
        for (int k = 0; k < 2; ++k) {
            if (ends[k]->Get() < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[16384];
            const ssize_t n = read(ends[k]->Get(), buffer, sizeof buffer);
            if (n > 0) {
                outputBytes += std::uint64_t(n);
                into[k]->append(buffer, std::size_t(n));
            } else if (n == 0 || errno != EINTR) {
                ends[k]->Close();
            }
        }
        // Not asked again after it has succeeded: the child is reaped then, and its number may go
        // to another process.
        if (!exited && waitpid(child, &status, WNOHANG) == child) {
            exited = true;
            exitedAt = MillisecondsSince(start);
        }
        // Past the bound is past it, whether the program has ended or not.
        if (outputBytes > request.Limits.OutputBytes) {
            stop(TRunEnd::OutputLimit);
            stopped = true;
            break;
        }
        // The exit alone does not end the loop, as output may still lie in the pipes.
        if (exited && outRead.Get() < 0 && errRead.Get() < 0)
            break;
        const int elapsed = MillisecondsSince(start);
        if (exited) {
            // Something it started holds the output open: not for long.
            if (elapsed - exitedAt > 200)
                break;
            continue;
        }
        // Tested before the clock, so a run past both bounds counts as waiting. With the key read
        // at 40 ms and a wait of 1000, it is stopped from 1041 ms on.
        if (keyReadAt >= 0 && elapsed - keyReadAt > request.WaitMilliseconds) {
            stop(TRunEnd::WaitsForInput);
            stopped = true;
            break;
        }
        if (elapsed > request.Limits.WallMilliseconds) {
            stop(TRunEnd::WallLimit);
            stopped = true;
            break;
        }
    }
    kill(-child, SIGKILL);  // whatever it left behind
    if (!exited)
        waitpid(child, &status, 0);
    // Code stays 0 for a stopped run, whose End already says why.
    if (stopped)
        return result;

    if (WIFEXITED(status)) {
        result.Code = WEXITSTATUS(status);
        // Bubblewrap ends as its program did, a signal as 128 and its number.
        if (!request.Sandbox.empty() && result.Code > 128 && result.Code < 128 + 65) {
            // For example, 139 becomes signal 11, while 193 and above remain exit codes.
            result.End = TRunEnd::Signalled;
            result.Code -= 128;
        }
    } else if (WIFSIGNALED(status)) {
        result.End = TRunEnd::Signalled;
        result.Code = WTERMSIG(status);
    }
    // SIGKILL counts too, since the hard processor limit ends with it. Runs that this function
    // stopped itself have already returned.
    if (result.End == TRunEnd::Signalled && (result.Code == SIGXCPU || result.Code == SIGKILL) &&
        request.Limits.CpuSeconds > 0)
        result.End = TRunEnd::CpuLimit;
    return result;
}

std::string LocateProgram(const std::string& name)
{
    // Folders carry the execute permission as well, hence the test for a regular file.
    const auto runnable = [](const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
    };
    if (name.empty())
        return {};
    // A name with a slash is not looked for on PATH. A relative one gets the current folder in
    // front, so that it still holds after the child has changed folder.
    if (name.find('/') != std::string::npos) {
        if (!runnable(name))
            return {};
        if (name[0] == '/')
            return name;
        char here[4096];
        return getcwd(here, sizeof here) ? std::string(here) + "/" + name : name;
    }
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t begin = 0;
    // The <= lets an empty last entry count: with "/bin:" the second round begins at 5, the text's
    // size, and yields the current folder.
    while (begin <= folders.size()) {
        std::size_t end = folders.find(':', begin);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(begin, end - begin);
        if (folder.empty())
            folder = ".";
        const std::string candidate = folder + "/" + name;
        // A relative candidate contains a slash, so the inner call takes the branch above and does
        // not search again.
        if (runnable(candidate))
            return candidate[0] == '/' ? candidate : LocateProgram(candidate);
        begin = end + 1;
    }
    return {};
}

std::string EnvironmentVariable(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    return value ? value : "";
}

#else  // _WIN32

namespace {

// Owns one handle. Null and INVALID_HANDLE_VALUE both count as none, as the system's calls use
// either for a failure.
class THandle {
public:
    THandle() = default;
    ~THandle() { Close(); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    HANDLE Get() const { return handle_; }
    // For calls that fill in a handle; the holder must be empty, or the old handle would be lost
    // unclosed.
    HANDLE* Out() { return &handle_; }
    void Close()
    {
        if (handle_ && handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

// Reads what a pipe holds without blocking; false once it has ended.
bool ReadAvailable(HANDLE pipe, std::string& into, std::uint64_t& total)
{
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
        return false;
    // Asking for no more than the peek reported keeps ReadFile from blocking: 40000 bytes are read
    // as 16384, 16384 and 7232.
    while (available > 0) {
        char buffer[16384];
        DWORD got = 0;
        if (!ReadFile(pipe, buffer, DWORD(sizeof buffer < available ? sizeof buffer : available), &got, nullptr))
            return false;
        into.append(buffer, got);
        total += got;
        available -= got;
    }
    return true;
}

}  // namespace

TRunResult RunLimited(const TRunRequest& request)
{
    TRunResult result;
    if (request.Command.empty()) {
        result.Failure = SystemErrorText(ERROR_FILE_NOT_FOUND);
        return result;
    }
    std::wstring line = CommandLine(request.Command);
    // A row of null-ended texts closed by one more null: A=1, null, B=2, null, null.
    std::wstring environment;
    for (const std::string& pair : request.Environment)
        environment += Widen(pair) + L'\0';
    environment += L'\0';

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    THandle inRead, inWrite, outRead, outWrite, errRead, errWrite;
    const std::string input = request.Input + request.KeyPress;
    // The whole input fits the pipe, so that it is written at once.
    if (!CreatePipe(inRead.Out(), inWrite.Out(), &inherit, DWORD(input.size() + 4096)) ||
        !CreatePipe(outRead.Out(), outWrite.Out(), &inherit, 0) || !CreatePipe(errRead.Out(), errWrite.Out(), &inherit, 0)) {
        result.Failure = SystemErrorText(GetLastError());
        return result;
    }
    // Both ends of each pipe were made inheritable. A program that inherited inWrite would hold
    // its own input open and not see it end.
    for (HANDLE own : {inWrite.Get(), outRead.Get(), errRead.Get()})
        SetHandleInformation(own, HANDLE_FLAG_INHERIT, 0);

    THandle job;
    *job.Out() = CreateJobObjectW(nullptr, nullptr);
    if (job.Get()) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        // Closing the job's last handle kills what is in it, so a return from this function also
        // ends what the program left running.
        limits.BasicLimitInformation.LimitFlags =
            JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
        if (request.Limits.CpuSeconds > 0) {
            limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_TIME;
            // The limit counts units of 100 nanoseconds, so 2 seconds are 20000000, and it covers
            // user time, not kernel time.
            limits.BasicLimitInformation.PerProcessUserTimeLimit.QuadPart =
                LONGLONG(request.Limits.CpuSeconds * 10000000.0);
        }
        if (request.Limits.MemoryBytes > 0) {
            limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
            limits.ProcessMemoryLimit = SIZE_T(request.Limits.MemoryBytes);
        }
        SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead.Get();
    startup.hStdOutput = outWrite.Get();
    startup.hStdError = errWrite.Get();
    PROCESS_INFORMATION process{};
    const std::wstring folder = Widen(request.Folder);
    // Suspended, so that the program is put into the job before its first instruction and what it
    // starts later belongs to the job too. The command line has to be a writable buffer, and the
    // Unicode flag goes with the wide environment block.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, 
                        request.Environment.empty() ? nullptr : environment.data(),
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        result.Failure = SystemErrorText(GetLastError());
        return result;
    }
    THandle processHandle, threadHandle;
    *processHandle.Out() = process.hProcess;
    *threadHandle.Out() = process.hThread;
    if (job.Get())
        AssignProcessToJobObject(job.Get(), process.hProcess);
    ResumeThread(process.hThread);
    inRead.Close();
    outWrite.Close();
    errWrite.Close();

    DWORD written = 0;
    WriteFile(inWrite.Get(), input.data(), DWORD(input.size()), &written, nullptr);
    // With a key press the input stays open, so a program that reads on waits until the clock
    // bound stops it.
    if (request.KeyPress.empty())
        inWrite.Close();

    const TClock::time_point start = TClock::now();
    std::uint64_t outputBytes = 0;
    result.End = TRunEnd::Exited;
    bool stopped = false;
    while (true) {
        // The wait also sets the loop's pace. The pipes are emptied in each round, or a program
        // with much output would block on a full one and not end.
        const DWORD wait = WaitForSingleObject(process.hProcess, 10);
        ReadAvailable(outRead.Get(), result.Output, outputBytes);
        ReadAvailable(errRead.Get(), result.Errors, outputBytes);
        if (wait == WAIT_OBJECT_0)
            break;
        if (outputBytes > request.Limits.OutputBytes) {
            result.End = TRunEnd::OutputLimit;
            stopped = true;
        } else if (MillisecondsSince(start) > request.Limits.WallMilliseconds) {
            result.End = TRunEnd::WallLimit;
            stopped = true;
        }
        // The job goes first, with what the program started; the process is then ended by itself,
        // should there be no job.
        if (stopped) {
            if (job.Get())
                TerminateJobObject(job.Get(), 1);
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, INFINITE);
            return result;
        }
    }
    ReadAvailable(outRead.Get(), result.Output, outputBytes);
    ReadAvailable(errRead.Get(), result.Errors, outputBytes);
    if (outputBytes > request.Limits.OutputBytes) {
        result.End = TRunEnd::OutputLimit;  // past the bound is past it, ended or not
        return result;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    if (job.Get())
        TerminateJobObject(job.Get(), 1);  // whatever it left behind
    result.Code = code;
    // Status codes for errors begin here, and an unhandled exception ends a process with one. Code
    // keeps it unsigned: 0xC0000005 stays 3221225477.
    if (code >= 0xC0000000u) {
        result.End = TRunEnd::Signalled;
        FILETIME created, ended, kernel, user;
        if (request.Limits.CpuSeconds > 0 && GetProcessTimes(process.hProcess, &created, &ended, &kernel, &user)) {
            // The two halves join to a count of 100 nanoseconds. From 95 percent on, the end is
            // put down to the limit: for 2 seconds, from 1.9.
            const double seconds = double((ULONGLONG(user.dwHighDateTime) << 32) | user.dwLowDateTime) / 1e7;
            if (seconds >= request.Limits.CpuSeconds * 0.95)
                result.End = TRunEnd::CpuLimit;
        }
    }
    return result;
}

std::string LocateProgram(const std::string& name)
{
    if (name.empty())
        return {};
    const std::wstring wide = Widen(name);
    const bool hasFolder = wide.find_first_of(L"\\/") != std::wstring::npos;
    const auto runnable = [](const std::wstring& path) {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    };
    const auto full = [](const std::wstring& path) {
        wchar_t buffer[MAX_PATH * 4];
        const DWORD length = GetFullPathNameW(path.c_str(), DWORD(std::size(buffer)), buffer, nullptr);
        return length > 0 && length < std::size(buffer) ? Narrow(buffer) : Narrow(path);
    };
    // The suffix is compared without regard to case: "tool" becomes "tool.exe", "tool.EXE" stays
    // as it is.
    const bool hasSuffix = wide.size() > 4 && _wcsicmp(wide.c_str() + wide.size() - 4, L".exe") == 0;
    const std::wstring withSuffix = hasSuffix ? wide : wide + L".exe";
    if (hasFolder) {
        if (runnable(wide))
            return full(wide);
        return runnable(withSuffix) ? full(withSuffix) : std::string();
    }
    const wchar_t* path = _wgetenv(L"PATH");
    const std::wstring folders = path ? path : L"";
    std::size_t begin = 0;
    while (begin < folders.size()) {
        std::size_t end = folders.find(L';', begin);
        if (end == std::wstring::npos)
            end = folders.size();
        const std::wstring folder = folders.substr(begin, end - begin);
        // Empty entries are skipped here; in the POSIX branch they stand for the current folder.
        if (!folder.empty()) {
            const std::wstring candidate = folder + L"\\" + withSuffix;
            if (runnable(candidate))
                return full(candidate);
        }
        begin = end + 1;
    }
    return {};
}

std::string EnvironmentVariable(const std::string& name)
{
    const wchar_t* value = _wgetenv(Widen(name).c_str());
    return value ? Narrow(value) : std::string();
}

#endif  // _WIN32

}  // namespace kodrel::os
