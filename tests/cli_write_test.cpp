// kodrel-gen -o: what becomes of every kind of target, and that nothing is
// ever left behind or cut short: signals in the middle of a write, a full or
// closed standard output. Messages that show a refused value stay one line.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "GeneratorFixtures.h"
#include "Process.h"

namespace kodrel::test {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// One complete request, used by nearly all of the tests. Comparing a written file with Program()
// relies on two runs with these arguments giving the same bytes.
const Args kComplete = {"--size", "10", "--type", "integer", "--fill", "random"};
// What a target holds before the run. It differs from the generated program, so a kept file and a
// replaced one can be told apart.
const std::string kOld = "old program\r\n";

// The expected content is what kodrel-gen prints without -o, taken from a fresh run rather than
// from a stored text. The tests therefore check that both ways of output agree, and a change to
// the generated program needs no change here.
std::string Program()
{
    Args args = kComplete;
    args.insert(args.begin(), KODREL_GEN);
    return RunProcess(args).Out;
}

// Puts -o and the target before kComplete and waits for the process to end. Tests that must act
// while kodrel-gen is still running start a TStartedProcess instead.
TProcessResult WriteTo(const fs::path& target, const TProcessOptions& options = {},
                       const std::string& program = KODREL_GEN)
{
    Args args = {program, "-o", target.string()};
    args.insert(args.end(), kComplete.begin(), kComplete.end());
    return RunProcess(args, options);
}

// Sorted, because directory_iterator gives no fixed order and the results are compared with
// literal lists. Names that begin with a dot are included, so a hidden temporary left in the
// folder makes such a comparison fail.
std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Uses lstat, so a symbolic link is reported as a link and not as the file behind it. If lstat
// fails, the zeroed struct gives mode 0, which matches none of the S_IS... checks.
mode_t Mode(const fs::path& path)
{
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_mode;
}

// The effective user counts, since it decides whether chown to another owner and mknod for a
// device may succeed and whether permission bits are enforced.
bool Root()
{
    return geteuid() == 0;
}

// What a target is made of, what kodrel-gen is to do with it, and the check
// of the outcome. Every target lies in a folder of its own.
struct TTargetCase {
    const char* Name;
    // Runs inside the test body, after the folder exists. It may leave the target itself
    // uncreated, as the rows for new files do.
    std::function<fs::path(const fs::path& folder)> Make;  // gives the path for -o
    int Exit;
    std::function<void(const fs::path& folder, const fs::path& target, const TProcessResult&)> Check;
    // For rows that hand a file to another owner or make a device node, both of which need
    // privileges. It comes last with a default so that the other rows can leave it out.
    bool RootOnly = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in its messages, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const TTargetCase& c, std::ostream* out)
{
    *out << c.Name;
}

class OutputTarget : public testing::TestWithParam<TTargetCase> {};

// Make prepares the target, WriteTo runs kodrel-gen on it, and Check looks at what is left. Exit
// status and standard output are judged here for all rows alike, so a Check needs to look only at
// the files and, where it matters, the error text.
TEST_P(OutputTarget, IsWrittenAsAShellWouldAndNeverCut)
{
    const TTargetCase& c = GetParam();
    if (c.RootOnly && !Root())
        GTEST_SKIP() << "needs root";
    TTempDir dir;
    const fs::path target = c.Make(dir.Path());
    const TProcessResult result = WriteTo(target);
    EXPECT_EQ(result.ExitStatus, c.Exit) << result.Err;
    EXPECT_EQ(result.Out, "");
    c.Check(dir.Path(), target, result);
}

// The mode is set by chmod after the writing for two reasons: a mode given at creation would be
// cut by the umask, and a mode such as 0444 would keep an ordinary user from writing the old
// content.
fs::path Regular(const fs::path& folder, const std::string& name, mode_t mode)
{
    const fs::path path = folder / name;
    WriteFile(path, kOld);
    chmod(path.c_str(), mode);
    return path;
}

// Mode() does not follow links, so a symbolic link fails the S_ISREG check even if it leads to the
// right content. The mask 07777 drops the file type and keeps the permission, set-user-ID,
// set-group-ID and sticky bits: 0100644 becomes 0644.
void IsTheProgramWithMode(const fs::path& path, mode_t mode)
{
    EXPECT_EQ(ReadFile(path), Program());
    EXPECT_TRUE(S_ISREG(Mode(path)));
    EXPECT_EQ(Mode(path) & 07777, mode);
}

// An old file of another owner and group (nobody's), with the mode given
// after the owner, as its owner would have set it.
fs::path NobodysFile(const fs::path& folder, mode_t mode)
{
    // 0644 is just a starting mode. For 02755 the set-group-ID bit is added by the chmod below;
    // given here, it would be lost in the chown.
    const fs::path target = Regular(folder, "prog.pas", 0644);
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and does not compile
    // in a function that returns a path.
    EXPECT_EQ(chown(target.c_str(), 65534, 65534), 0);
    EXPECT_EQ(chmod(target.c_str(), mode), 0);
    return target;
}

// Checks owner and group before content and mode. Together they catch a replacement that has the
// right bytes but belongs to the user who ran kodrel-gen.
void IsNobodysProgramWithMode(const fs::path& path, mode_t mode)
{
    struct stat st {};
    stat(path.c_str(), &st);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    IsTheProgramWithMode(path, mode);
}

// The rows cover replaced and new files, links, device nodes and names near the length limit. A
// row's Name becomes part of the test's name, so it has to be unique and made of letters and
// digits. Comparing Entries() with the full list of expected names is what reveals a leftover
// temporary.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OutputTarget,
    testing::Values(
        TTargetCase{"Regular", [](const fs::path& folder) { return Regular(folder, "prog.pas", 0644); }, 0,
                    [](const fs::path& folder, const fs::path& target, const TProcessResult&) {
                        IsTheProgramWithMode(target, 0644);
                        EXPECT_EQ(Entries(folder), std::vector<std::string>{"prog.pas"});
                    }},
        TTargetCase{"New", [](const fs::path& folder) { return folder / "new.pas"; }, 0,
                    [](const fs::path& folder, const fs::path& target, const TProcessResult&) {
                        // The umask can be read only by setting it, so it is set to 0 and put back
                        // at once. kodrel-gen inherited the same mask when it was started.
                        const mode_t mask = umask(0);
                        umask(mask);
                        // A new file gets what a shell's ">" would give it: with a umask of 022,
                        // 0666 & ~022 is 0644.
                        IsTheProgramWithMode(target, 0666 & ~mask);
                        EXPECT_EQ(Entries(folder), std::vector<std::string>{"new.pas"});
                    }},
        TTargetCase{"PrivateFileStaysPrivate", [](const fs::path& folder) { return Regular(folder, "prog.pas", 0600); }, 0,
                    [](const fs::path&, const fs::path& target, const TProcessResult&) { IsTheProgramWithMode(target, 0600); }},
        TTargetCase{"OwnerAndGroupKept", [](const fs::path& folder) { return NobodysFile(folder, 0640); }, 0,
                    [](const fs::path&, const fs::path& target, const TProcessResult&) {
                        IsNobodysProgramWithMode(target, 0640);
                    },
                    true},
        TTargetCase{"SetuidSetgidAndStickyKept", [](const fs::path& folder) { return Regular(folder, "prog.pas", 07755); },
                    0,
                    [](const fs::path&, const fs::path& target, const TProcessResult&) {
                        // 07755 is 0755 plus 04000, 02000 and 01000. The comparison keeps all of
                        // these bits, so losing a single one fails the row.
                        IsTheProgramWithMode(target, 07755);
                    }},
        // Setting the owner clears the set-group-ID bit, so the mode is set
        // after the owner, never before.
        TTargetCase{"SetgidKeptAfterTheOwnerIsSet", [](const fs::path& folder) { return NobodysFile(folder, 02755); }, 0,
                    [](const fs::path&, const fs::path& target, const TProcessResult&) {
                        // Were the mode set before the owner, the file would end up as 0755 and
                        // fail here.
                        IsNobodysProgramWithMode(target, 02755);
                    },
                    true},
        TTargetCase{"SymbolicLinkIsWrittenThrough",
                    [](const fs::path& folder) {
                        Regular(folder, "real.pas", 0644);
                        // The link's text is relative and is resolved from the folder of the link,
                        // not from the working directory of kodrel-gen.
                        fs::create_symlink("real.pas", folder / "link.pas");
                        return folder / "link.pas";
                    },
                    0,
                    [](const fs::path& folder, const fs::path& target, const TProcessResult&) {
                        EXPECT_TRUE(fs::is_symlink(target));
                        // Still being a link is not enough: its stored text has to be unchanged as
                        // well, and the new content has to be in real.pas.
                        EXPECT_EQ(fs::read_symlink(target), "real.pas");
                        IsTheProgramWithMode(folder / "real.pas", 0644);
                        EXPECT_EQ(Entries(folder), (std::vector<std::string>{"link.pas", "real.pas"}));
                    }},
        TTargetCase{"DanglingLinkCreatesItsFile",
                    [](const fs::path& folder) {
                        fs::create_directory(folder / "sub");
                        // The folder sub exists but made.pas does not, so the link dangles until
                        // kodrel-gen creates the file it names.
                        fs::create_symlink("sub/made.pas", folder / "link.pas");
                        return folder / "link.pas";
                    },
                    0,
                    [](const fs::path& folder, const fs::path& target, const TProcessResult&) {
                        EXPECT_TRUE(fs::is_symlink(target));
                        EXPECT_EQ(ReadFile(folder / "sub" / "made.pas"), Program());
                        // Looks in sub, where the real file lies, since a temporary made beside
                        // that file would not show in the link's own folder.
                        EXPECT_EQ(Entries(folder / "sub"), std::vector<std::string>{"made.pas"});
                    }},
        TTargetCase{"CopyOfDevNullIsWrittenInto",
                    [](const fs::path& folder) {
                        // Device 1, 3 is the null device on Linux. The node is the test's own, so
                        // a kodrel-gen that replaced it with a regular file would fail the row
                        // without harming the system's /dev/null.
                        EXPECT_EQ(mknod((folder / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
                        return folder / "null";
                    },
                    0,
                    [](const fs::path& folder, const fs::path& target, const TProcessResult&) {
                        // Nothing can be read back from a null device, so what is checked is that
                        // the node is still a character device and has no new neighbour.
                        EXPECT_TRUE(S_ISCHR(Mode(target)));
                        EXPECT_EQ(Entries(folder), std::vector<std::string>{"null"});
                    },
                    true},
        TTargetCase{"CopyOfDevFullFailsTheWrite",
                    [](const fs::path& folder) {
                        // Device 1, 7 is the full device on Linux: it can be opened, but each
                        // write to it fails for lack of space.
                        EXPECT_EQ(mknod((folder / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
                        return folder / "full";
                    },
                    3,
                    [](const fs::path& folder, const fs::path& target, const TProcessResult& result) {
                        // The opening succeeds and the writing fails, hence this message and not
                        // "Cannot create file".
                        EXPECT_EQ(result.Err, "Stream write error.\n");
                        EXPECT_TRUE(S_ISCHR(Mode(target)));
                        EXPECT_EQ(Entries(folder), std::vector<std::string>{"full"});
                    },
                    true},
        TTargetCase{"NameOf250Bytes",
                    [](const fs::path& folder) {
                        std::string name;
                        // 123 letters of two bytes are 246 bytes, and ".pas" makes 250. With the
                        // usual limit of 255 bytes for a name, a temporary named after the target
                        // with more than 5 bytes added could not be created.
                        for (int i = 0; i < 123; ++i)
                            name += "п";  // two bytes each
                        return Regular(folder, name + ".pas", 0644);
                    },
                    0,
                    [](const fs::path& folder, const fs::path& target, const TProcessResult&) {
                        // Guards the row itself: if the source were compiled with another encoding
                        // for the letter, the length would no longer be 250.
                        EXPECT_EQ(target.filename().string().size(), 250u);
                        IsTheProgramWithMode(target, 0644);
                        EXPECT_EQ(Entries(folder).size(), 1u);
                    }},
        TTargetCase{"NameOf255Bytes", [](const fs::path& folder) { return folder / (std::string(251, 'n') + ".pas"); }, 0,
                    [](const fs::path& folder, const fs::path& target, const TProcessResult&) {
                        // 251 + 4 is 255 bytes, the longest name that common Linux file systems
                        // take, so not even one byte could be added to it for a temporary.
                        EXPECT_EQ(ReadFile(target), Program());
                        EXPECT_EQ(Entries(folder).size(), 1u);
                    }}),
    [](const testing::TestParamInfo<TTargetCase>& row) { return row.param.Name; });

// A FIFO keeps being a FIFO, and its reader gets the program.
TEST(OutputTargetFifo, ItsReaderGetsTheProgram)
{
    TTempDir dir;
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader is there before the writer; a writer of our own keeps the
    // FIFO from ending before kodrel-gen has written.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Opening a FIFO for writing blocks until it has a reader. The reader above is already open,
    // so this returns at once.
    const int keeper = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(keeper, 0);
    // Nothing is read until kodrel-gen has ended, so the whole program has to fit in the pipe's
    // buffer, by default 65536 bytes on Linux. A longer one would block the write and with it this
    // test.
    const TProcessResult result = WriteTo(fifo);
    // With the last writer gone, read returns the buffered bytes and then 0 for the end of the
    // file, which ends the loop below.
    close(keeper);
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
        received.append(buffer, static_cast<std::size_t>(n));
    close(reader);
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(received, Program());
    EXPECT_TRUE(S_ISFIFO(Mode(fifo)));
}

// Nobody reads the FIFO yet: kodrel-gen waits for its reader, as a shell's
// ">" does (the window does not), and the reader then gets the program.
TEST(OutputTargetFifo, WaitsForItsReader)
{
    TTempDir dir;
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Args args = {KODREL_GEN, "-o", fifo.string()};
    args.insert(args.end(), kComplete.begin(), kComplete.end());
    // Started without waiting, because a call that waits for the end, such as RunProcess, could
    // not return while the FIFO has no reader.
    TStartedProcess gen(args, {});
    // Until it waits in the FIFO's opening, or has ended.
    const std::string syscall = "/proc/" + std::to_string(gen.Pid()) + "/syscall";
    // In this file the state follows the process name in parentheses. Z means that the process has
    // ended but has not been waited for yet.
    const std::string stat = "/proc/" + std::to_string(gen.Pid()) + "/stat";
    bool opening = false;
    // At most 1000 rounds with pauses of 10 ms, about 10 seconds.
    for (int i = 0; i < 1000 && !opening; ++i) {
        const std::string call = ReadFile(syscall);
        // The syscall file begins with the number of the call in which the process is blocked.
        // rfind with position 0 tests for a prefix, and the space ends the number: on x86-64, open
        // is 2 and openat is 257, and "2 " does not match "257 ".
        opening = call.rfind(std::to_string(SYS_openat) + " ", 0) == 0 || call.rfind(std::to_string(SYS_open) + " ", 0) == 0;
        // A process that has ended can no longer reach the opening, so the loop stops early and
        // the ASSERT below reports it.
        if (!opening && ReadFile(stat).find(") Z ") != std::string::npos)
            break;
        if (!opening)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(opening) << "kodrel-gen did not wait for a reader";
    // This opening releases the one in which kodrel-gen waits. The descriptor is blocking, so the
    // loop below reads until kodrel-gen closes its end.
    const int reader = open(fifo.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
        received.append(buffer, static_cast<std::size_t>(n));
    close(reader);
    // Waits only after reading to the end. The other way round, a program larger than the pipe's
    // buffer would leave both sides waiting for each other.
    const TProcessResult result = gen.Wait();
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(received, Program());
}

// A file the user may not write is refused, as the window refuses it. As
// root every file may be written, so root runs kodrel-gen as "nobody".
TEST(OutputTargetReadOnly, IsRefusedAndKept)
{
    TTempDir dir;
    // Stays empty for an ordinary user, so the command line then begins with kodrel-gen itself.
    Args runAs;
    std::string program = KODREL_GEN;
    if (Root()) {
        const std::string setpriv = FindProgram("setpriv");
        if (setpriv.empty())
            GTEST_SKIP() << "running as root without setpriv (util-linux) to run as another user";
        // The folder, and a copy of kodrel-gen in it, open to "nobody".
        chmod(dir.Path().c_str(), 0777);
        // The copy is used because "nobody" may have no access to the folder in which kodrel-gen
        // was built.
        fs::copy_file(KODREL_GEN, dir / "kodrel-gen");
        chmod((dir / "kodrel-gen").c_str(), 0755);
        program = (dir / "kodrel-gen").string();
        // Clearing the groups keeps root's supplementary groups from granting access. "--" ends
        // setpriv's own options, so what follows is the command to run.
        runAs = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    }
    // 0444 denies writing even to the owner. Replacing a file by a rename needs write permission
    // on the folder alone, so the refusal has to come from a look at the target's own mode.
    const fs::path target = Regular(dir.Path(), "prog.pas", 0444);
    if (Root()) {
        // The file then belongs to the user who runs kodrel-gen, as it does in a run without root.
        // The refusal is thus due to the mode and not to a foreign owner.
        ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
    }
    Args args = runAs;
    args.insert(args.end(), {program, "-o", target.string()});
    args.insert(args.end(), kComplete.begin(), kComplete.end());
    const TProcessResult result = RunProcess(args);
    EXPECT_EQ(result.ExitStatus, 3);
    EXPECT_EQ(result.Err, "Cannot create file \"" + target.string() + "\". Permission denied.\n");
    EXPECT_EQ(ReadFile(target), kOld);
    EXPECT_EQ(Mode(target) & 07777, 0444u);
}

#ifdef KODREL_WRITE_SHIM

// A write held at its fsync, the moment before the new file takes the
// target's place, and stopped there by a signal.
struct TSignalCase {
    const char* Name;
    // Sent to kodrel-gen while it is held, and expected afterwards as the signal that ended it.
    int Signal;
    bool UnnamedTemporary;  // the file system has O_TMPFILE
};

void PrintTo(const TSignalCase& c, std::ostream* out)
{
    *out << c.Name;
}

class StoppedMidWrite : public testing::TestWithParam<TSignalCase> {};

// Polls every 10 ms for about 10 seconds. False means that the mark did not appear in that time,
// and the callers assert on it.
bool WaitFor(const fs::path& mark)
{
    for (int i = 0; i < 1000; ++i) {
        if (fs::exists(mark))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// kodrel-gen held at its fsync for a while by the write shim, which marks
// the moment in the folder's file "mark".
TProcessOptions HeldAtFsync(const TTempDir& dir, int milliseconds)
{
    TProcessOptions options;
    // Preloading the shim lets it stand in for library functions in the started process. The mark
    // is put directly in the test's folder, while the targets lie in its subfolder "out", so it
    // does not show up in the Entries() that are checked.
    options.Environment = {std::string("LD_PRELOAD=") + KODREL_WRITE_SHIM,
                           "KODREL_SHIM_FSYNC_MARK=" + (dir / "mark").string(),
                           "KODREL_SHIM_FSYNC_DELAY_MS=" + std::to_string(milliseconds)};
    return options;
}

// The order matters: wait for the mark, see that the target still has its old content, send the
// signal, then look again. Without the wait the signal could arrive before anything was written,
// and the test would pass without having tried the case.
TEST_P(StoppedMidWrite, LeavesTheOldFileAndNoTemporary)
{
    TTempDir dir;
    fs::create_directory(dir / "out");
    const fs::path target = Regular(dir / "out", "prog.pas", 0644);
    // 20 seconds leave ample time to notice the mark and send the signal while the write is still
    // held. The signal ends the process, so a passing run does not sit out the delay.
    TProcessOptions options = HeldAtFsync(dir, 20000);
    // Without O_TMPFILE the temporary has a name in the folder, and it must be removed before the
    // process ends. An unnamed one is freed by the kernel together with its last descriptor.
    if (!GetParam().UnnamedTemporary)
        options.Environment.push_back("KODREL_SHIM_NO_TMPFILE=1");
    Args args = {KODREL_GEN, "-o", target.string()};
    args.insert(args.end(), kComplete.begin(), kComplete.end());
    TStartedProcess process(args, options);
    ASSERT_TRUE(WaitFor(dir / "mark")) << "kodrel-gen never reached its fsync";
    // The program is written but not yet in the target's place.
    EXPECT_EQ(ReadFile(target), kOld);
    process.Signal(GetParam().Signal);
    const TProcessResult result = process.Wait();
    // kodrel-gen has to die of the signal itself and not turn it into an exit status, so that its
    // parent can see that it was stopped.
    EXPECT_EQ(result.Signal, GetParam().Signal) << result.Err;
    EXPECT_EQ(ReadFile(target), kOld);
    EXPECT_EQ(Entries(dir / "out"), std::vector<std::string>{"prog.pas"});
}

// SIGKILL has a row only for the unnamed temporary: it cannot be caught, so a process killed by it
// has no chance to remove a named one.
INSTANTIATE_TEST_SUITE_P(Signals, StoppedMidWrite,
                         testing::Values(TSignalCase{"TermUnnamed", SIGTERM, true},
                                         TSignalCase{"IntUnnamed", SIGINT, true},
                                         TSignalCase{"HupUnnamed", SIGHUP, true},
                                         TSignalCase{"KillUnnamed", SIGKILL, true},
                                         TSignalCase{"TermNamed", SIGTERM, false},
                                         TSignalCase{"IntNamed", SIGINT, false},
                                         TSignalCase{"HupNamed", SIGHUP, false}),
                         [](const testing::TestParamInfo<TSignalCase>& row) { return row.param.Name; });

// A stopping signal that the parent ignores, as nohup does for SIGHUP, stays
// ignored: the write goes on to its end.
TEST(IgnoredSignal, StaysIgnoredAndTheWriteGoesOn)
{
    TTempDir dir;
    fs::create_directory(dir / "out");
    const fs::path target = Regular(dir / "out", "prog.pas", 0644);
    // One second is enough to send the signal during the hold, and here the delay is sat out in
    // full, as the write must go on to its end.
    const TProcessOptions options = HeldAtFsync(dir, 1000);
    // An ignored signal stays ignored across exec, unlike a caught one. exec also keeps the
    // process ID, so the signal below reaches kodrel-gen and not a shell waiting for it. The
    // single quotes protect the paths as long as these contain no single quote themselves.
    std::string command = "trap '' HUP; exec '" + std::string(KODREL_GEN) + "' -o '" + target.string() + "'";
    // Added without quotes, so the values in kComplete must stay plain words without spaces or
    // shell characters.
    for (const std::string& arg : kComplete)
        command += " " + arg;
    TStartedProcess process({"/bin/sh", "-c", command}, options);
    ASSERT_TRUE(WaitFor(dir / "mark")) << "kodrel-gen never reached its fsync";
    process.Signal(SIGHUP);
    const TProcessResult result = process.Wait();
    // 0 means that no signal ended the process; the exit status is meaningful only then.
    EXPECT_EQ(result.Signal, 0);
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(ReadFile(target), Program());
    EXPECT_EQ(Entries(dir / "out"), std::vector<std::string>{"prog.pas"});
}

// Without unnamed temporary files, the named one is gone once the program
// is in place.
TEST(WithoutUnnamedTemporaries, TheProgramStillReplacesTheTarget)
{
    TTempDir dir;
    const fs::path target = Regular(dir.Path(), "prog.pas", 0600);
    TProcessOptions options;
    // No hold and no mark here: the write runs straight through, so the test's own folder can
    // serve as the target's folder.
    options.Environment = {std::string("LD_PRELOAD=") + KODREL_WRITE_SHIM, "KODREL_SHIM_NO_TMPFILE=1"};
    const TProcessResult result = WriteTo(target, options);
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    IsTheProgramWithMode(target, 0600);
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"prog.pas"});
}

// A step of the write that fails on the disk: kodrel-gen says so, exits 3,
// and the old file stays whole, with no temporary left beside it.
struct TFailedStep {
    const char* Name;
    // Handed to the shim in KODREL_SHIM_FAIL as the name of the library function that is to fail.
    const char* Function;
    bool UnnamedTemporary;
    bool CreateError;  // "Cannot create file", else "Stream write error."
};

void PrintTo(const TFailedStep& c, std::ostream* out)
{
    *out << c.Name;
}

class FailedStep : public testing::TestWithParam<TFailedStep> {};

TEST_P(FailedStep, IsReportedAndKeepsTheOldFile)
{
    TTempDir dir;
    fs::create_directory(dir / "out");
    const fs::path target = Regular(dir / "out", "prog.pas", 0644);
    TProcessOptions options;
    // The folder is passed along with the function because a process also calls functions such as
    // close for files that have nothing to do with the target.
    options.Environment = {std::string("LD_PRELOAD=") + KODREL_WRITE_SHIM,
                           std::string("KODREL_SHIM_FAIL=") + GetParam().Function,
                           "KODREL_SHIM_FAIL_UNDER=" + (dir / "out").string()};
    if (!GetParam().UnnamedTemporary)
        options.Environment.push_back("KODREL_SHIM_NO_TMPFILE=1");
    const TProcessResult result = WriteTo(target, options);
    EXPECT_EQ(result.ExitStatus, 3) << result.Err;
    // Failures while the content is being finished, in fsync or close, count as write errors.
    // Failures while the file gets its name, in linkat or renameat, are reported as a file that
    // cannot be created, with the system's text for the error.
    if (GetParam().CreateError)
        EXPECT_EQ(result.Err, "Cannot create file \"" + target.string() + "\". Input/output error.\n");
    else
        EXPECT_EQ(result.Err, "Stream write error.\n");
    EXPECT_EQ(ReadFile(target), kOld);
    EXPECT_EQ(Entries(dir / "out"), std::vector<std::string>{"prog.pas"});
}

// linkat gives an unnamed temporary a name, so it has no row for the named kind. It cannot replace
// an existing file, which is why renameat follows and has rows for both. In RenameatUnnamed the
// temporary already has a name when the step fails, so it has to be removed too.
INSTANTIATE_TEST_SUITE_P(Injected, FailedStep,
                         testing::Values(TFailedStep{"FsyncUnnamed", "fsync", true, false},
                                         TFailedStep{"FsyncNamed", "fsync", false, false},
                                         TFailedStep{"CloseUnnamed", "close", true, false},
                                         TFailedStep{"CloseNamed", "close", false, false},
                                         TFailedStep{"LinkatUnnamed", "linkat", true, true},
                                         TFailedStep{"RenameatUnnamed", "renameat", true, true},
                                         TFailedStep{"RenameatNamed", "renameat", false, true}),
                         [](const testing::TestParamInfo<TFailedStep>& row) { return row.param.Name; });

#endif  // KODREL_WRITE_SHIM

TEST(StandardOutput, AFullOrClosedOneIsAWriteError)
{
    // The help text and a generated program are both tried, since either can be the output that
    // gets lost. args[0] in the messages below tells which of the two failed.
    for (const Args& args : {Args{"--help"}, kComplete}) {
        Args full = args;
        full.insert(full.begin(), KODREL_GEN);
        TProcessOptions intoFull;
        // Opening /dev/full works and writing to it fails, as on a disk without space.
        intoFull.StdoutPath = "/dev/full";
        const TProcessResult toFull = RunProcess(full, intoFull);
        EXPECT_EQ(toFull.ExitStatus, 3) << args[0];
        EXPECT_EQ(toFull.Err, "Stream write error.\n");

        TProcessOptions closed;
        // Here kodrel-gen starts without an open standard output, so the failure is a missing
        // descriptor instead of a full device. The outcome must be the same.
        closed.CloseStdout = true;
        const TProcessResult toClosed = RunProcess(full, closed);
        EXPECT_EQ(toClosed.ExitStatus, 3) << args[0];
        EXPECT_EQ(toClosed.Err, "Stream write error.\n");
    }
}

// A refused value is shown escaped: the message is one line, and nothing in
// it can move the cursor, clear the screen or turn the text around.
struct TEscapeCase {
    const char* Name;
    // Without the program itself, which the test puts in front.
    Args Arguments;
    const char* Shown;  // the value as the message must show it
};

void PrintTo(const TEscapeCase& c, std::ostream* out)
{
    *out << c.Name;
}

class EscapedValue : public testing::TestWithParam<TEscapeCase> {};

TEST_P(EscapedValue, KeepsTheMessageOnOneLineAndInert)
{
    Args args = GetParam().Arguments;
    args.insert(args.begin(), KODREL_GEN);
    const TProcessResult result = RunProcess(args);
    // 2 stands for refused arguments, as against 3 for output that could not be written.
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_NE(result.Err.find(GetParam().Shown), std::string::npos) << result.Err;
    EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
    // The last byte is left out, as it should be the one line break counted above. If Err is
    // empty, size() - 1 wraps round to the largest value and substr gives an empty string, so the
    // loop does nothing and the count has already failed. The cast is needed because bytes from
    // 0x80 up are negative where char is signed and would fail the comparison with 0x20.
    for (const char c : result.Err.substr(0, result.Err.size() - 1))
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) << result.Err;
    // The three bytes of this character are all above 0x7F, so the loop lets them pass and they
    // need a check of their own.
    EXPECT_EQ(result.Err.find("\xE2\x80\xAE"), std::string::npos) << result.Err;  // U+202E itself
}

// The expected texts are escaped twice, once for C++ and once for the message: "\\n" is a
// backslash and an n. Doubling a typed backslash keeps a\nb in four characters, shown as a\\nb,
// apart from a real line break, shown as a\nb. A valid character is shown by its code point, an
// invalid byte as \xFF. In the last row the message quotes the one offending character and not the
// 1 before it.
INSTANTIATE_TEST_SUITE_P(
    Values, EscapedValue,
    testing::Values(TEscapeCase{"LineBreakInType", {"--type", "int\neger"}, "\"int\\neger\""},
                    TEscapeCase{"EscapeInFill", {"--fill", "\x1B[2J"}, "\"\\x1B[2J\""},
                    TEscapeCase{"BidiInOption", {"--max\xE2\x80\xAE"}, "\"--maxU+202E\""},
                    TEscapeCase{"InvalidByteInOption", {"--\xFF"}, "\"--\\xFF\""},
                    TEscapeCase{"CarriageReturnAndTab", {"--type", "a\r\tb"}, "\"a\\r\\tb\""},
                    TEscapeCase{"BackslashIsDoubled", {"--type", "a\\nb"}, "\"a\\\\nb\""},
                    TEscapeCase{"BidiOutsideTheCodePage", Args{"--size", "10", "--type", "integer", "--fill", "random", "--search", "1\xE2\x80\xAE"}, "\"U+202E\" (U+202E)"}),
    [](const testing::TestParamInfo<TEscapeCase>& row) { return row.param.Name; });

// A path that cannot be created is shown escaped like a refused value.
TEST(CannotCreate, ThePathIsEscaped)
{
    TTempDir dir;
    // The folder "missing" does not exist, so the creation fails whatever the file is called, and
    // the name is free to carry a line break and an escape sequence.
    const fs::path target = dir / "missing" / "a\nb\x1B[2J.pas";
    Args args = {KODREL_GEN, "-o", target.string()};
    args.insert(args.end(), kComplete.begin(), kComplete.end());
    const TProcessResult result = RunProcess(args);
    EXPECT_EQ(result.ExitStatus, 3);
    // The whole message is compared, so the quotes, the escapes and the closing line break must
    // match exactly. The folder's own path is expected unchanged, which holds while it contains
    // nothing that needs escaping.
    EXPECT_EQ(result.Err, "Cannot create file \"" + (dir / "missing").string() +
                              "/a\\nb\\x1B[2J.pas\". No such file or directory.\n");
}

}  // namespace
}  // namespace kodrel::test
