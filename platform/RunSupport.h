#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// Whether another user could change what a folder holds: true when the
// folder and every folder above it are the user's own or root's, and none
// of them may be written by the group or others unless its sticky bit is
// set (as /tmp's is: there only an entry's owner may rename or remove it).
// Gives the folder's real path (links resolved), in which nothing can then
// be swapped by anybody but the user and root; else the first folder on the
// way that others may change, and whether it is by its owner.
struct TParentCheck {
    bool Safe = false;
    bool Missing = false;      // the folder, or one above it, is not there
    std::string Real;          // the folder's real path, when safe
    std::string Culprit;       // the folder others may change, when not
    bool OthersOwn = false;    // the culprit belongs to another user
};
TParentCheck CheckParentFolder(const std::string& folder);

// Whether a private folder's name is one this system makes:
// "kodrel-run-PROCESS-" and six letters or digits; gives the process.
bool IsPrivateFolderName(const std::string& name, std::int64_t& process);

// Removes the folder `name` in `parent` with all it holds, never through a
// name that could have been swapped for a link: every folder is opened
// relative to the one above it, without following a link, and only while
// it is a folder of the user's own (checked on the opened descriptor); with
// `identity`, only the folder made under that identity. A link is removed,
// never followed. False when something stayed.
bool RemoveOwnFolder(const std::string& parent, const std::string& name, const TFolderIdentity* identity = nullptr);

// Removes the private folders that instances of this user which no longer
// run have left in `parent` (named as IsPrivateFolderName says), each as
// RemoveOwnFolder does. A parent that another user may change is not swept.
void RemoveLeftFolders(const std::string& parent);

// Reads at most `most` bytes of a file, from its start or, with `fromEnd`,
// its last ones: only a regular file, opened without following a link and
// without waiting (a FIFO or a device put in its place is not read, and
// nothing blocks). False when there is no such file.
bool ReadRegularFile(const std::string& path, std::size_t most, std::string& bytes, bool fromEnd = false);

// A process started for a while and looked after without waiting for it: in
// a session of its own, its input from the null device, its output and
// error output into a new file. It is left running when this object goes.
class TChildProcess {
public:
    TChildProcess() = default;
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // Starts the program `arguments[0]` (a path) with the rest as its
    // arguments in `folder`; its output goes into the new file `output`.
    // False with the system's description in `error`.
    bool Start(const std::vector<std::string>& arguments, const std::string& folder, const std::string& output,
               std::string& error);
    // Whether it has ended, without waiting; once it has, how: its exit
    // code, or the signal that ended it.
    bool Ended();
    bool Signalled() const { return signalled_; }
    int Status() const { return status_; }
    std::int64_t Process() const { return process_; }

private:
    std::int64_t process_ = 0;
    bool ended_ = false;
    bool signalled_ = false;
    int status_ = 0;
    void* handle_ = nullptr;  // Windows
};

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
    // Ends every process of the group at once: while the first process runs,
    // or right after it has been waited for, to end what it left behind
    // (its number stays its group's while one of the group is left, and a
    // group without anybody left cannot be signalled).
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

#ifdef _WIN32
// The command line of a program and its arguments (UTF-8), each quoted so
// that the C runtime's parsing of the line takes it back as it was.
std::wstring CommandLine(const std::vector<std::string>& arguments);
#endif

}  // namespace kodrel::os
