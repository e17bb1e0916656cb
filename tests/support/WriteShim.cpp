// Preloaded into kodrel-gen by the tests, to reach states that a real file
// system reaches only now and then:
//   KODREL_SHIM_FSYNC_MARK=PATH, KODREL_SHIM_FSYNC_DELAY_MS=N
//       fsync creates PATH and then waits N milliseconds, so that a test can
//       stop the process in the middle of a write;
//   KODREL_SHIM_NO_TMPFILE=1
//       the file system has no unnamed temporary files (O_TMPFILE fails).

#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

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

}  // namespace

extern "C" {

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
