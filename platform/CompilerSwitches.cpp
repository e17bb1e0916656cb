#include "CompilerSwitches.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "LimitedRun.h"

namespace kodrel::os {

namespace fs = std::filesystem;

namespace {

fs::path PathOf(const std::string& utf8)
{
    return fs::u8path(utf8);
}

std::string Utf8(const fs::path& path)
{
    return path.lexically_normal().u8string();
}

bool IsFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The names of the folders in a folder, in descending order (the newest
// version first).
std::vector<std::string> SubfolderNames(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code kind;
        if (entry->is_directory(kind))
            names.push_back(entry->path().filename().u8string());
    }
    std::sort(names.rbegin(), names.rend());
    return names;
}

}  // namespace

std::vector<std::string> CompilerSwitches(const std::string& messageFile)
{
    std::vector<std::string> switches = {"-Cr", "-Co", "-Ci", "-gl", "-vq"};
    if (!messageFile.empty())
        switches.push_back("-Fr" + messageFile);
    return switches;
}

std::string FindMessageFile(const std::string& compiler)
{
    const std::string name = "errorru.msg";
    const fs::path given = fs::absolute(PathOf(compiler));
    std::error_code error;
    const fs::path real = fs::canonical(given, error);
    std::vector<fs::path> folders = {given.parent_path()};
    if (!error && real.parent_path() != given.parent_path())
        folders.push_back(real.parent_path());

    std::vector<fs::path> found;
    for (const fs::path& bin : folders) {
        for (const fs::path& path : {bin / "msg" / name, bin / ".." / "msg" / name, bin / ".." / ".." / "msg" / name})
            if (IsFile(path))
                found.push_back(path.lexically_normal());
        const fs::path lib = bin / ".." / "lib";
        std::vector<fs::path> fpcFolders = {lib / "fpc"};
        for (const std::string& triplet : SubfolderNames(lib))
            fpcFolders.push_back(lib / triplet / "fpc");
        for (const fs::path& fpc : fpcFolders)
            for (const std::string& version : SubfolderNames(fpc))
                if (IsFile(fpc / version / "msg" / name))
                    found.push_back((fpc / version / "msg" / name).lexically_normal());
    }
    // Where several versions are installed, the compiler's own (its name
    // ends in the version, as Debian's x86_64-linux-gnu-fpc-3.2.2 does).
    const std::string realName = error ? std::string() : real.filename().u8string();
    for (const fs::path& path : found) {
        const std::string version = path.parent_path().parent_path().filename().u8string();
        const std::string ending = "-" + version;
        if (realName.size() > ending.size() &&
            realName.compare(realName.size() - ending.size(), ending.size(), ending) == 0)
            return Utf8(path);
    }
    return found.empty() ? std::string() : Utf8(found.front());
}

std::string FindCompiler()
{
    const std::string named = EnvironmentVariable("KODREL_FPC");
    return LocateProgram(named.empty() ? "fpc" : named);
}

}  // namespace kodrel::os
