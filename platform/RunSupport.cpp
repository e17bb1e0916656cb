#include "RunSupport.h"

#include "FileWrite.h"

#include <cerrno>
#include <cstring>
#include <random>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace kodrel::os {

namespace {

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

#ifndef _WIN32

bool MakePrivateFolder(const std::string& parent, const std::string& prefix, std::string& path,
                       TFolderIdentity& identity, std::string& error)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = parent + "/" + prefix + RandomCharacters(6);
        if (mkdir(name.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            error = std::strerror(errno);
            return false;
        }
        struct stat st {};
        // The mode as asked, whatever the umask; lstat then names the folder.
        if (chmod(name.c_str(), 0700) != 0 || lstat(name.c_str(), &st) != 0) {
            error = std::strerror(errno);
            rmdir(name.c_str());
            return false;
        }
        path = name;
        identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
        return true;
    }
    error = std::strerror(EEXIST);
    return false;
}

TFolderState CheckPrivateFolder(const std::string& path, const TFolderIdentity& identity)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? TFolderState::Missing : TFolderState::Replaced;
    const bool same = S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0 &&
                      static_cast<std::uint64_t>(st.st_dev) == identity.Device &&
                      static_cast<std::uint64_t>(st.st_ino) == identity.File;
    return same ? TFolderState::Same : TFolderState::Replaced;
}

bool IsOwnFolder(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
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

int signalPipe = -1;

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

int StoppingSignalsPipe()
{
    if (signalPipe >= 0)
        return -1;  // one reader only
    int ends[2];
    if (pipe(ends) != 0)
        return -1;
    for (int end : ends) {
        fcntl(end, F_SETFD, FD_CLOEXEC);
        fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    }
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

void DrainStoppingSignals(int pipe)
{
    char bytes[64];
    while (read(pipe, bytes, sizeof bytes) > 0) {
    }
}

#else  // _WIN32

namespace {

using kodrel::os::Widen;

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
    HANDLE folder = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(folder, &information);
    CloseHandle(folder);
    if (!known)
        return false;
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

bool IsOwnFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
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
    if (!handle)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool runs = GetExitCodeProcess(handle, &code) && code == STILL_ACTIVE;
    CloseHandle(handle);
    return runs;
}

TProcessGroup::~TProcessGroup()
{
    if (job_)
        CloseHandle(job_);
}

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
    HANDLE handle = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(process_));
    if (handle) {
        TerminateProcess(handle, 1);
        CloseHandle(handle);
    }
    process_ = 0;
}

void LeadNewProcessGroup() {}

int StoppingSignalsPipe()
{
    return -1;
}

void DrainStoppingSignals(int) {}

#endif  // _WIN32

}  // namespace kodrel::os
