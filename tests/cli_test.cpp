// kodrel-gen at byte level: its output, its messages and its exit statuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#ifdef _WIN32
#include <windows.h>

#include <thread>
#endif

#include "GeneratorFixtures.h"
#include "Process.h"
#include "TaskPins.h"
#include "Windows1251.h"

namespace kodrel::test {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// The unnamed namespace keeps this helper and With apart from those of the same names in
// cli_teach_test.cpp, where With takes the base list as an argument.
TProcessResult Gen(Args args)
{
    args.insert(args.begin(), KODREL_GEN);
    return RunProcess(args);
}

// The least that makes a program: size, type and filling, with no task. Tests add options to it
// through With, and its own output serves as the expected text for the -o tests.
const Args kComplete = {"--size", "10", "--type", "integer", "--fill", "random"};

Args With(Args extra)
{
    Args args = kComplete;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// The options go two ways: as a command line to the tool and straight to GenerateText, and both
// must give the same bytes. The loop then checks the line ends by themselves, so a fault shared by
// both ways would still show.
TEST(KodrelGen, WritesTheViewTextWithCrLfAfterEveryLine)
{
    const TGenerationOptions every = EveryTask(etInteger, true);
    const TProcessResult result = Gen(Arguments(every));
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.Out, GenerateText(every));

    std::size_t lines = 0;
    // Checks the pairs from both sides: a line feed needs a carriage return before it, and a
    // carriage return needs a line feed after it. The two assertions on i keep the neighbour's
    // index inside the string.
    for (std::size_t i = 0; i < result.Out.size(); ++i) {
        if (result.Out[i] == '\n') {
            ASSERT_GT(i, 0u);
            EXPECT_EQ(result.Out[i - 1], '\r') << "at byte " << i;
            ++lines;
        } else if (result.Out[i] == '\r') {
            ASSERT_LT(i + 1, result.Out.size());
            EXPECT_EQ(result.Out[i + 1], '\n');
        }
    }
    EXPECT_EQ(lines, Generate(every).size());
    // "end.\r\n" is 6 bytes long, so the program must end with one line break and nothing after
    // it.
    EXPECT_EQ(result.Out.substr(result.Out.size() - 6), "end.\r\n");
    EXPECT_EQ(result.Out.substr(0, 9), "uses crt;");  // no byte-order mark
}

TEST(KodrelGen, TextsGoInUnchangedAsWindows1251)
{
    // The text starts with a space, which must be kept: with the space of the comment's own
    // wording two come before the \xB8. The letters go in as UTF-8 and come out as one byte each,
    // \xB8 for ё and \xDF for Я. In such literals a hex escape takes in the hex digits that follow
    // it, so mind what stands next to one.
    const TProcessResult result = Gen(With({"--search", " ё-Я 1.5"}));
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_NE(result.Out.find("{poisk elementa so znacheniem  \xB8-\xDF 1.5}\r\n"), std::string::npos);
    EXPECT_NE(result.Out.find("  if a[i]= \xB8-\xDF 1.5 then \r\n"), std::string::npos);

    // The size is text too: " 007" reaches the array bounds with its space and zeros, not as the
    // number 7. The options are given here in the form with an equals sign.
    const TProcessResult size = Gen({"--size= 007", "--type=real", "--fill=manual"});
    ASSERT_EQ(size.ExitStatus, 0) << size.Err;
    EXPECT_NE(size.Out.find("  a: array [1.. 007] of real;\r\n"), std::string::npos);
}

TEST(KodrelGen, WritesTheGoldenBytes)
{
    for (const TGolden& golden : Goldens()) {
        // A status other than 0 ends the test at once, while a difference in bytes is reported
        // with the file's name and the loop goes on.
        const TProcessResult result = Gen(Arguments(golden.Options));
        ASSERT_EQ(result.ExitStatus, 0) << result.Err;
        EXPECT_EQ(result.Out, ReadFile(fs::path(KODREL_GOLDEN_DIR) / golden.File)) << golden.File;
    }
}

TEST(KodrelGen, HelpListsEveryTaskOption)
{
    const TProcessResult result = Gen({"--help"});
    // The space after the option keeps a longer option with the same beginning from passing for
    // it. Options with an edit must also show the word TEXT.
    for (const TTaskPin& pin : TaskPins())
        EXPECT_NE(result.Out.find("  " + std::string(pin.Option) + (pin.Edit ? " TEXT " : " ")), std::string::npos)
            << pin.Option;
}

// A task added to the table without a pin would go untested; the pins are
// in the order of the blocks.
TEST(KodrelGen, EveryTaskOfTheTableIsPinned)
{
    // Whole lists are compared, so a task without a pin, a pin without a task and a different
    // order each fail.
    std::vector<std::string> table, pinned;
    for (const TTask& task : kTasks)
        table.push_back(task.Option);
    for (const TTaskPin& pin : TaskPins())
        pinned.push_back(pin.Option);
    EXPECT_EQ(table, pinned);
}

// Each task's option alone, with its text, writes its own block and
// declarations.
TEST(KodrelGen, EachTaskOptionWritesItsBlock)
{
    for (const TTaskPin& pin : TaskPins()) {
        Args args = With({pin.Option});
        // The text must follow its option directly, which holds because With puts the option last.
        if (pin.Edit)
            args.push_back(pin.Text);
        const TProcessResult result = Gen(args);
        ASSERT_EQ(result.ExitStatus, 0) << pin.Option << " " << result.Err;
        std::vector<std::string> lines;
        // Cuts the output at CR LF: in "a\r\nb\r\n" the breaks are at 1 and 4, giving "a" and "b",
        // and the search from 6 finds nothing. Anything after the last break would be left out.
        for (std::size_t from = 0, end; (end = result.Out.find("\r\n", from)) != std::string::npos; from = end + 2)
            lines.push_back(result.Out.substr(from, end - from));
        // An empty string means that no fault was found; otherwise the text says what is wrong.
        EXPECT_EQ(PinnedProgramFault(pin, lines), "") << pin.Option;
    }
}

TEST(KodrelGen, HelpGoesToStandardOutput)
{
    for (const std::string option : {"-h", "--help"}) {
        const TProcessResult result = Gen({option});
        EXPECT_EQ(result.ExitStatus, 0);
        EXPECT_NE(result.Out.find("Usage: kodrel-gen"), std::string::npos);
        EXPECT_EQ(result.Err, "");
    }
}

// The window's message, then what is missing.
TEST(KodrelGen, IncompleteChoicesAreRefusedWithStatus1AndNamed)
{
    // Missing options are named in the order size, type, fill, however many there are. An empty
    // --size counts as not given, --size-in-program counts as a size, and a task such as --max
    // makes up for none of them.
    const struct {
        Args Arguments;
        const char* Missing;
    } cases[] = {
        {{}, "--size, --type, --fill"},
        {{"--type", "integer", "--fill", "random"}, "--size"},
        {{"--size", "", "--type", "integer", "--fill", "random"}, "--size"},
        {{"--size", "5", "--fill", "random"}, "--type"},
        {{"--size-in-program", "--type", "real"}, "--fill"},
        {{"--size", "5", "--max"}, "--type, --fill"},
    };
    for (const auto& c : cases) {
        const TProcessResult result = Gen(c.Arguments);
        EXPECT_EQ(result.ExitStatus, 1);
        EXPECT_EQ(result.Out, "");
        EXPECT_EQ(result.Err, std::string("Заполнены не все данные! (") + c.Missing + ")\n");
    }
}

TEST(KodrelGen, VersionIsTheProjects)
{
    const TProcessResult result = Gen({"--version"});
    EXPECT_EQ(result.ExitStatus, 0);
    // KODREL_VERSION must be a string literal, since it is joined to its neighbours by the
    // compiler. Unlike a generated program, this line ends with a plain line feed.
    EXPECT_EQ(result.Out, "kodrel-gen " KODREL_VERSION "\n");
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(Gen({"--version=1"}).ExitStatus, 2);
}

// A row of the usage table. Name ends up in the test's name, so it must be unique and free of
// spaces and punctuation.
struct TUsageCase {
    const char* Name;
    Args Arguments;
    const char* Fault;  // what the message must name
};

void PrintTo(const TUsageCase& c, std::ostream* out)
{
    *out << c.Name << ":";
    // The quotes make an empty argument or one with spaces visible in a failure.
    for (const std::string& arg : c.Arguments)
        *out << " '" << arg << "'";
}

class UsageError : public testing::TestWithParam<TUsageCase> {};

TEST_P(UsageError, IsOneLineWithAHintAndStatus2)
{
    const TProcessResult result = Gen(GetParam().Arguments);
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_NE(result.Err.find(GetParam().Fault), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("--help"), std::string::npos) << result.Err;
    // One line feed in all, and the next check has it as the last byte: together they mean exactly
    // one complete line.
    EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
    EXPECT_EQ(result.Err.back(), '\n');
}

// A function and not a plain list in the macro below, because one row depends on the system and
// preprocessor directives do not belong inside a macro's arguments.
std::vector<TUsageCase> UsageCases()
{
    // MissingValue and MissingOutput work because With puts the option last, with nothing after it
    // to be taken as its value. SizeAndRunTimeSize clashes with the --size already in kComplete.
    // The bytes E2 98 BA are the UTF-8 form of U+263A, a character that Windows-1251 lacks.
    std::vector<TUsageCase> cases = {
        TUsageCase{"UnknownOption", With({"--maximum"}), "--maximum"},
        TUsageCase{"MissingValue", With({"--search"}), "--search"},
        TUsageCase{"MissingOutput", With({"-o"}), "-o"},
        TUsageCase{"BadType", {"--size", "3", "--type", "char", "--fill", "random"}, "char"},
        TUsageCase{"BadFill", {"--size", "3", "--type", "real", "--fill", "file"}, "file"},
        TUsageCase{"SizeAndRunTimeSize", With({"--size-in-program"}), "--size-in-program"},
        TUsageCase{"LineFeedInText", With({"--sum-above", "1\n2"}), "line break"},
        TUsageCase{"CarriageReturnInSize", {"--size", "1\r", "--type", "real", "--fill", "random"}, "line break"},
        TUsageCase{"CharacterOutsideTheCodePage", With({"--search", "x\xE2\x98\xBA"}), "U+263A"},
        TUsageCase{"ValueForAFlag", With({"--max=1"}), "--max"},
    };
#ifndef _WIN32  // a Windows command line is UTF-16 and holds no invalid byte
    // The byte FF cannot occur in UTF-8 at all.
    cases.push_back(TUsageCase{"InvalidUtf8", With({"--product-below", "\xFF"}), "UTF-8"});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UsageError, testing::ValuesIn(UsageCases()),
    [](const testing::TestParamInfo<TUsageCase>& row) { return row.param.Name; });

// Each test has a fresh folder, so an entry count of 1 after a run shows that nothing was left
// beside the target. The old text is what must survive a run that fails.
class OutputFile : public testing::Test {
protected:
    TTempDir dir;
    const std::string old = "old program\r\n";
};

TEST_F(OutputFile, ReplacesAnExistingFileWithTheWholeProgram)
{
    const fs::path target = dir / "prog.pas";
    WriteFile(target, old);
    // The path is passed as UTF-8 on either system; string() would use the narrow code page on
    // Windows. Using the result as a std::string holds up to C++17, as C++20 changes its type.
    const TProcessResult result = Gen(With({"-o", target.u8string()}));
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(result.Out, "");
    // The expected text comes from a second run without -o, so the file and standard output must
    // agree byte for byte.
    EXPECT_EQ(ReadFile(target), Gen(kComplete).Out);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST_F(OutputFile, MissingFolderIsACreateError)
{
    const fs::path target = dir / "missing" / "prog.pas";
    const TProcessResult result = Gen(With({"--output", target.u8string()}));
    EXPECT_EQ(result.ExitStatus, 3);
#ifdef _WIN32
    // The system's own words for the cause.
    EXPECT_EQ(result.Err.rfind("Cannot create file \"" + target.u8string() + "\". ", 0), 0u) << result.Err;
    EXPECT_EQ(result.Err.substr(result.Err.size() - 2), ".\n");
#else
    EXPECT_EQ(result.Err, "Cannot create file \"" + target.u8string() + "\". No such file or directory.\n");
#endif
    // The tool must not create the folder in order to succeed.
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(OutputFile, FolderInTheFilesPlaceIsLeftAsItWas)
{
    const fs::path target = dir / "prog.pas";
    fs::create_directory(target);
    WriteFile(target / "inside", old);
    const TProcessResult result = Gen(With({"-o", target.u8string()}));
    EXPECT_EQ(result.ExitStatus, 3);
    // rfind from position 0 matches at the very start or not at all, so this tests a prefix and
    // leaves the system's words for the cause open.
    EXPECT_EQ(result.Err.rfind("Cannot create file \"" + target.u8string() + "\". ", 0), 0u) << result.Err;
    EXPECT_EQ(ReadFile(target / "inside"), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

#ifdef _WIN32
TEST_F(OutputFile, ReadOnlyFileIsRefusedAndKept)
{
    const fs::path target = dir / "prog.pas";
    WriteFile(target, old);
    // On Windows, taking away the write permissions sets the file's read-only attribute. It is
    // lifted again below, since a read-only file can resist being deleted with its folder.
    fs::permissions(target, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const TProcessResult result = Gen(With({"-o", target.u8string()}));
    EXPECT_EQ(result.ExitStatus, 3);
    EXPECT_EQ(result.Err, "Cannot create file \"" + target.u8string() + "\". Permission denied.\n");
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(ReadFile(target), old);
}

// The target open in another program that does not let it be replaced
// meanwhile, as a virus scanner, an indexer or a backup holds a file.
class HeldOpen {
public:
    // Shares reading and writing but not deletion, so Windows refuses to rename, delete or replace
    // the file while the handle is open.
    explicit HeldOpen(const fs::path& path)
        : handle_(CreateFileW(path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldOpen() { Release(); }
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }
    // May be called more than once: the handle is marked invalid after closing, so the destructor
    // does not close it again after an early release.
    void Release()
    {
        if (Held())
            CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

TEST_F(OutputFile, FileHeldForAMomentIsReplacedOnceFree)
{
    const fs::path target = dir / "prog.pas";
    WriteFile(target, old);
    HeldOpen held(target);
    ASSERT_TRUE(held.Held());
    // Let go a moment after the program's own temporary file has come
    // beside it, when the program is about to put it in the file's place.
    std::thread release([&held, this] {
        // Counts the folder's entries: 1 for the target alone, 2 once the temporary file is there.
        // The folder is opened with an error code, so a failure to open it gives 0 and not an
        // exception.
        const auto entries = [this] {
            std::error_code error;
            return std::distance(fs::directory_iterator(dir.Path(), error), fs::directory_iterator());
        };
        // Waits at most 3000 * 10 ms, about 30 seconds, so the thread ends even if no second file
        // comes. The 300 ms after it keep the file held while the tool tries to replace it.
        for (int i = 0; i < 3000 && entries() < 2; ++i)
            Sleep(10);
        Sleep(300);
        held.Release();
    });
    const TProcessResult result = Gen(With({"-o", target.u8string()}));
    // Must come before the assertion: ASSERT_EQ returns on failure, and destroying a thread that
    // is still joinable ends the whole test program. The thread also uses held and dir, which must
    // outlive it.
    release.join();
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(ReadFile(target), Gen(kComplete).Out);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST_F(OutputFile, FileHeldThroughoutIsACreateErrorAndKept)
{
    const fs::path target = dir / "prog.pas";
    WriteFile(target, old);
    HeldOpen held(target);
    ASSERT_TRUE(held.Held());
    // The handle stays open for the whole run, so the tool has to give up by itself, keep the old
    // file and remove its temporary one.
    const TProcessResult result = Gen(With({"-o", target.u8string()}));
    held.Release();
    EXPECT_EQ(result.ExitStatus, 3);
    EXPECT_EQ(result.Err.rfind("Cannot create file \"" + target.u8string() + "\". ", 0), 0u) << result.Err;
    EXPECT_EQ(ReadFile(target), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST_F(OutputFile, CyrillicNamesAndTextsArriveWhole)
{
    // The file's name stays Unicode while the search text becomes Windows-1251 inside the file, so
    // the two conversions are tested side by side.
    const fs::path target = dir.Path() / fs::u8path("программа.pas");
    const TProcessResult result = Gen(With({"--search", "ёЯ", "-o", target.u8string()}));
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_NE(ReadFile(target).find("{poisk elementa so znacheniem \xB8\xDF}\r\n"), std::string::npos);
}
#else
TEST_F(OutputFile, WriteLimitKeepsTheOldFileAndLeavesNoPartialFile)
{
    const fs::path target = dir / "prog.pas";
    WriteFile(target, old);
    // A file size limit of 512 bytes, well under the program's size.
    const TProcessResult result = RunProcess(
        {"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\" \"$@\"", KODREL_GEN, "--size-in-program", "--type",
         "integer", "--fill", "manual", "--max", "--min", "--bubble", "--quick", "-o", target.u8string()});
    EXPECT_EQ(result.ExitStatus, 3);
    EXPECT_EQ(result.Err, "Stream write error.\n");
    EXPECT_EQ(ReadFile(target), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}
#endif

TEST_F(OutputFile, IncompleteChoicesWriteNothing)
{
    const fs::path target = dir / "prog.pas";
    WriteFile(target, old);
    // The choices are refused before the target is touched, so the old program stays.
    const TProcessResult result = Gen({"--size", "5", "-o", target.u8string()});
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_EQ(ReadFile(target), old);
}

}  // namespace
}  // namespace kodrel::test
