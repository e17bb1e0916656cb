// The contact of kodrel-gen and of the window's save with the operating
// system (files, standard output and error, the arguments), with a POSIX and
// a Windows branch.

#include "FileWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kodrel::os {

namespace fs = std::filesystem;

namespace {

const TWriteError kStreamWriteError{};

TWriteError CancelledError()
{
    TWriteError error;
    error.Cancelled = true;
    return error;
}

bool Cancelled(const TWriteControl& control)
{
    return control.Cancel && control.Cancel->load();
}

// A file that cannot be created, named by its absolute path. Paths are UTF-8
// on every system.
TWriteError CreateError(const std::string& target, std::string cause)
{
    std::error_code ec;
    const fs::path full = fs::absolute(fs::u8path(target), ec);
    while (!cause.empty() && cause.back() == '.')
        cause.pop_back();
    return {ec ? target : full.u8string(), cause};
}

// A temporary name in the target's folder: short, whatever the target's
// length, so that a target name of up to the system's limit still works.
std::string TemporaryName()
{
    static std::mt19937 random(std::random_device{}());
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = ".kodrel-";
    for (int i = 0; i < 8; ++i)
        name += digits[random() % 36];
    return name + ".tmp";
}

}  // namespace

std::string TWriteError::Message() const
{
    if (!IsCreateError())
        return "Stream write error.";
    return "Cannot create file \"" + Path + "\". " + Cause + ".";
}

#ifndef _WIN32

namespace {

// The named temporary file that a stopping signal must remove, as a folder
// and a name in it; the name is empty while there is none.
int pendingFolder = -1;
char pendingName[64];

void RemovePendingAndStop(int signal)
{
    if (pendingName[0] != '\0')
        unlinkat(pendingFolder, pendingName, 0);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

constexpr int kStoppingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Changes the pending name with the stopping signals held back, so that a
// handler never sees half a name.
void SetPending(int folder, const std::string& name)
{
    sigset_t stopping, previous;
    sigemptyset(&stopping);
    for (int s : kStoppingSignals)
        sigaddset(&stopping, s);
    sigprocmask(SIG_BLOCK, &stopping, &previous);
    pendingFolder = folder;
    std::strncpy(pendingName, name.c_str(), sizeof pendingName - 1);
    pendingName[sizeof pendingName - 1] = '\0';
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void ClearPending()
{
    SetPending(-1, std::string());
}

}  // namespace

void RemoveTemporaryOnStoppingSignals()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (int s : kStoppingSignals) {
        struct sigaction action {};
        if (sigaction(s, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            continue;  // ignored by whoever started us: stays so
        action.sa_handler = RemovePendingAndStop;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(s, &action, nullptr);
    }
}

namespace {

class TFd {
public:
    explicit TFd(int fd = -1) : fd_(fd) {}
    ~TFd()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return fd_; }
    // Closes now; false when closing reports an error.
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || close(fd) == 0;
    }

private:
    int fd_;
};

enum class TWritten { All, Failed, Cancelled };

// Writes all the bytes. Where the file would block (opened without
// blocking), it is waited for in steps of a tenth of a second, after each of
// which the control may cancel.
TWritten WriteAll(int fd, const std::string& bytes, const TWriteControl& control)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (Cancelled(control))
            return TWritten::Cancelled;
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{fd, POLLOUT, 0};
            poll(&ready, 1, 100);
            continue;
        }
        if (written <= 0)
            return TWritten::Failed;
        done += static_cast<std::size_t>(written);
    }
    return TWritten::All;
}

bool WriteAll(int fd, const std::string& bytes)
{
    return WriteAll(fd, bytes, TWriteControl{}) == TWritten::All;
}

// SIGPIPE held back in this thread while it lives, so that a reader gone
// away makes a write fail (EPIPE) instead of ending the process; one that
// came meanwhile is taken before it goes.
class TBrokenPipeHeld {
public:
    TBrokenPipeHeld()
    {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~TBrokenPipeHeld()
    {
        if (!sigismember(&previous_, SIGPIPE)) {
            sigset_t pending;
            const timespec none{0, 0};
            while (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) &&
                   sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    TBrokenPipeHeld(const TBrokenPipeHeld&) = delete;
    TBrokenPipeHeld& operator=(const TBrokenPipeHeld&) = delete;

private:
    sigset_t pipe_;
    sigset_t previous_;
};

// Where a new file for the target goes: the target itself, or, when it is a
// dangling symbolic link, the name at the end of its chain of links.
std::string FinalName(const std::string& target)
{
    std::string name = target;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return name;
        std::string link(PATH_MAX, '\0');
        const ssize_t length = readlink(name.c_str(), link.data(), link.size());
        if (length < 0)
            return name;
        link.resize(static_cast<std::size_t>(length));
        const fs::path next(link);
        name = next.is_absolute() ? link : (fs::path(name).parent_path() / next).string();
    }
    return name;
}

// Writes into an existing file that is not a regular one, as ">" would; a
// FIFO without a reader is waited for or refused, as the control says.
void WriteInto(const std::string& target, const struct stat& existing, const std::string& bytes,
               const TWriteControl& control)
{
    const int blocking = control.WaitForReader ? 0 : O_NONBLOCK;
    TFd file(open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | blocking));
    if (file.Get() < 0 && errno == ENXIO && S_ISFIFO(existing.st_mode) && !control.WaitForReader) {
        TWriteError error = CreateError(target, "Nobody reads it");
        error.NoReader = true;
        throw error;
    }
    if (file.Get() < 0)
        throw CreateError(target, std::strerror(errno));
    const TBrokenPipeHeld held;
    switch (WriteAll(file.Get(), bytes, control)) {
    case TWritten::All:
        break;
    case TWritten::Cancelled:
        throw CancelledError();
    case TWritten::Failed:
        throw kStreamWriteError;
    }
    if (!file.Close())
        throw kStreamWriteError;
}

// An unnamed file in the folder where the system has them, else a new named
// one, which is then pending for the stopping signals. Gives the file and
// whether it has a name yet.
std::pair<int, std::string> CreateTemporary(int folder, const std::string& target)
{
#ifdef O_TMPFILE
    const int unnamed = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed >= 0)
        return {unnamed, std::string()};
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
        throw CreateError(target, std::strerror(errno));
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = TemporaryName();
        SetPending(folder, name);
        const int named = openat(folder, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (named >= 0)
            return {named, name};
        ClearPending();
        if (errno != EEXIST)
            throw CreateError(target, std::strerror(errno));
    }
    throw CreateError(target, std::strerror(EEXIST));
}

// Gives an unnamed file a temporary name in its folder.
std::string NameTemporary(int file, int folder, const std::string& target)
{
    const std::string self = "/proc/self/fd/" + std::to_string(file);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = TemporaryName();
        SetPending(folder, name);
        if (linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            linkat(file, "", folder, name.c_str(), AT_EMPTY_PATH) == 0)
            return name;
        ClearPending();
        if (errno != EEXIST)
            throw CreateError(target, std::strerror(errno));
    }
    throw CreateError(target, std::strerror(EEXIST));
}

}  // namespace

void WriteFileAtomically(const std::string& target, const std::string& bytes, const TWriteControl& control)
{
    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT)
        throw CreateError(target, std::strerror(errno));
    if (exists && S_ISDIR(existing.st_mode))
        throw CreateError(target, std::strerror(EISDIR));
    if (exists && !S_ISREG(existing.st_mode))
        return WriteInto(target, existing, bytes, control);

    // The file itself, whatever links lead to it.
    std::string real;
    if (exists) {
        char resolved[PATH_MAX];
        if (!realpath(target.c_str(), resolved))
            throw CreateError(target, std::strerror(errno));
        real = resolved;
        if (faccessat(AT_FDCWD, real.c_str(), W_OK, AT_EACCESS) != 0)
            throw CreateError(target, std::strerror(errno));
    } else {
        real = FinalName(target);
    }
    const fs::path realPath(real);
    const std::string name = realPath.filename().string();
    std::string folderName = realPath.parent_path().string();
    if (folderName.empty())
        folderName = ".";
    TFd folder(open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0)
        throw CreateError(target, std::strerror(errno));

    const std::pair<int, std::string> created = CreateTemporary(folder.Get(), target);
    TFd file(created.first);
    std::string temporary = created.second;
    const auto fail = [&](const TWriteError& error) {
        if (!temporary.empty())
            unlinkat(folder.Get(), temporary.c_str(), 0);
        ClearPending();
        throw error;
    };
    switch (WriteAll(file.Get(), bytes, control)) {
    case TWritten::All:
        break;
    case TWritten::Cancelled:
        fail(CancelledError());
        break;
    case TWritten::Failed:
        fail(kStreamWriteError);
        break;
    }
    if (fsync(file.Get()) != 0)
        fail(kStreamWriteError);
    if (exists) {
        // Owner and group first, where the process may set them, since
        // setting them can clear mode bits; then the mode.
        if (fchown(file.Get(), existing.st_uid, existing.st_gid) != 0 &&
            fchown(file.Get(), static_cast<uid_t>(-1), existing.st_gid) != 0) {
            // kept as the process made it
        }
        fchmod(file.Get(), existing.st_mode & 07777);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(file.Get(), 0666 & ~mask);
    }
    try {
        if (temporary.empty())
            temporary = NameTemporary(file.Get(), folder.Get(), target);
    } catch (const TWriteError& error) {
        fail(error);
    }
    if (!file.Close())
        fail(kStreamWriteError);
    if (Cancelled(control))
        fail(CancelledError());
    if (renameat(folder.Get(), temporary.c_str(), folder.Get(), name.c_str()) != 0)
        fail(CreateError(target, std::strerror(errno)));
    ClearPending();
    fsync(folder.Get());  // the new name on the disk too, where the system allows
}

void WriteStandardOutput(const std::string& bytes)
{
    if (!WriteAll(STDOUT_FILENO, bytes))
        throw kStreamWriteError;
}

#else  // _WIN32

std::wstring Widen(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
    return wide;
}

std::string Narrow(const std::wstring& wide)
{
    if (wide.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string SystemErrorText(unsigned long error)
{
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring cause = text ? text : L"Error " + std::to_wstring(error);
    LocalFree(text);
    while (!cause.empty() && (cause.back() == L'\n' || cause.back() == L'\r' || cause.back() == L' ' ||
                              cause.back() == L'.'))
        cause.pop_back();
    return Narrow(cause);
}

namespace {

bool WriteAll(HANDLE file, const std::string& bytes, const TWriteControl& control = {})
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (Cancelled(control))
            return false;
        DWORD written = 0;
        const DWORD chunk = DWORD(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

// How long a file that another program holds open is waited for: 20
// rounds 100 ms apart.
constexpr int kHeldRounds = 20;
constexpr DWORD kHeldPause = 100;

// Opening a file so held is a sharing violation; renaming onto it is one
// too, or, under Wine, access denied.
bool HeldByAnother(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
}

// The error of opening the file as its replacement would, where another
// program holds it so; else 0.
DWORD HeldError(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return 0;
    }
    const DWORD error = GetLastError();
    return HeldByAnother(error) ? error : 0;
}

// The temporary file that Ctrl+C or the console's closing must remove.
wchar_t pendingTemporary[32768];

BOOL WINAPI RemovePending(DWORD)
{
    if (pendingTemporary[0] != L'\0')
        DeleteFileW(pendingTemporary);  // opened for sharing deletion: gone when closed
    return FALSE;                        // and then the usual end
}

void SetPending(const std::wstring& path)
{
    wcsncpy(pendingTemporary, path.c_str(), sizeof pendingTemporary / sizeof *pendingTemporary - 1);
}

}  // namespace

void RemoveTemporaryOnStoppingSignals()
{
    static const bool handled = SetConsoleCtrlHandler(RemovePending, TRUE);
    (void)handled;
}

void WriteFileAtomically(const std::string& target, const std::string& bytes, const TWriteControl& control)
{
    std::wstring path = Widen(target);

    // What is there: nothing, a folder, a disk file (through any link), or
    // something else, a device or a pipe, which is written into.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw CreateError(target, std::strerror(EISDIR));
    HANDLE existing = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing != INVALID_HANDLE_VALUE) {
        const DWORD type = GetFileType(existing);
        wchar_t real[32768];
        const DWORD length = GetFinalPathNameByHandleW(existing, real, 32768, FILE_NAME_NORMALIZED);
        CloseHandle(existing);
        if (type != FILE_TYPE_DISK) {
            HANDLE into = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (into == INVALID_HANDLE_VALUE)
                throw CreateError(target, SystemErrorText(GetLastError()));
            const bool written = WriteAll(into, bytes, control);
            CloseHandle(into);
            if (Cancelled(control))
                throw CancelledError();
            if (!written)
                throw kStreamWriteError;
            return;
        }
        if (length > 0 && length < 32768)
            path.assign(real, length);  // the file itself, whatever links lead to it
    }
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY))
        throw CreateError(target, std::strerror(EACCES));

    const fs::path folder = fs::path(path).parent_path();
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = (folder / Widen(TemporaryName())).wstring();
        SetPending(temporary);
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            const DWORD error = GetLastError();
            SetPending(L"");
            throw CreateError(target, SystemErrorText(error));
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        SetPending(L"");
        throw CreateError(target, SystemErrorText(ERROR_FILE_EXISTS));
    }
    const bool written = WriteAll(file, bytes, control) && FlushFileBuffers(file);
    const bool closed = CloseHandle(file);
    const auto fail = [&](const TWriteError& error) {
        DeleteFileW(temporary.c_str());
        SetPending(L"");
        throw error;
    };
    if (Cancelled(control))
        fail(CancelledError());
    if (!written || !closed)
        fail(kStreamWriteError);
    // An existing file is replaced keeping its attributes and security; a
    // new one is moved into place. While another program holds the file
    // open without letting it go (a virus scanner, an indexer, a backup),
    // that is tried again for a while; the file is looked at first, as a
    // failed replacement may leave a file of its own beside it (Wine).
    DWORD error = 0;
    for (int round = 0; round < kHeldRounds; ++round) {
        if (round > 0)
            Sleep(kHeldPause);
        if (Cancelled(control))
            fail(CancelledError());
        if (exists && (error = HeldError(path)) != 0)
            continue;
        if (exists && ReplaceFileW(path.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                                   nullptr)) {
            SetPending(L"");
            return;
        }
        if (MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            SetPending(L"");
            return;
        }
        error = GetLastError();
        if (!HeldByAnother(error))
            break;
    }
    fail(CreateError(target, SystemErrorText(error)));
}

void WriteStandardOutput(const std::string& bytes)
{
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE || !WriteAll(output, bytes))
        throw kStreamWriteError;
}

#endif  // _WIN32

void WriteMessage(const std::string& line)
{
    const std::string text = line + "\n";
#ifdef _WIN32
    // A console shows the text in its own characters; anything else gets
    // the UTF-8 bytes.
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(error, &mode)) {
        const std::wstring wide = Widen(text);
        DWORD written = 0;
        WriteConsoleW(error, wide.data(), DWORD(wide.size()), &written, nullptr);
        return;
    }
    WriteAll(error, text);
#else
    WriteAll(STDERR_FILENO, text);
#endif
}

std::vector<std::string> Arguments(int argc, char** argv)
{
#ifdef _WIN32
    // main's arguments come in the ANSI code page, which cannot hold every
    // character; the wide command line holds them all.
    (void)argc;
    (void)argv;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i)
        args.push_back(Narrow(wide[i]));
    LocalFree(wide);
    return args;
#else
    return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

}  // namespace kodrel::os
