#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kodrel::test {

// A folder of its own under the system's temporary folder, removed with all it
// holds when the object goes.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

struct TProcessResult {
    int ExitStatus = -1;  // -1 when the process did not exit normally
    int Signal = 0;       // the signal that ended it, if one did (POSIX)
    std::string Out;
    std::string Err;
};

struct TProcessOptions {
    std::string Input;                     // its standard input
    std::vector<std::string> Environment;  // NAME=VALUE, added to ours
    std::string StdinPath;                 // its standard input from this file (POSIX), not Input
    std::string StdoutPath;                // its standard output, when not collected
    bool CloseStdout = false;              // started with standard output closed
};

// Runs argv[0] with exactly these arguments (no shell), standard input from
// the given text, and collects what it writes.
TProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input = {});
TProcessResult RunProcess(const std::vector<std::string>& argv, const TProcessOptions& options);

#ifndef _WIN32
// A process started and not yet waited for, to send it a signal on the way.
// Stopping signals have their default effect in it.
class TStartedProcess {
public:
    TStartedProcess(const std::vector<std::string>& argv, const TProcessOptions& options);
    ~TStartedProcess();  // kills it if it still runs
    TStartedProcess(const TStartedProcess&) = delete;
    TStartedProcess& operator=(const TStartedProcess&) = delete;

    void Signal(int signal);
    // Whether it has ended by now, without waiting.
    bool Ended();
    TProcessResult Wait();
    long Pid() const;

private:
    struct TState;
    std::unique_ptr<TState> state_;
};
#endif

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// The full path of a program on PATH, or empty.
std::string FindProgram(const std::string& name);

// True when running under CI, where a missing tool is a failure, not a skip.
bool UnderCi();

}  // namespace kodrel::test
