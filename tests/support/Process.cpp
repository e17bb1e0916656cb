// Running programs and temporary folders for the tests, with a POSIX and a
// Windows branch.

#include "Process.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable; the constructor of TStartedProcess
// copies the child's environment from it.
extern char** environ;
#endif

namespace kodrel::test {

namespace fs = std::filesystem;

// Throws when no folder can be made, so an object that exists has a folder of its own.
TTempDir::TTempDir()
{
#ifdef _WIN32
    std::random_device random;
    // create_directory returns false for a folder that already exists, so a name already taken
    // leads to another random number, up to 100 times.
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const fs::path candidate = fs::temp_directory_path() / ("kodrel-test-" + std::to_string(random()));
        std::error_code ec;
        if (fs::create_directory(candidate, ec))
            path_ = candidate;
    }
    if (path_.empty())
        throw std::runtime_error("cannot create a temporary folder");
#else
    // mkdtemp replaces the X's in place, hence a writable string, which afterwards holds the real
    // path.
    std::string pattern = (fs::temp_directory_path() / "kodrel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
#endif
}

TTempDir::~TTempDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// Binary mode keeps line ends as they are. A file that can't be opened reads as an empty string,
// not as an error.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

#ifndef _WIN32

// Waited means that the child has been reaped and Status is final; its Pid must not be waited for
// again. Io lives as long as the state, so the output files remain readable until then.
struct TStartedProcess::TState {
    TTempDir Io;
    pid_t Pid = 0;
    bool Waited = false;
    int Status = 0;
    TProcessOptions Options;
};

TStartedProcess::TStartedProcess(const std::vector<std::string>& argv, const TProcessOptions& options)
    : state_(std::make_unique<TState>())
{
    state_->Options = options;
    // Files stand in for pipes, so a child with much output never blocks on a full pipe while
    // nobody reads. The input must be written before the start, as the child opens it at once.
    const fs::path in = state_->Io / "in", out = state_->Io / "out", err = state_->Io / "err";
    WriteFile(in, options.Input);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, options.StdinPath.empty() ? in.c_str() : options.StdinPath.c_str(),
                                     O_RDONLY, 0);
    if (options.CloseStdout)
        posix_spawn_file_actions_addclose(&actions, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, options.StdoutPath.empty() ? out.c_str()
                                                                                : options.StdoutPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    // Whatever this process ignores or holds back, the child starts fresh.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    // Ignored signals and the signal mask would otherwise be inherited, and a test that sends a
    // signal could find the child deaf to it.
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
        environment.emplace_back(*variable);
    environment.insert(environment.end(), options.Environment.begin(), options.Environment.end());
    // Pointers are taken only once environment is complete: growing it later could move the
    // strings and leave them dangling.
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    // Looks the program up in PATH when its name has no slash. Failure comes back as the return
    // value, not through errno.
    const int spawned = posix_spawnp(&state_->Pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // A throwing constructor never reaches the destructor, so no kill is sent with a Pid that was
    // not set; the temporary folder still goes with state_.
    if (spawned != 0)
        throw std::runtime_error("cannot start " + argv[0]);
}

// A child nobody waited for is killed and then reaped, so it neither outlives the test nor stays a
// zombie. Its folder is removed after that.
TStartedProcess::~TStartedProcess()
{
    if (!state_->Waited) {
        kill(state_->Pid, SIGKILL);
        waitpid(state_->Pid, nullptr, 0);
    }
}

void TStartedProcess::Signal(int signal)
{
    kill(state_->Pid, signal);
}

long TStartedProcess::Pid() const
{
    return state_->Pid;
}

bool TStartedProcess::Ended()
{
    // WNOHANG returns 0 while the child runs. Once it has ended this call reaps it, so the status
    // is kept for a later Wait.
    if (!state_->Waited && waitpid(state_->Pid, &state_->Status, WNOHANG) == state_->Pid)
        state_->Waited = true;
    return state_->Waited;
}

TProcessResult TStartedProcess::Wait()
{
    if (!state_->Waited)
        waitpid(state_->Pid, &state_->Status, 0);
    state_->Waited = true;
    const int status = state_->Status;
    TProcessResult result;
    // An exit with 3 gives ExitStatus 3 and Signal 0; a death by SIGKILL gives -1 and 9.
    result.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // Out stays empty when the output was closed or sent to a path of the caller's.
    if (state_->Options.StdoutPath.empty() && !state_->Options.CloseStdout)
        result.Out = ReadFile(state_->Io / "out");
    result.Err = ReadFile(state_->Io / "err");
    return result;
}

TProcessResult RunProcess(const std::vector<std::string>& argv, const TProcessOptions& options)
{
    // The temporary lives until the result is built, so the output is read before its folder
    // disappears.
    return TStartedProcess(argv, options).Wait();
}

#else  // _WIN32

namespace {

std::wstring Widen(const std::string& utf8)
{
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
    if (utf8.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
    return wide;
}

// One argument as the C runtime's command-line parser reads it back.
std::wstring Quoted(const std::wstring& arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return arg;
    std::wstring quoted = L"\"";
    // Backslashes matter only before a quote: a"b becomes "a\"b", while the one in C:\x y stays
    // single.
    for (std::size_t i = 0;; ++i) {
        std::size_t backslashes = 0;
        while (i < arg.size() && arg[i] == L'\\') {
            ++i;
            ++backslashes;
        }
        if (i == arg.size()) {
            quoted.append(backslashes * 2, L'\\');
            break;
        }
        if (arg[i] == L'"')
            quoted.append(backslashes * 2 + 1, L'\\');
        else
            quoted.append(backslashes, L'\\');
        quoted += arg[i];
    }
    return quoted + L"\"";
}

HANDLE Inheritable(const fs::path& path, DWORD access, DWORD disposition)
{
    // TRUE makes the handle inheritable, without which the child could not use it as a standard
    // stream.
    SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
    return CreateFileW(path.wstring().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &security, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

TProcessResult RunProcess(const std::vector<std::string>& argv, const TProcessOptions& options)
{
    TTempDir io;
    const fs::path in = io / "in", out = io / "out", err = io / "err";
    WriteFile(in, options.Input);

    std::wstring commandLine;
    for (const std::string& arg : argv)
        commandLine += (commandLine.empty() ? L"" : L" ") + Quoted(Widen(arg));
    std::wstring environment;
    // The block is a run of null-terminated strings closed by one more null. With no extra
    // variables it stays empty and a null pointer is passed, so the child inherits this process's
    // environment.
    if (!options.Environment.empty()) {
        wchar_t* own = GetEnvironmentStringsW();
        for (const wchar_t* v = own; *v; v += wcslen(v) + 1)
            environment.append(v).push_back(L'\0');
        FreeEnvironmentStringsW(own);
        for (const std::string& v : options.Environment)
            environment.append(Widen(v)).push_back(L'\0');
        environment.push_back(L'\0');
    }

    HANDLE input = Inheritable(in, GENERIC_READ, OPEN_EXISTING);
    HANDLE output = options.CloseStdout ? INVALID_HANDLE_VALUE
                                        : Inheritable(options.StdoutPath.empty() ? out : fs::u8path(options.StdoutPath),
                                                      GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE error = Inheritable(err, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                       environment.empty() ? nullptr : environment.data(), nullptr, &startup, &process);
    // The child holds its own copies, so these are closed at once, whether or not it started.
    for (HANDLE h : {input, output, error})
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    if (!started)
        throw std::runtime_error("cannot start " + argv[0]);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);

    TProcessResult result;
    result.ExitStatus = int(status);
    if (options.StdoutPath.empty() && !options.CloseStdout)
        result.Out = ReadFile(out);
    result.Err = ReadFile(err);
    return result;
}

#endif  // _WIN32

TProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input)
{
    TProcessOptions options;
    options.Input = input;
    return RunProcess(argv, options);
}

std::string FindProgram(const std::string& name)
{
#ifdef _WIN32
    wchar_t found[MAX_PATH];
    // The extension is added only to a name without one; not found gives an empty string.
    if (SearchPathW(nullptr, fs::u8path(name).wstring().c_str(), L".exe", MAX_PATH, found, nullptr) == 0)
        return {};
    return fs::path(found).u8string();
#else
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    // The first folder with an executable match wins. Empty entries are skipped, and an unset PATH
    // finds nothing.
    while (std::getline(folders, folder, ':')) {
        const fs::path candidate = fs::path(folder) / name;
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
#endif
}

bool UnderCi()
{
    const char* ci = std::getenv("CI");
    // Only the exact text "true" counts; "1" or an unset variable gives false.
    return ci && std::string(ci) == "true";
}

}  // namespace kodrel::test
