#pragma once

#include <cstdint>
#include <string>

// What running the learner's program needs of the operating system: private
// folders that nobody else can swap, processes that end with all they
// started, and the stopping signals turned into an ordinary event. A POSIX
// and a Windows branch; paths are UTF-8 on Windows and the file name bytes
// elsewhere.
namespace kodrel::os {

// Which folder a path named when it was made: its device and file number.
struct TFolderIdentity {
    std::uint64_t Device = 0;
    std::uint64_t File = 0;
};

// Makes a new folder in `parent`, named `prefix` and six random characters,
// that only the user may enter (0700). Gives its path and identity; false
// with the system's description in `error` when it cannot.
bool MakePrivateFolder(const std::string& parent, const std::string& prefix, std::string& path,
                       TFolderIdentity& identity, std::string& error);

enum class TFolderState {
    Same,      // the folder made, still the user's own and closed to others
    Missing,   // nothing under that name any more
    Replaced,  // something else is there now, or it was opened to others
};

// Whether the folder under `path` is still the one made.
TFolderState CheckPrivateFolder(const std::string& path, const TFolderIdentity& identity);

// Whether an existing folder is the user's own and a folder, not a link:
// the only ones that may be swept as left behind.
bool IsOwnFolder(const std::string& path);

// Whether programs in the folder may be started: false on a file system
// mounted without execution (noexec).
bool AllowsPrograms(const std::string& folder);

// This process's number, and whether the process with a number still runs.
std::int64_t CurrentProcess();
bool ProcessRuns(std::int64_t process);

// A process and everything it starts, stopped together. On POSIX the process
// leads a process group of its own (LeadNewProcessGroup, called in the child
// before it runs the program); on Windows a job object holds it.
class TProcessGroup {
public:
    TProcessGroup() = default;
    ~TProcessGroup();
    TProcessGroup(const TProcessGroup&) = delete;
    TProcessGroup& operator=(const TProcessGroup&) = delete;

    // The process has started; from now on Stop ends it and its children.
    void Adopt(std::int64_t process);
    // Ends every process of the group at once. Only while the first process
    // has not been waited for, so that its number is not another's yet.
    void Stop();

private:
    std::int64_t process_ = 0;
    void* job_ = nullptr;  // Windows
};

// In a child process between fork and exec (async-signal-safe): makes it the
// leader of a new process group. Does nothing on Windows.
void LeadNewProcessGroup();

// Turns SIGTERM, SIGINT and SIGHUP into a byte on a pipe, whose reading end
// it gives, so that an event loop can end normally; the handler does nothing
// else. Signals ignored by whoever started the process stay ignored. -1
// where there is no such thing (Windows) or the pipe cannot be made.
int StoppingSignalsPipe();

// Reads what is waiting on that pipe, without blocking.
void DrainStoppingSignals(int pipe);

}  // namespace kodrel::os
