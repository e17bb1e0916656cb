#include "Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace kodrel::test {

namespace fs = std::filesystem;

TTempDir::TTempDir()
{
    std::string pattern = (fs::temp_directory_path() / "kodrel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TTempDir::~TTempDir()
{
    std::error_code ec;
    fs::remove_all(path_, ec);
}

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

struct TStartedProcess::TState {
    TTempDir Io;
    pid_t Pid = 0;
    bool Waited = false;
    TProcessOptions Options;
};

TStartedProcess::TStartedProcess(const std::vector<std::string>& argv, const TProcessOptions& options)
    : state_(std::make_unique<TState>())
{
    state_->Options = options;
    const fs::path in = state_->Io / "in", out = state_->Io / "out", err = state_->Io / "err";
    WriteFile(in, options.Input);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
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
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
        environment.emplace_back(*variable);
    environment.insert(environment.end(), options.Environment.begin(), options.Environment.end());
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    const int spawned = posix_spawnp(&state_->Pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + argv[0]);
}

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

TProcessResult TStartedProcess::Wait()
{
    int status = 0;
    waitpid(state_->Pid, &status, 0);
    state_->Waited = true;
    TProcessResult result;
    result.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (state_->Options.StdoutPath.empty() && !state_->Options.CloseStdout)
        result.Out = ReadFile(state_->Io / "out");
    result.Err = ReadFile(state_->Io / "err");
    return result;
}

TProcessResult RunProcess(const std::vector<std::string>& argv, const TProcessOptions& options)
{
    return TStartedProcess(argv, options).Wait();
}

TProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input)
{
    TProcessOptions options;
    options.Input = input;
    return RunProcess(argv, options);
}

std::string FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const fs::path candidate = fs::path(folder) / name;
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

bool UnderCi()
{
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

}  // namespace kodrel::test
