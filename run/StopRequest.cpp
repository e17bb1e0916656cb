#include "StopRequest.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <fstream>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace kodrel::run {

#ifdef _WIN32

std::wstring StopEventName(std::int64_t console)
{
    return L"Local\\kodrel-run-stop-" + std::to_wstring(console);
}

bool RequestStop(std::int64_t console)
{
    if (console <= 0)
        return false;
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, StopEventName(console).c_str());
    if (!event)
        return false;
    const bool set = SetEvent(event);
    CloseHandle(event);
    return set;
}

#else

int StopSignal()
{
    return SIGUSR1;
}

bool RequestStop(std::int64_t console)
{
    if (console <= 0)
        return false;
    // Where the system tells a process's name, the number must still be
    // kodrel-run's: a number taken since by another process is left alone.
    std::ifstream self("/proc/self/comm");
    if (self) {
        std::ifstream comm("/proc/" + std::to_string(console) + "/comm");
        std::string name;
        if (!std::getline(comm, name) || name != "kodrel-run")
            return false;
    }
    return kill(static_cast<pid_t>(console), SIGUSR1) == 0;
}

#endif

}  // namespace kodrel::run
