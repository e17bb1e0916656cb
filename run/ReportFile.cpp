/*
 * Writes the report text into a new randomly named file in the report's folder and then renames
 * that file over the report, once for POSIX and once for Windows. Both versions first refuse when
 * something other than a plain file holds the report's name, then create, fill and close the new
 * file before the rename. A failure after creation deletes the new file. The reason for a failure
 * stays in error_ until another failure replaces it.
 */
#include "ReportFile.h"

#include <cerrno>
#include <cstring>
#include <random>

#include "RunReport.h"

#ifdef _WIN32
#include <windows.h>

#include "FileWrite.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kodrel::run {

namespace {

// A name for the new report beside the old one; the program may have taken
// any name, so a taken one is passed over.
std::string NewName()
{
    static std::mt19937 random(std::random_device{}());
    static const char characters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = ".report-";
    for (int i = 0; i < 8; ++i)
        name += characters[random() % 36];
    return name;
}

const char* const kNotAFile = "под именем отчёта «report» не обычный файл";

}  // namespace

#ifndef _WIN32

TReportFile::TReportFile(const std::string& folder) : folder_(folder)
{
    // A failure is only recorded here: descriptor_ stays -1, and each later Write returns false
    // with this error still in place.
    descriptor_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor_ < 0)
        error_ = std::strerror(errno);
}

TReportFile::~TReportFile()
{
    if (descriptor_ >= 0)
        close(descriptor_);
}

bool TReportFile::Write(const std::string& text)
{
    if (descriptor_ < 0)
        return false;
    struct stat st {};
    // The entry itself is examined, not what a link points to, so a link fails the regular file
    // test below.
    if (fstatat(descriptor_, kReportName, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
            error_ = kNotAFile;
            return false;
        }
    } else if (errno != ENOENT) {
        // ENOENT only means there is no report yet; another errno leaves the entry unknown, so
        // nothing is written.
        error_ = std::strerror(errno);
        return false;
    }
    std::string name;
    int file = -1;
    for (int attempt = 0; attempt < 100 && file < 0; ++attempt) {
        name = NewName();
        // O_EXCL makes a taken name fail with EEXIST, which leads to another name; other errors
        // would repeat, so they end the loop.
        file = openat(descriptor_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file < 0 && errno != EEXIST)
            break;
    }
    if (file < 0) {
        error_ = std::strerror(errno);
        return false;
    }
    std::size_t written = 0;
    while (written < text.size()) {
        // write may take only part: after 60 of 100 bytes the next call starts at byte 60 and asks
        // for 40.
        const ssize_t n = write(file, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    // Saved before close, which may change errno. Empty text skips the loop and counts as fully
    // written.
    const int writeError = written == text.size() ? 0 : errno ? errno : EIO;
    // close comes first so that it runs even after a failed write; the rename is reached only when
    // both succeeded.
    if (close(file) != 0 || writeError != 0 || renameat(descriptor_, name.c_str(), descriptor_, kReportName) != 0) {
        error_ = std::strerror(writeError ? writeError : errno);
        unlinkat(descriptor_, name.c_str(), 0);
        return false;
    }
    return true;
}

#else  // _WIN32

using kodrel::os::Widen;

// Nothing is opened here: each Write builds its paths from folder_ again.
TReportFile::TReportFile(const std::string& folder) : folder_(folder) {}

TReportFile::~TReportFile() = default;

bool TReportFile::Write(const std::string& text)
{
    const std::wstring report = Widen(folder_ + "\\" + kReportName);
    const DWORD attributes = GetFileAttributesW(report.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))) {
        error_ = kNotAFile;
        return false;
    }
    std::wstring name;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        name = Widen(folder_ + "\\" + NewName());
        file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        error_ = "ошибка " + std::to_string(GetLastError());
        return false;
    }
    DWORD written = 0;
    const bool whole = WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
    // The file was opened without sharing, so the handle must be closed before the file can be
    // moved.
    CloseHandle(file);
    // The window may be reading the old report just then: a few tries.
    bool moved = false;
    // An incomplete file skips the loop and is deleted below; otherwise the tries pause for about
    // a second in total.
    for (int attempt = 0; whole && !moved && attempt < 100; ++attempt) {
        moved = MoveFileExW(name.c_str(), report.c_str(), MOVEFILE_REPLACE_EXISTING);
        if (!moved)
            Sleep(10);
    }
    if (!moved) {
        error_ = "ошибка " + std::to_string(GetLastError());
        DeleteFileW(name.c_str());
        return false;
    }
    return true;
}

#endif  // _WIN32

}  // namespace kodrel::run
