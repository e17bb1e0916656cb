/*
 * Supplies what running programs needs from the system, once for POSIX and once for Windows:
 * folders with random names, bounded reading of regular files, child processes that write to a
 * file, process groups and stopping signals. A folder made here is known by an identity, its
 * device and file number, which later checks and the removal compare with what the path names by
 * then. Folders left behind are recognised by the process number in their names and removed once
 * that process is gone. TChildProcess starts a program and is polled for its end; TProcessGroup is
 * handed a process number and kills that process with its group or job.
 */
#include "RunSupport.h"

#include "FileWrite.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kodrel::os {

namespace {

// The generator is seeded once, at the first call, and shared by later ones. The 62 matches the
// length of the character set without its ending null.
std::string RandomCharacters(int count)
{
    static std::mt19937 random(std::random_device{}());
    static const char characters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string text;
    for (int i = 0; i < count; ++i)
        text += characters[random() % 62];
    return text;
}

}  // namespace

// Accepts the prefix, a process number, a dash and six letters or digits. For
// "kodrel-run-4711-a1B2c3" the digits begin at 11, the dash stands at 15 and the size must be 15 +
// 7 = 22. The caller's process is set on success alone.
bool IsPrivateFolderName(const std::string& name, std::int64_t& process)
{
    static const std::string prefix = "kodrel-run-";
    if (name.compare(0, prefix.size(), prefix) != 0)
        return false;
    std::size_t at = prefix.size();
    std::int64_t number = 0;
    const std::size_t digits = at;
    // At most 18 digits, so the number cannot overflow 64 bits; a longer one fails at the test for
    // the dash.
    while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])) && at - digits < 18)
        number = number * 10 + (name[at++] - '0');
    if (at == digits || at >= name.size() || name[at] != '-' || name.size() != at + 7)
        return false;
    for (std::size_t i = at + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    process = number;
    return true;
}

#ifndef _WIN32

bool MakePrivateFolder(const std::string& parent, const std::string& prefix, std::string& path,
                       TFolderIdentity& identity, std::string& error)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = parent + "/" + prefix + RandomCharacters(6);
        // mkdir fails on a name that exists in whatever form, a link included, so success means
        // that the folder is new. A taken name gets another try, up to 100; other errors end the
        // search at once.
        if (mkdir(name.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            error = std::strerror(errno);
            return false;
        }
        struct stat st {};
        // The mode as asked, whatever the umask; lstat then names the folder.
        if (chmod(name.c_str(), 0700) != 0 || lstat(name.c_str(), &st) != 0) {
            // The message is taken before rmdir, which may change errno.
            error = std::strerror(errno);
            rmdir(name.c_str());
            return false;
        }
        path = name;
        // Device and inode tell this folder from another that later takes its name.
        identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
        return true;
    }
    error = std::strerror(EEXIST);
    return false;
}

// Same requires a real folder, this user's, closed to group and others, with the device and inode
// noted when it was made. A mode of 0700 leaves nothing under the mask 077; 0750 leaves 050 and
// counts as Replaced.
TFolderState CheckPrivateFolder(const std::string& path, const TFolderIdentity& identity)
{
    struct stat st {};
    // lstat looks at a link itself, so a link put in the folder's place is Replaced. So is a path
    // that cannot be looked at for a reason other than ENOENT.
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? TFolderState::Missing : TFolderState::Replaced;
    const bool same = S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0 &&
                      static_cast<std::uint64_t>(st.st_dev) == identity.Device &&
                      static_cast<std::uint64_t>(st.st_ino) == identity.File;
    return same ? TFolderState::Same : TFolderState::Replaced;
}

// Tests the folder and each one above it, because whoever may rename entries in a higher folder
// can swap the whole path below. Culprit names the first step that fails, seen from the root.
TParentCheck CheckParentFolder(const std::string& folder)
{
    TParentCheck check;
    // Links are resolved first, so the walk covers the folders really passed through. The result
    // is allocated by the system and has to be freed.
    char* resolved = realpath(folder.c_str(), nullptr);
    if (!resolved) {
        check.Missing = errno == ENOENT || errno == ENOTDIR;
        check.Culprit = folder;
        return check;
    }
    const std::string real = resolved;
    std::free(resolved);
    // From the root down: "/", "/tmp", "/tmp/x".
    std::vector<std::string> steps = {"/"};
    for (std::size_t at = 1; at < real.size();) {
        std::size_t next = real.find('/', at);
        if (next == std::string::npos)
            next = real.size();
        steps.push_back(real.substr(0, next));
        at = next + 1;
    }
    for (const std::string& step : steps) {
        struct stat st {};
        if (lstat(step.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            check.Missing = true;
            check.Culprit = step;
            return check;
        }
        // Owned by root or by this user; another owner could change the permissions at will.
        const bool owned = st.st_uid == 0 || st.st_uid == geteuid();
        // Writing by group or others is accepted with the sticky bit, under which users cannot
        // rename or remove each other's entries: a /tmp of mode 1777 passes, one of 0777 does not.
        const bool shared = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0;
        if (!owned || shared) {
            check.Culprit = step;
            check.OthersOwn = !owned;
            return check;
        }
    }
    check.Safe = true;
    // Callers that go on with Real instead of the given path do not pass through its links again.
    check.Real = real;
    return check;
}

namespace {

// Folders deeper than this are not walked (each level holds a descriptor).
constexpr int kDeepestFolder = 200;

bool RemoveEntry(int parent, const char* name, const TFolderIdentity* identity, bool top, int depth);

// Empties the folder open as `folder`, entry by entry, relative to it.
bool RemoveContents(int folder, int depth)
{
    // closedir closes the descriptor that fdopendir was given, so it gets a copy; the original is
    // still needed for the removals.
    const int reading = dup(folder);
    DIR* entries = reading < 0 ? nullptr : fdopendir(reading);
    if (!entries) {
        if (reading >= 0)
            close(reading);
        return false;
    }
    // Names are gathered before anything is removed, since changing a folder while it is being
    // read can make readdir skip entries.
    std::vector<std::pair<std::string, bool>> names;  // and whether it may be a folder
    while (const dirent* entry = readdir(entries)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name, entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN);
    }
    closedir(entries);
    bool removed = true;
    for (const auto& [name, folderLike] : names) {
        // Plain entries go with one call. If that fails, or the entry may be a folder, RemoveEntry
        // finds out what it is. DT_UNKNOWN comes from file systems that do not tell.
        if (!folderLike && unlinkat(folder, name.c_str(), 0) == 0)
            continue;
        if (!RemoveEntry(folder, name.c_str(), nullptr, false, depth + 1))
            removed = false;
    }
    return removed;
}

// A folder of the user's own is opened without following a link, emptied
// and removed; below the top, anything else is unlinked (a link itself,
// never what it names).
bool RemoveEntry(int parent, const char* name, const TFolderIdentity* identity, bool top, int depth)
{
    if (depth > kDeepestFolder)
        return false;
    // Opening comes first and the checks use the open descriptor, so what is checked is the very
    // folder that gets emptied, even if the name is changed meanwhile.
    const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (folder < 0) {
        // An entry that is already gone counts as removed.
        if (errno == ENOENT)
            return true;
        // ENOTDIR and ELOOP mean a file or a link, which may be unlinked below the top. At the top
        // a folder is expected, so anything else is left alone.
        if (top || (errno != ENOTDIR && errno != ELOOP))
            return false;
        return unlinkat(parent, name, 0) == 0 || errno == ENOENT;
    }
    struct stat st {};
    // Folders of other users are not entered. The identity is compared where one is given, which
    // is at the top; entries below are passed null.
    bool removed = fstat(folder, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
    if (removed && identity)
        removed = static_cast<std::uint64_t>(st.st_dev) == identity->Device &&
                  static_cast<std::uint64_t>(st.st_ino) == identity->File && (st.st_mode & 077) == 0;
    if (removed)
        removed = RemoveContents(folder, depth);
    close(folder);
    // AT_REMOVEDIR takes an empty folder only, so whatever could not be removed inside also keeps
    // the folder.
    return removed && (unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT);
}

}  // namespace

// The name is looked up relative to the opened parent. With a null identity the owner is still
// checked, but not which folder it is.
bool RemoveOwnFolder(const std::string& parent, const std::string& name, const TFolderIdentity* identity)
{
    const int folder = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool removed = RemoveEntry(folder, name.c_str(), identity, true, 0);
    close(folder);
    return removed;
}

// Nothing is touched unless the parent passes CheckParentFolder. Failures to remove are passed
// over, and a later call finds the same names again.
void RemoveLeftFolders(const std::string& parent)
{
    const TParentCheck check = CheckParentFolder(parent);
    if (!check.Safe)
        return;
    const int folder = open(check.Real.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    std::vector<std::string> left;
    const int reading = dup(folder);
    if (DIR* entries = reading < 0 ? nullptr : fdopendir(reading)) {
        const std::int64_t self = getpid();
        while (const dirent* entry = readdir(entries)) {
            std::int64_t process = 0;
            // A process number that the system has given to another program makes its folder look
            // in use, and it stays until that one ends too.
            if (IsPrivateFolderName(entry->d_name, process) && process != self && !ProcessRuns(process))
                left.emplace_back(entry->d_name);
        }
        closedir(entries);
    } else if (reading >= 0) {
        close(reading);
    }
    for (const std::string& name : left)
        RemoveEntry(folder, name.c_str(), nullptr, true, 0);
    close(folder);
}

bool ReadRegularFile(const std::string& path, std::size_t most, std::string& bytes, bool fromEnd)
{
    bytes.clear();
    // O_NONBLOCK keeps the open from waiting on a named pipe without a writer, and O_NOFOLLOW
    // refuses a link as the last part of the path. The type is then checked on the open file, not
    // on the name.
    const int file = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat st {};
    if (fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(file);
        return false;
    }
    // The last part of a longer file: with 5000 bytes and a most of 1000, reading starts at 4000.
    // A shorter file is read from its beginning.
    if (fromEnd && st.st_size > static_cast<off_t>(most))
        lseek(file, st.st_size - static_cast<off_t>(most), SEEK_SET);
    // The buffer takes the full bound at first, whatever the file's size, and is cut to what was
    // read.
    bytes.resize(most);
    std::size_t got = 0;
    // One read may return less than asked, so it goes on to the bound or the end of the file. An
    // error other than an interruption stops it too, with the bytes read so far kept.
    while (got < most) {
        const ssize_t n = read(file, &bytes[got], most - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    close(file);
    return true;
}

// Neither stops the child nor waits for it.
TChildProcess::~TChildProcess() = default;

// Returns once the program has been executed or has failed to be. The file for its output must not
// exist yet, and both its output streams go there; its input is empty.
bool TChildProcess::Start(const std::vector<std::string>& arguments, const std::string& folder,
                          const std::string& output, std::string& error)
{
    if (arguments.empty()) {
        error = std::strerror(EINVAL);
        return false;
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // O_EXCL makes the open fail on an existing file or link, so nothing is overwritten.
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int failure[2] = {-1, -1};
    if (out < 0 || input < 0 || pipe(failure) != 0) {
        error = std::strerror(errno);
        for (int fd : {out, input})
            if (fd >= 0)
                close(fd);
        return false;
    }
    fcntl(failure[0], F_SETFD, FD_CLOEXEC);
    fcntl(failure[1], F_SETFD, FD_CLOEXEC);
    // Asked before the fork, as sysconf is not among the calls allowed in the child. The bound
    // keeps the child's loop short where the system's limit is huge or unknown.
    const long openMax = sysconf(_SC_OPEN_MAX);
    const int highest = openMax > 0 && openMax < 65536 ? static_cast<int>(openMax) : 65536;
    const pid_t child = fork();
    if (child == 0) {
        // Only calls that are safe between fork and exec from here on.
        setsid();
        // A blocked set of signals and ignored signals outlast exec, so the program would
        // otherwise start with this process's.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        int failed = 0;
        if (chdir(folder.c_str()) != 0 || dup2(input, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) {
            failed = errno;
        } else {
            // Nothing of this process's own goes to the terminal.
            for (int fd = 3; fd < highest; ++fd)
                if (fd != failure[1])
                    fcntl(fd, F_SETFD, FD_CLOEXEC);
            // No search on PATH. The folder has changed by now, so a relative argv[0] counts from
            // there.
            execv(argv[0], argv.data());
            failed = errno;
        }
        if (write(failure[1], &failed, sizeof failed) < 0) {
            // the parent then sees an end without a start
        }
        _exit(127);
    }
    // Kept before the closes below can change it.
    const int forkError = errno;
    // With this end open in the parent, the read below would not see the pipe end after a
    // successful exec.
    close(failure[1]);
    close(out);
    close(input);
    if (child < 0) {
        close(failure[0]);
        error = std::strerror(forkError);
        return false;
    }
    int failed = 0;
    ssize_t got;
    // A successful exec closes the child's end and the read gives 0; a failed start gives a whole
    // errno value.
    while ((got = read(failure[0], &failed, sizeof failed)) < 0 && errno == EINTR) {
    }
    close(failure[0]);
    process_ = child;
    if (got == sizeof failed) {
        // A child that failed to start is reaped here, and ended_ then keeps Ended from waiting
        // for it again.
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        ended_ = true;
        status_ = 127;
        error = std::strerror(failed);
        return false;
    }
    return true;
}

// Does not block. Once the end is seen it is remembered, because a reaped child cannot be waited
// for twice. A child that was not started counts as ended.
bool TChildProcess::Ended()
{
    if (ended_ || process_ <= 0)
        return true;
    int status = 0;
    const pid_t got = waitpid(static_cast<pid_t>(process_), &status, WNOHANG);
    if (got == 0 || (got < 0 && errno == EINTR))
        return false;
    ended_ = true;
    // If waitpid fails for good, the child counts as ended with its status fields left as they
    // were.
    if (got > 0) {
        signalled_ = WIFSIGNALED(status);
        // One field for both cases: the signal's number when signalled_ is set, the exit code
        // otherwise.
        status_ = signalled_ ? WTERMSIG(status) : WEXITSTATUS(status);
    }
    return true;
}

bool AllowsPrograms(const std::string& folder)
{
    struct statvfs fs {};
    if (statvfs(folder.c_str(), &fs) != 0)
        return true;  // the start itself then says what is wrong
    return (fs.f_flag & ST_NOEXEC) == 0;
}

std::int64_t CurrentProcess()
{
    return getpid();
}

// Signal 0 sends nothing and just tests that the process exists; EPERM means that it does, under
// another user. Zero and below are refused first, since kill would take them for groups or for all
// processes.
bool ProcessRuns(std::int64_t process)
{
    if (process <= 0)
        return false;
    return kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
}

TProcessGroup::~TProcessGroup() = default;

void TProcessGroup::Adopt(std::int64_t process)
{
    process_ = process;
}

// Setting process_ to 0 makes a second call do nothing, when the number might already belong to
// another process. The killed child still has to be reaped by its parent.
void TProcessGroup::Stop()
{
    if (process_ <= 0)
        return;
    kill(-static_cast<pid_t>(process_), SIGKILL);
    kill(static_cast<pid_t>(process_), SIGKILL);  // should it not lead its group
    process_ = 0;
}

void LeadNewProcessGroup()
{
    setpgid(0, 0);
}

namespace {

// The writing end of the pipe from WriteSignal to the main code; -1 until StoppingSignalsPipe has
// made it.
int signalPipe = -1;

// Runs as a signal handler, so it is limited to write, and errno is put back for the code it
// interrupted.
void WriteSignal(int signal)
{
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    if (write(signalPipe, &byte, 1) < 0) {
        // full: one byte is waiting already, which is enough
    }
    errno = saved;
}

}  // namespace

// Returns the reading end, which becomes readable when a stopping signal arrives, or -1 on failure
// and on a second call.
int StoppingSignalsPipe()
{
    if (signalPipe >= 0)
        return -1;  // one reader only
    int ends[2];
    if (pipe(ends) != 0)
        return -1;
    for (int end : ends) {
        fcntl(end, F_SETFD, FD_CLOEXEC);
        // Neither end may block: the handler would hang on a full pipe, and DrainStoppingSignals
        // on an empty one.
        fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    // Set before the handlers are installed, since a signal may come right after.
    signalPipe = ends[1];
    for (int s : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction action {};
        if (sigaction(s, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            continue;  // ignored by whoever started us (nohup): stays so
        action.sa_handler = WriteSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(s, &action, nullptr);
    }
    return ends[0];
}

// Ends when the empty pipe makes read return -1, so it needs the non-blocking end from
// StoppingSignalsPipe.
void DrainStoppingSignals(int pipe)
{
    char bytes[64];
    while (read(pipe, bytes, sizeof bytes) > 0) {
    }
}

#else  // _WIN32

namespace {

using kodrel::os::Widen;

// The system allocates the text and LocalFree gives it back. Line ends and full stops are cut from
// its end; a number without a text gives "Error 5", for example.
std::string Describe(DWORD error)
{
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<char*>(&text), 0,
                   nullptr);
    std::string cause = text ? text : "Error " + std::to_string(error);
    LocalFree(text);
    while (!cause.empty() && (cause.back() == '\n' || cause.back() == '\r' || cause.back() == '.'))
        cause.pop_back();
    return cause;
}

// Fails for what is not a plain folder, junctions and symbolic links included. The missing flag
// tells a path that is not there from one that names something else, which CheckPrivateFolder
// needs.
bool IdentityOf(const std::wstring& path, TFolderIdentity& identity, bool& missing)
{
    missing = false;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return false;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    // Opening a folder needs the backup flag; the reparse flag opens a link itself should one have
    // taken the place since the check above.
    HANDLE folder = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(folder, &information);
    CloseHandle(folder);
    if (!known)
        return false;
    // The file's index comes in two halves: high 1 and low 2 give 4294967298.
    identity = {information.dwVolumeSerialNumber,
                (std::uint64_t(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
    return true;
}

}  // namespace

bool MakePrivateFolder(const std::string& parent, const std::string& prefix, std::string& path,
                       TFolderIdentity& identity, std::string& error)
{
    // The user's temporary folder is the user's own; a new folder in it
    // takes its permissions.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = parent + "\\" + prefix + RandomCharacters(6);
        if (!CreateDirectoryW(Widen(name).c_str(), nullptr)) {
            if (GetLastError() == ERROR_ALREADY_EXISTS)
                continue;
            error = Describe(GetLastError());
            return false;
        }
        bool missing = false;
        if (!IdentityOf(Widen(name), identity, missing)) {
            error = Describe(GetLastError());
            RemoveDirectoryW(Widen(name).c_str());
            return false;
        }
        path = name;
        return true;
    }
    error = Describe(ERROR_ALREADY_EXISTS);
    return false;
}

TFolderState CheckPrivateFolder(const std::string& path, const TFolderIdentity& identity)
{
    TFolderIdentity now;
    bool missing = false;
    if (!IdentityOf(Widen(path), now, missing))
        return missing ? TFolderState::Missing : TFolderState::Replaced;
    return now.Device == identity.Device && now.File == identity.File ? TFolderState::Same : TFolderState::Replaced;
}

// The user's temporary folder is the user's own profile's: others may not
// change it.
TParentCheck CheckParentFolder(const std::string& folder)
{
    TParentCheck check;
    const DWORD attributes = GetFileAttributesW(Widen(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        check.Missing = true;
        check.Culprit = folder;
        return check;
    }
    check.Safe = true;
    // The path is handed back as given, without resolving links.
    check.Real = folder;
    return check;
}

namespace {

// Removes what `path` names: a folder that is no link, with all in it; a
// link (a junction or a symbolic link) or a file itself, never what a link
// names.
bool RemoveTree(const std::wstring& path, bool top)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
    // Tested before the folder flag, because a junction carries both and would otherwise be walked
    // into.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (top)
            return false;
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str());
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (top)
            return false;
        // DeleteFileW refuses a file marked read-only.
        if (attributes & FILE_ATTRIBUTE_READONLY)
            SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        return DeleteFileW(path.c_str());
    }
    bool removed = true;
    WIN32_FIND_DATAW entry{};
    HANDLE found = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (found != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name != L"." && name != L".." && !RemoveTree(path + L"\\" + name, false))
                removed = false;
        } while (FindNextFileW(found, &entry));
        // Closed before the removal, as an open search handle can keep the folder from going.
        FindClose(found);
    }
    return RemoveDirectoryW(path.c_str()) && removed;
}

}  // namespace

bool RemoveOwnFolder(const std::string& parent, const std::string& name, const TFolderIdentity* identity)
{
    const std::string path = parent + "\\" + name;
    if (identity && CheckPrivateFolder(path, *identity) != TFolderState::Same)
        return false;
    return RemoveTree(Widen(path), true);
}

void RemoveLeftFolders(const std::string& parent)
{
    WIN32_FIND_DATAW entry{};
    HANDLE found = FindFirstFileW((Widen(parent) + L"\\kodrel-run-*").c_str(), &entry);
    if (found == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::string> left;
    do {
        // The size counts the ending null: 22 ASCII characters give 23, and a string of 22.
        const int size = WideCharToMultiByte(CP_UTF8, 0, entry.cFileName, -1, nullptr, 0, nullptr, nullptr);
        std::string name(size > 0 ? size - 1 : 0, '\0');
        if (size > 1)
            WideCharToMultiByte(CP_UTF8, 0, entry.cFileName, -1, &name[0], size, nullptr, nullptr);
        std::int64_t process = 0;
        // The search pattern is broader than the names in use, so each one is checked in full.
        if (IsPrivateFolderName(name, process) && process != CurrentProcess() && !ProcessRuns(process))
            left.push_back(name);
    } while (FindNextFileW(found, &entry));
    FindClose(found);
    for (const std::string& name : left)
        RemoveOwnFolder(parent, name);
}

bool ReadRegularFile(const std::string& path, std::size_t most, std::string& bytes, bool fromEnd)
{
    bytes.clear();
    HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information{};
    LARGE_INTEGER size{};
    // A link is opened as itself and refused here, as are folders, pipes and devices.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        !GetFileSizeEx(file, &size)) {
        CloseHandle(file);
        return false;
    }
    if (fromEnd && size.QuadPart > static_cast<LONGLONG>(most)) {
        LARGE_INTEGER from{};
        from.QuadPart = size.QuadPart - static_cast<LONGLONG>(most);
        SetFilePointerEx(file, from, nullptr, FILE_BEGIN);
    }
    bytes.resize(most);
    std::size_t got = 0;
    DWORD n = 0;
    while (got < most && ReadFile(file, &bytes[got], static_cast<DWORD>(most - got), &n, nullptr) && n > 0)
        got += n;
    bytes.resize(got);
    CloseHandle(file);
    return true;
}

namespace {

// One argument as the C runtime's parsing of a command line takes it back.
std::wstring Quoted(const std::wstring& argument)
{
    // An empty argument needs its quotes, or it would vanish from the line. Backslashes alone need
    // none, as they are plain characters unless a quote follows.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, each backslash is doubled and one more escapes the quote: two
        // backslashes and a quote become five and a quote. Before other characters they stay as
        // they are.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // Doubled at the end too, because the closing quote follows them and would otherwise be
    // escaped.
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

}  // namespace

std::wstring CommandLine(const std::vector<std::string>& arguments)
{
    std::wstring line;
    // Quoted returns at least two quotes, so the line is empty for the first argument alone and
    // the spaces fall between arguments.
    for (const std::string& argument : arguments)
        line += (line.empty() ? L"" : L" ") + Quoted(Widen(argument));
    return line;
}

// Closing the handle does not end the child.
TChildProcess::~TChildProcess()
{
    if (handle_)
        CloseHandle(handle_);
}

bool TChildProcess::Start(const std::vector<std::string>& arguments, const std::string& folder,
                          const std::string& output, std::string& error)
{
    if (arguments.empty()) {
        error = Describe(ERROR_INVALID_PARAMETER);
        return false;
    }
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // CREATE_NEW fails if the file exists, as O_EXCL does on POSIX. The handle is inheritable so
    // that the child can write to it.
    HANDLE out = CreateFileW(Widen(output).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                               0, nullptr);
    if (out == INVALID_HANDLE_VALUE || input == INVALID_HANDLE_VALUE) {
        error = Describe(GetLastError());
        for (HANDLE h : {out, input})
            if (h != INVALID_HANDLE_VALUE)
                CloseHandle(h);
        return false;
    }
    std::wstring commandLine = CommandLine(arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = out;
    startup.hStdError = out;
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(Widen(arguments[0]).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_NEW_PROCESS_GROUP, nullptr, Widen(folder).c_str(), &startup, &process);
    // Taken before the closes, which may change the last error.
    const DWORD failure = GetLastError();
    CloseHandle(out);
    CloseHandle(input);
    if (!started) {
        error = Describe(failure);
        return false;
    }
    CloseHandle(process.hThread);
    // While the handle is held, the exit code stays readable and the process number is not given
    // to another process.
    handle_ = process.hProcess;
    process_ = process.dwProcessId;
    return true;
}

bool TChildProcess::Ended()
{
    if (ended_ || !handle_)
        return true;
    if (WaitForSingleObject(handle_, 0) != WAIT_OBJECT_0)
        return false;
    DWORD code = 0;
    GetExitCodeProcess(handle_, &code);
    ended_ = true;
    // Codes above the int range turn negative: 0xC0000005 becomes -1073741819.
    status_ = static_cast<int>(code);
    return true;
}

bool AllowsPrograms(const std::string&)
{
    return true;
}

std::int64_t CurrentProcess()
{
    return GetCurrentProcessId();
}

bool ProcessRuns(std::int64_t process)
{
    HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(process));
    // Access denied means that a process with this number exists.
    if (!handle)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    // A process that has ended can still be opened while someone holds a handle to it, so the exit
    // code decides.
    const bool runs = GetExitCodeProcess(handle, &code) && code == STILL_ACTIVE;
    CloseHandle(handle);
    return runs;
}

// The job is set to kill on close, so this also ends the adopted processes still running in it.
TProcessGroup::~TProcessGroup()
{
    if (job_)
        CloseHandle(job_);
}

// The job is made at the first call and later processes join the same one. What an adopted process
// starts from then on belongs to it as well.
void TProcessGroup::Adopt(std::int64_t process)
{
    process_ = process;
    if (!job_) {
        job_ = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (job_)
            SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    // These two rights are what putting a process into a job requires.
    HANDLE handle = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(process));
    if (handle) {
        if (job_)
            AssignProcessToJobObject(job_, handle);
        CloseHandle(handle);
    }
}

void TProcessGroup::Stop()
{
    if (job_)
        TerminateJobObject(job_, 1);
    // Ends the process adopted last by its own number as well, should it not be in a job.
    HANDLE handle = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(process_));
    if (handle) {
        TerminateProcess(handle, 1);
        CloseHandle(handle);
    }
    process_ = 0;
}

// Nothing to do here: the job takes the place of the group.
void LeadNewProcessGroup() {}

// The same answer as a failure on POSIX, so the caller has no pipe to watch.
int StoppingSignalsPipe()
{
    return -1;
}

void DrainStoppingSignals(int) {}

#endif  // _WIN32

}  // namespace kodrel::os
