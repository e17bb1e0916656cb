/*
 * Finds a Free Pascal compiler and its errorru.msg file, and builds the switches to run it with.
 * FindCompiler searches the places that DefaultCompilerPlaces collects; a compiler's path leads
 * FindMessageFile to the message file, whose path CompilerSwitches turns into a switch. Paths go
 * in and out as UTF-8 strings, and an empty string means that nothing was found.
 */
#include "CompilerSwitches.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "LimitedRun.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace kodrel::os {

namespace fs = std::filesystem;

namespace {

// A path built straight from a std::string would be read in the system's narrow encoding on
// Windows, which need not be UTF-8.
fs::path PathOf(const std::string& utf8)
{
    return fs::u8path(utf8);
}

// The normal form is worked out on the text alone: "bin/../msg" becomes "msg" without a look at
// the disk or at symbolic links.
std::string Utf8(const fs::path& path)
{
    return path.lexically_normal().u8string();
}

// The error_code overload makes a path that is missing or can't be examined count as no file,
// instead of throwing.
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
    // A folder that can't be opened gives an empty list. increment(error) is used because ++ could
    // throw in the middle of the listing; the names read before a failure are kept.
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
    // Checks of ranges, overflow and input/output, line numbers in run-time error traces, and
    // message numbers in the compiler's output.
    std::vector<std::string> switches = {"-Cr", "-Co", "-Ci", "-gl", "-vq"};
    if (!messageFile.empty())
        switches.push_back("-Fr" + messageFile);
    return switches;
}

std::string FindMessageFile(const std::string& compiler)
{
    const std::string name = "errorru.msg";
    // Made absolute so that a bare relative name still has a parent folder to search from.
    const fs::path given = fs::absolute(PathOf(compiler));
    std::error_code error;
    // The compiler may be started through a symbolic link, as /usr/bin/fpc often is; the files
    // then lie near the link's target, so both folders are searched, the given one first.
    const fs::path real = fs::canonical(given, error);
    std::vector<fs::path> folders = {given.parent_path()};
    if (!error && real.parent_path() != given.parent_path())
        folders.push_back(real.parent_path());

    std::vector<fs::path> found;
    for (const fs::path& bin : folders) {
        // The last form fits a Windows installation: from 3.2.2/bin/x86_64-win64 two steps up lead
        // to 3.2.2/msg.
        for (const fs::path& path : {bin / "msg" / name, bin / ".." / "msg" / name, bin / ".." / ".." / "msg" / name})
            if (IsFile(path))
                found.push_back(path.lexically_normal());
        // The Unix layouts: from /usr/bin these are /usr/lib/fpc/3.2.2/msg and, with a triplet
        // folder, /usr/lib/x86_64-linux-gnu/fpc/3.2.2/msg.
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
        // The folder above msg: "3.2.2" for fpc/3.2.2/msg/errorru.msg. The hyphen put before it
        // keeps a name ending in "-13.2.2" from matching.
        const std::string version = path.parent_path().parent_path().filename().u8string();
        const std::string ending = "-" + version;
        if (realName.size() > ending.size() &&
            realName.compare(realName.size() - ending.size(), ending.size(), ending) == 0)
            return Utf8(path);
    }
    // No version matched the compiler's name, so the order of the search decides.
    return found.empty() ? std::string() : Utf8(found.front());
}

// InstalledCompilers lists the targets in this order, and FindCompiler takes the first file that
// exists, so the order is a preference.
const char* const kCompilerTargets[2] = {"x86_64-win64", "i386-win32"};

namespace {

// Whether version a ("3.2.2") is older than b, number by number.
bool OlderVersion(const std::string& a, const std::string& b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        // A number that is missing counts as 0, so "3.2" and "3.2.0" are equal. "3.2.2" is older
        // than "3.10.0" because 2 < 10, though as text it would sort after it.
        unsigned long x = 0, y = 0;
        while (i < a.size() && a[i] >= '0' && a[i] <= '9')
            x = x * 10 + unsigned(a[i++] - '0');
        while (j < b.size() && b[j] >= '0' && b[j] <= '9')
            y = y * 10 + unsigned(b[j++] - '0');
        if (x != y)
            return x < y;
        if (i < a.size() && (a[i] < '0' || a[i] > '9'))
            ++i;
        if (j < b.size() && (b[j] < '0' || b[j] > '9'))
            ++j;
    }
    // Equal versions must give false both ways, as std::sort requires of its comparison.
    return false;
}

// fpc.exe of every version under `root`, the newest first, the 64-bit one
// first, as Kodrel is.
[[maybe_unused]] std::vector<std::string> InstalledCompilers(const fs::path& root)
{
    std::vector<std::string> versions = SubfolderNames(root);
    // The arguments are swapped to put the newest first.
    std::sort(versions.begin(), versions.end(), [](const std::string& a, const std::string& b) { return OlderVersion(b, a); });
    std::vector<std::string> compilers;
    // The paths are only composed here; FindCompiler checks which of them exist.
    for (const std::string& version : versions)
        for (const char* target : kCompilerTargets)
            compilers.push_back(Utf8(root / PathOf(version) / "bin" / target / "fpc.exe"));
    return compilers;
}

}  // namespace

TCompilerPlaces DefaultCompilerPlaces()
{
    TCompilerPlaces places;
#ifdef _WIN32
    std::wstring own(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, own.data(), DWORD(own.size()));
    // The length returned excludes the terminating null and is 0 on failure, which leaves the
    // folder empty.
    own.resize(length);
    places.ApplicationFolder = fs::path(own).parent_path().u8string();
#else
    // On Linux this link points to the running program; if it can't be read, the folder stays
    // empty.
    std::error_code error;
    places.ApplicationFolder = fs::read_symlink("/proc/self/exe", error).parent_path().u8string();
#endif
    places.SystemDrive = EnvironmentVariable("SystemDrive");
    if (places.SystemDrive.empty())
        places.SystemDrive = "C:";
    return places;
}

std::string ShippedCompiler(const std::string& applicationFolder)
{
    return Utf8(PathOf(applicationFolder) / "fpc" / "bin" / "x86_64-win64" / "ppcx64.exe");
}

std::string FindCompiler([[maybe_unused]] const TCompilerPlaces& places)
{
    const std::string named = EnvironmentVariable("KODREL_FPC");
    if (!named.empty()) {
        // A path is taken as it is: one that cannot start is told so when
        // it is started, not taken for a missing compiler.
        if (named.find_first_of("/\\") != std::string::npos)
            return IsFile(PathOf(named)) ? Utf8(fs::absolute(PathOf(named))) : std::string();
        // A bare name is looked up as a program, and the answer is final: the default places
        // aren't tried once the variable is set.
        return LocateProgram(named);
    }
#ifdef _WIN32
    // Candidates stand in order of preference: the shipped compiler, the one LocateProgram finds,
    // then the installed versions under each root.
    std::vector<std::string> candidates = {ShippedCompiler(places.ApplicationFolder)};
    if (const std::string onPath = LocateProgram("fpc"); !onPath.empty())
        candidates.push_back(onPath);
    // The backslash matters: "C:" joined with "FPC" would give "C:FPC", which is relative to the
    // drive's current folder.
    const fs::path drive = PathOf(places.SystemDrive + "\\");
    for (const fs::path& root : {drive / "FPC", drive / "lazarus" / "fpc"})
        for (const std::string& compiler : InstalledCompilers(root))
            candidates.push_back(compiler);
    for (const std::string& candidate : candidates)
        if (IsFile(PathOf(candidate)))
            return Utf8(fs::absolute(PathOf(candidate)));
    return {};
#else
    return LocateProgram("fpc");
#endif
}

}  // namespace kodrel::os
