// Preloaded into kodrel-gen by the tests, to reach states that a real file
// system reaches only now and then:
//   KODREL_SHIM_FSYNC_MARK=PATH, KODREL_SHIM_FSYNC_DELAY_MS=N
//       fsync creates PATH and then waits N milliseconds, so that a test can
//       stop the process in the middle of a write;
//   KODREL_SHIM_NO_TMPFILE=1
//       the file system has no unnamed temporary files (O_TMPFILE fails);
//   KODREL_SHIM_FAIL=fsync,fdatasync,close,linkat,renameat,rename
//   KODREL_SHIM_FAIL_UNDER=FOLDER
//       the functions named fail with EIO for the files in FOLDER (for
//       renameat and linkat: when the new name is in it); close closes the
//       file all the same, as Linux does.

#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename T>
T Next(const char* name)
{
    return reinterpret_cast<T>(dlsym(RTLD_NEXT, name));
}

bool TakesMode(int flags)
{
#ifdef O_TMPFILE
    if ((flags & O_TMPFILE) == O_TMPFILE)
        return true;
#endif
    return (flags & O_CREAT) != 0;
}

int OpenAt(const char* name, int folder, const char* path, int flags, mode_t mode)
{
#ifdef O_TMPFILE
    if ((flags & O_TMPFILE) == O_TMPFILE && std::getenv("KODREL_SHIM_NO_TMPFILE")) {
        errno = EOPNOTSUPP;
        return -1;
    }
#endif
    using TOpenAt = int (*)(int, const char*, int, ...);
    return Next<TOpenAt>(name)(folder, path, flags, mode);
}

// Whether the function is to fail for a file under the folder.
bool Fails(const char* function, const std::string& path)
{
    const char* names = std::getenv("KODREL_SHIM_FAIL");
    const char* under = std::getenv("KODREL_SHIM_FAIL_UNDER");
    if (!names || !under || !*under)
        return false;
    const std::string list = std::string(",") + names + ",";
    if (list.find(std::string(",") + function + ",") == std::string::npos)
        return false;
    return path.compare(0, std::strlen(under), under) == 0;
}

std::string FdPath(int fd)
{
    char link[4096];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(self.c_str(), link, sizeof link - 1);
    return length > 0 ? std::string(link, static_cast<std::size_t>(length)) : std::string();
}

// A name relative to a folder, as a path.
std::string AtPath(int folder, const char* name)
{
    if (name[0] == '/' || folder == AT_FDCWD)
        return name;
    return FdPath(folder) + "/" + name;
}

int Failed()
{
    errno = EIO;
    return -1;
}

}  // namespace

extern "C" {

int fdatasync(int fd)
{
    if (Fails("fdatasync", FdPath(fd)))
        return Failed();
    return Next<int (*)(int)>("fdatasync")(fd);
}

int close(int fd)
{
    if (Fails("close", FdPath(fd))) {
        Next<int (*)(int)>("close")(fd);
        return Failed();
    }
    return Next<int (*)(int)>("close")(fd);
}

int linkat(int oldFolder, const char* oldName, int newFolder, const char* newName, int flags)
{
    if (Fails("linkat", AtPath(newFolder, newName)))
        return Failed();
    return Next<int (*)(int, const char*, int, const char*, int)>("linkat")(oldFolder, oldName, newFolder, newName,
                                                                         flags);
}

int renameat(int oldFolder, const char* oldName, int newFolder, const char* newName)
{
    if (Fails("renameat", AtPath(newFolder, newName)))
        return Failed();
    return Next<int (*)(int, const char*, int, const char*)>("renameat")(oldFolder, oldName, newFolder, newName);
}

int rename(const char* oldName, const char* newName)
{
    if (Fails("rename", newName))
        return Failed();
    return Next<int (*)(const char*, const char*)>("rename")(oldName, newName);
}

int openat(int folder, const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (TakesMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    return OpenAt("openat", folder, path, flags, mode);
}

// The same function under its large-file name.
int openat64(int folder, const char* path, int flags, ...) __attribute__((alias("openat")));

int fsync(int fd)
{
    if (Fails("fsync", FdPath(fd)))
        return Failed();
    if (const char* mark = std::getenv("KODREL_SHIM_FSYNC_MARK")) {
        const int made = Next<int (*)(const char*, int, ...)>("open")(mark, O_WRONLY | O_CREAT, 0600);
        if (made >= 0)
            close(made);
        const char* delay = std::getenv("KODREL_SHIM_FSYNC_DELAY_MS");
        const long ms = delay ? std::atol(delay) : 0;
        const timespec wait{ms / 1000, (ms % 1000) * 1000000};
        nanosleep(&wait, nullptr);
    }
    return Next<int (*)(int)>("fsync")(fd);
}
}
