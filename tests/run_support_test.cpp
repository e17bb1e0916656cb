// The private folders of the runs and the stopping signals, as the window
// and kodrel-run take them from the operating system.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "Process.h"
#include "RunSupport.h"

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kodrel::test {
namespace {

namespace fs = std::filesystem;
using os::TFolderIdentity;
using os::TFolderState;

struct TMade {
    std::string Path;
    TFolderIdentity Identity;
};

TMade MakeFolder(const TTempDir& parent, const std::string& prefix = "kodrel-run-42-")
{
    TMade made;
    std::string error;
    EXPECT_TRUE(os::MakePrivateFolder(parent.Path().string(), prefix, made.Path, made.Identity, error)) << error;
    return made;
}

TEST(PrivateFolder, IsNamedByItsPrefixAndSixCharactersAndIsNew)
{
    TTempDir parent;
    const TMade first = MakeFolder(parent);
    const TMade second = MakeFolder(parent);
    const std::regex name("kodrel-run-42-[0-9A-Za-z]{6}");
    EXPECT_TRUE(std::regex_match(fs::path(first.Path).filename().string(), name)) << first.Path;
    EXPECT_EQ(fs::path(first.Path).parent_path(), parent.Path());
    EXPECT_NE(first.Path, second.Path);
    EXPECT_TRUE(fs::is_directory(first.Path));
    EXPECT_NE(first.Identity.File, second.Identity.File);
    EXPECT_EQ(os::CheckPrivateFolder(first.Path, first.Identity), TFolderState::Same);
    EXPECT_EQ(os::CheckPrivateFolder(second.Path, second.Identity), TFolderState::Same);
}

TEST(PrivateFolder, IsNotMadeWhereThereIsNoParent)
{
    TTempDir parent;
    std::string path, error;
    TFolderIdentity identity;
    EXPECT_FALSE(os::MakePrivateFolder((parent / "missing").string(), "kodrel-run-42-", path, identity, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(path.empty());
}

TEST(PrivateFolder, GoneIsMissing)
{
    TTempDir parent;
    const TMade made = MakeFolder(parent);
    fs::remove(made.Path);
    EXPECT_EQ(os::CheckPrivateFolder(made.Path, made.Identity), TFolderState::Missing);
}

TEST(PrivateFolder, AnotherFolderUnderItsNameIsReplaced)
{
    TTempDir parent;
    const TMade made = MakeFolder(parent);
    fs::create_directory(parent / "other");
    fs::remove(made.Path);
    fs::rename(parent / "other", made.Path);
    EXPECT_EQ(os::CheckPrivateFolder(made.Path, made.Identity), TFolderState::Replaced);
}

#ifndef _WIN32

// Whatever the umask, only the user may enter: 0700 exactly.
TEST(PrivateFolder, IsTheUsersAloneWhateverTheUmask)
{
    TTempDir parent;
    for (const mode_t mask : {mode_t(0), mode_t(077), mode_t(0777)}) {
        const mode_t saved = umask(mask);
        const TMade made = MakeFolder(parent);
        umask(saved);
        struct stat st {};
        ASSERT_EQ(lstat(made.Path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0700)) << "umask " << mask;
        EXPECT_EQ(st.st_uid, geteuid());
        EXPECT_EQ(os::CheckPrivateFolder(made.Path, made.Identity), TFolderState::Same);
    }
}

// Each check on its own: the folder is the same one (same device and
// number) in every case but the link, so that only the check named tells.
struct TReplacement {
    const char* Name;
    // Changes the made folder in place; false to skip (what needs root).
    bool (*Change)(const std::string& path, const TTempDir& parent);
};

void PrintTo(const TReplacement& replacement, std::ostream* out)
{
    *out << replacement.Name;
}

class Replaced : public testing::TestWithParam<TReplacement> {};

TEST_P(Replaced, IsToldAndNeverTheSame)
{
    TTempDir parent;
    const TMade made = MakeFolder(parent);
    if (!GetParam().Change(made.Path, parent))
        GTEST_SKIP() << "only root can give a folder to another user";
    EXPECT_EQ(os::CheckPrivateFolder(made.Path, made.Identity), TFolderState::Replaced);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, Replaced,
    testing::Values(
        TReplacement{"OpenToTheGroup",
                     [](const std::string& path, const TTempDir&) { return chmod(path.c_str(), 0750) == 0; }},
        TReplacement{"OpenToOthers",
                     [](const std::string& path, const TTempDir&) { return chmod(path.c_str(), 0701) == 0; }},
        TReplacement{"WritableByOthers",
                     [](const std::string& path, const TTempDir&) { return chmod(path.c_str(), 0702) == 0; }},
        TReplacement{"AnotherOwner",
                     [](const std::string& path, const TTempDir&) {
                         return geteuid() == 0 && chown(path.c_str(), 65534, 65534) == 0;
                     }},
        // The folder moved away and a link to it put in its place: followed,
        // the link would name the very folder made.
        TReplacement{"ALinkToIt",
                     [](const std::string& path, const TTempDir& parent) {
                         const fs::path moved = parent / "moved";
                         fs::rename(path, moved);
                         fs::create_directory_symlink(moved, path);
                         return true;
                     }}),
    [](const testing::TestParamInfo<TReplacement>& row) { return row.param.Name; });

TEST(Processes, OnlyARunningProcessRuns)
{
    EXPECT_TRUE(os::ProcessRuns(os::CurrentProcess()));
    EXPECT_EQ(os::CurrentProcess(), getpid());
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(os::ProcessRuns(child));
    EXPECT_FALSE(os::ProcessRuns(0));
    EXPECT_FALSE(os::ProcessRuns(-1));
    // One that runs as another user still runs: init.
    EXPECT_TRUE(os::ProcessRuns(1));
}

// Whether a process has ended, reaped or not.
bool Gone(pid_t process)
{
    const std::string stat = ReadFile("/proc/" + std::to_string(process) + "/stat");
    return stat.empty() || stat.find(") Z ") != std::string::npos;
}

// Waits a while for a child to end; one that does not is killed here, and
// the status is then not SIGKILL's from the group.
int StatusOfEnded(pid_t child)
{
    int status = 0;
    for (int i = 0; i < 2000; ++i) {
        if (waitpid(child, &status, WNOHANG) == child)
            return status;
        usleep(10000);
    }
    kill(child, SIGTERM);
    waitpid(child, &status, 0);
    return status;
}

// A group stopped before a process joined it stops nothing; here in a
// process that leads a group of its own, which is all a stray stop would
// end.
TEST(ProcessGroup, StopsNothingBeforeAProcessJoins)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            setpgid(0, 0);
            os::TProcessGroup group;
            group.Stop();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// The process and what it started go together: a leader of its own group
// with its child, and a process that leads no group.
TEST(ProcessGroup, StopsTheProcessAndWhatItStarted)
{
    int numbers[2];
    ASSERT_EQ(pipe(numbers), 0);
    const pid_t leader = fork();
    if (leader == 0) {
        os::LeadNewProcessGroup();
        const pid_t child = fork();
        if (child == 0) {
            pause();
            _exit(0);
        }
        (void)!write(numbers[1], &child, sizeof child);
        pause();
        _exit(0);
    }
    ASSERT_GT(leader, 0);
    pid_t child = 0;
    ASSERT_EQ(read(numbers[0], &child, sizeof child), ssize_t(sizeof child));
    close(numbers[0]);
    close(numbers[1]);
    EXPECT_EQ(getpgid(child), leader);
    os::TProcessGroup group;
    group.Adopt(leader);
    group.Stop();
    int status = StatusOfEnded(leader);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    for (int i = 0; i < 2000 && !Gone(child); ++i)
        usleep(10000);
    EXPECT_TRUE(Gone(child)) << child;
    if (!Gone(child))
        kill(child, SIGTERM);

    const pid_t alone = fork();  // in this process's group, leading none
    if (alone == 0) {
        pause();
        _exit(0);
    }
    ASSERT_GT(alone, 0);
    os::TProcessGroup other;
    other.Adopt(alone);
    other.Stop();
    status = StatusOfEnded(alone);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// The stopping signals, each alone, in a process of its own (the pipe is
// made once per process): what it reads from the pipe after raising them,
// or why not.
std::string SignalsRead(const std::vector<int>& ignoredBefore, const std::vector<int>& raised)
{
    for (int s : ignoredBefore)
        std::signal(s, SIG_IGN);
    const int pipe = os::StoppingSignalsPipe();
    if (pipe < 0)
        return "no pipe";
    if (os::StoppingSignalsPipe() != -1)
        return "a second pipe";
    for (int s : raised)
        raise(s);  // a handled signal has been handled when raise returns
    std::string read;
    char byte;
    while (::read(pipe, &byte, 1) == 1)
        read += std::to_string(int(byte)) + " ";
    for (int s : ignoredBefore) {
        struct sigaction action {};
        sigaction(s, nullptr, &action);
        if (action.sa_handler != SIG_IGN)
            read += "ignored " + std::to_string(s) + " no more ";
    }
    return read;
}

void ExpectRead(const std::vector<int>& ignoredBefore, const std::vector<int>& raised, const std::string& expected)
{
    EXPECT_EXIT(
        {
            const std::string read = SignalsRead(ignoredBefore, raised);
            fprintf(stderr, "read: [%s]\n", read.c_str());
            std::exit(read == expected ? 0 : 1);
        },
        testing::ExitedWithCode(0), "read: \\[" + expected + "\\]");
}

TEST(StoppingSignals, EachBecomesItsByteOnThePipe)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    ExpectRead({}, {SIGTERM}, "15 ");
    ExpectRead({}, {SIGINT}, "2 ");
    ExpectRead({}, {SIGHUP}, "1 ");
    ExpectRead({}, {SIGHUP, SIGTERM, SIGINT}, "1 15 2 ");
}

// Started under nohup, SIGHUP stays ignored: the process neither ends nor
// stops for it, and the other two still stop it.
TEST(StoppingSignals, OneIgnoredByTheParentStaysIgnored)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    ExpectRead({SIGHUP}, {SIGHUP}, "");
    ExpectRead({SIGHUP}, {SIGHUP, SIGTERM}, "15 ");
    ExpectRead({SIGINT}, {SIGINT, SIGHUP}, "1 ");
    ExpectRead({SIGTERM}, {SIGTERM, SIGINT}, "2 ");
}

#endif

#ifdef _WIN32

// The command line of a compiler or a program: each argument comes back as
// it was from the C runtime's parsing, which takes a blank, a tab or a quote
// as the end of a word unless quoted, and backslashes as themselves unless
// they stand before a quote.
TEST(CommandLine, EachArgumentComesBackAsItWas)
{
    struct TRow {
        std::vector<std::string> Arguments;
        std::wstring Line;
    };
    const TRow rows[] = {
        {{"fpc.exe", "-Cr", "prog.pas"}, L"fpc.exe -Cr prog.pas"},
        {{"C:\\Program Files\\fpc.exe", "x"}, L"\"C:\\Program Files\\fpc.exe\" x"},
        {{"a", "tab\there"}, L"a \"tab\there\""},
        {{"a", "say \"hi\""}, L"a \"say \\\"hi\\\"\""},
        {{"a", "back\\\"quote"}, L"a \"back\\\\\\\"quote\""},
        {{"a", "C:\\run folder\\"}, L"a \"C:\\run folder\\\\\""},
        {{"a", "C:\\run\\"}, L"a C:\\run\\"},
        {{"a", ""}, L"a \"\""},
        {{"a", "\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.pas"}, L"a \u043f\u0440\u0438\u0432\u0435\u0442.pas"},
    };
    for (const TRow& row : rows)
        EXPECT_EQ(os::CommandLine(row.Arguments), row.Line) << row.Arguments.back();
}

#endif  // _WIN32

}  // namespace
}  // namespace kodrel::test
