#pragma once

#include <filesystem>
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
    std::string Out;
    std::string Err;
};

// Runs argv[0] with exactly these arguments (no shell), standard input from
// the given text, and collects what it writes.
TProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input = {});

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// The full path of a program on PATH, or empty.
std::string FindProgram(const std::string& name);

// True when running under CI, where a missing tool is a failure, not a skip.
bool UnderCi();

}  // namespace kodrel::test
