// The check with the real Free Pascal: the reference passes its own tests,
// planted faults fail with the right first difference, programs that loop,
// print without end or read more than given are stopped and told, compile
// and runtime errors are told as such, a test the reference fails on is
// replaced, and a class's set on the disk holds what its pages promise.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ClassSet.h"
#include "GeneratorFixtures.h"
#include "Process.h"
#include "Windows1251.h"

namespace kodrel::test {
namespace {

using namespace kodrel::teach;
using O = TGenerationOptions;
namespace fs = std::filesystem;

// Gives each test a toolchain with short limits and a work folder of its own, and two helpers:
// TestsOn makes tests from the correct reference, Planted gives a changed copy of that reference
// to run against them.
class Check : public testing::Test {
protected:
    void SetUp() override
    {
        toolchain_ = FindToolchain();
        if (toolchain_.Compiler.empty()) {
            // Under CI a missing compiler is a failure, so that a run there cannot pass by
            // skipping everything; elsewhere the test is skipped. Either way gtest does not go on
            // to the test's body.
            if (UnderCi())
                FAIL() << "fpc (Debian's fp-compiler) is needed for this test";
            GTEST_SKIP() << "fpc not found";
        }
        // The processor limit is well below the clock limit, so an endless loop meets the
        // processor limit first. The "(1 с)" expected from LoopsForever is this value.
        toolchain_.Limits.CpuSeconds = 1;
        toolchain_.Limits.WallMilliseconds = 5000;
    }

    // The reference's tests on the given elements, in this order.
    std::vector<TTest> TestsOn(const TGenerationOptions& o, const std::vector<TElements>& elements)
    {
        // Ignores the seed, the count and the refused tests, and hands back the same elements at
        // each call. The elements therefore have to be ones the reference can run on.
        const TTestChooser given = [elements](const TGenerationOptions&, std::uint64_t, std::size_t,
                                              const std::vector<TElements>&) { return elements; };
        // The counter gives each call its own subfolder, "1", "2" and so on, so calls within one
        // test do not share files. The count asked for equals the number of element sets supplied.
        const TReferenceTests made = MakeReferenceTests(toolchain_, work_.Subfolder(std::to_string(++made_)), o, 1,
                                                        elements.size(), given);
        // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and
        // cannot stand in a function that returns one.
        EXPECT_EQ(made.Failure, "");
        EXPECT_EQ(made.Tests.size(), elements.size());
        return made.Tests;
    }

    // The reference's text with one piece replaced, as a learner's program.
    static std::string Planted(const TGenerationOptions& o, const std::string& from, const std::string& to)
    {
        std::string source = ReferenceSource(o);
        // Finds the first occurrence only, so the piece must be long enough to be unique up to the
        // place that is meant.
        const std::size_t at = source.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // With a position of npos, replace would throw; the source is returned unchanged instead,
        // and the failed expectation above names the missing piece.
        if (at != std::string::npos)
            source.replace(at, from.size(), to);
        return source;
    }

    TToolchain toolchain_;
    TWorkFolder work_;
    // Numbers the subfolders of work_; it is raised before use, so the first is "1".
    int made_ = 0;
};

// Choices with manual filling, so that the elements come from a test's input. An empty size means
// that the program asks for it. The tasks are pointers to member flags.
TGenerationOptions Manual(const std::string& size, TElementType type, std::initializer_list<bool O::*> tasks)
{
    TGenerationOptions o;
    o.SizeInProgram = size.empty();
    o.SizeText = size;
    o.ElementType = type;
    o.FillMode = fmManual;
    for (bool O::*task : tasks)
        o.*task = true;
    // Set whether or not their tasks are chosen. Only these three texts are given, so a test that
    // chooses another task with a threshold has to set its text itself.
    o.SumAboveText = "4";
    o.ProductBelowText = "3";
    o.SearchText = "7";
    return o;
}

// One detail for each test, in order, so comparing with a list checks the number of results as
// well as their wording.
std::vector<std::string> Details(const TCheckReport& report)
{
    std::vector<std::string> details;
    for (const TTestResult& result : report.Results)
        details.push_back(result.Detail);
    return details;
}

// The reference is checked as if a learner had handed it in; a failure here would mean that the
// check refuses correct programs.
TEST_F(Check, TheReferencePassesEveryTestOfItsChoices)
{
    // Between them these cover a fixed size and one read at run time, integers and reals, and
    // finally all tasks in one program.
    for (const TGenerationOptions& o :
         {Manual("6", etInteger, {&O::FindMax, &O::SumAbove, &O::ProductBelow, &O::SortQuick}),
          Manual("", etReal, {&O::FindMin, &O::Mean, &O::SearchValue, &O::SortBinaryInsertion}),
          EveryTask(etInteger, true)}) {
        // A copy, because the elements of the list are const.
        TGenerationOptions every = o;
        every.FillMode = fmManual;
        // The last argument is the seed, 3. No count and no chooser are given, and six tests are
        // expected by default.
        const TReferenceTests made = MakeReferenceTests(toolchain_, work_.Subfolder(std::to_string(++made_)), every, 3);
        // Fatal, since without tests the check below would say nothing about the reference.
        ASSERT_EQ(made.Failure, "") << ChoicesLine(every);
        ASSERT_EQ(made.Tests.size(), 6u);
        const TCheckReport report = CheckProgram(toolchain_, ReferenceSource(every), made.Tests);
        EXPECT_EQ(report.Failure, "");
        EXPECT_EQ(report.Passed(), 6u) << ChoicesLine(every) << "\n" << testing::PrintToString(Details(report));
        EXPECT_TRUE(report.AllPassed());
    }
}

// A fault to put into the reference, the elements to run it on, and what the check must say about
// each test.
struct TPlant {
    const char* Name;
    TGenerationOptions Options;
    // One inner list for each test. Most rows pair elements that show the fault with elements that
    // hide it.
    std::vector<TElements> Elements;
    // Must occur in the reference exactly, CR LF included when it spans lines; only its first
    // occurrence is replaced by To.
    const char* From;
    const char* To;
    std::vector<std::string> Details;
};

// The name is enough to find the row; without this gtest would print the struct's raw bytes.
void PrintTo(const TPlant& plant, std::ostream* out)
{
    *out << plant.Name;
}

// Check already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PlantedFault : public Check, public testing::WithParamInterface<TPlant> {};

TEST_P(PlantedFault, FailsWithTheFirstDifference)
{
    const TPlant& plant = GetParam();
    // Made from the options before the fault is planted, so the expected outputs are those of the
    // correct program.
    const std::vector<TTest> tests = TestsOn(plant.Options, plant.Elements);
    const TCheckReport report =
        CheckProgram(toolchain_, Planted(plant.Options, plant.From, plant.To), tests);
    EXPECT_EQ(Details(report), plant.Details);
    EXPECT_FALSE(report.AllPassed());
}

// Without the last element 2+4+6+8 gives 20, not 30, but a last element of 0 hides it. With ">=4"
// the sum 9+5 = 14 also takes the 4 and gives 18; the second list has no 4. The maximum 7 stands
// at 1 and 3, and ">=" reports the later. The real elements add up to 6, so 6/4 = 1.50 becomes 6/3
// = 2.00. The list 3, 1, 2 sorted downwards begins with 3 instead of 1, while a single element is
// right in both orders.
INSTANTIATE_TEST_SUITE_P(
    Faults, PlantedFault,
    testing::Values(
        TPlant{"SumSkipsTheLastElement", Manual("5", etInteger, {&O::SumAll}), {{2, 4, 6, 8, 10}, {1, 1, 1, 1, 0}},
               "for i:=1 to 5 do\r\nbegin\r\n  sum:=sum+a[i];", "for i:=1 to 5-1 do\r\nbegin\r\n  sum:=sum+a[i];",
               {"ожидалось 30, выведено 20", "верно"}},
        TPlant{"AtLeastForAbove", Manual("5", etInteger, {&O::SumAbove}), {{4, 1, 9, 3, 5}, {1, 2, 3, 5, 6}},
               "if a[i]>4 then", "if a[i]>=4 then", {"ожидалось 14, выведено 18", "верно"}},
        TPlant{"TieOfTheMaximumAtTheOtherEnd", Manual("5", etInteger, {&O::FindMax}), {{7, 2, 7, 1, 3}, {1, 2, 3, 4, 9}},
               "if a[i]>max then", "if a[i]>=max then", {"ожидалось 1, выведено 3", "верно"}},
        TPlant{"RealMeanDividedByOneLess", Manual("4", etReal, {&O::Mean}), {{1.5, 2, -0.5, 3}},
               "sa:=sum/4;", "sa:=sum/3;", {"ожидалось 1.50, выведено 2.00"}},
        TPlant{"SortDescending", Manual("", etInteger, {&O::SortBubble}), {{3, 1, 2}, {5}},
               "if (a[j]<a[i]) then", "if (a[j]>a[i]) then", {"ожидалось 1, выведено 3", "верно"}}),
    [](const testing::TestParamInfo<TPlant>& row) { return row.param.Name; });

// A learner's own program: other prompts and messages, the threshold not
// repeated, reals printed in Free Pascal's long form.
TEST_F(Check, ALearnersOwnWordingPasses)
{
    const TGenerationOptions o = Manual("", etReal, {&O::SumAbove, &O::Mean});
    // The threshold is 4, so in the first test the element 4 itself is not added: the sum is 6 and
    // the mean 11.5/3. In the third the sum is 4.25 and the mean 1.125, which has more decimals
    // than the reference prints.
    const std::vector<TTest> tests = TestsOn(o, {{1.5, 6, 4}, {9}, {-2, 4.25}});
    // The prompts contain numbers of their own, "1-99" and the element's index, which must not be
    // taken for results. The mean is written without a format, so it comes out with an exponent
    // and many digits where the reference has two decimals.
    const std::string program = "program mine;\r\n"
                                "var a: array[1..99] of real; n, i: integer; s, t: real;\r\n"
                                "begin\r\n"
                                "  write('Skolko elementov (1-99)? '); readln(n);\r\n"
                                "  for i := 1 to n do begin write('Element ', i, ': '); readln(a[i]); end;\r\n"
                                "  for i := 1 to n do write(a[i]:0:2, ' ');\r\n"
                                "  writeln;\r\n"
                                "  s := 0; t := 0;\r\n"
                                "  for i := 1 to n do begin if a[i] > 4 then s := s + a[i]; t := t + a[i]; end;\r\n"
                                "  writeln('Summa: ', s:0:2);\r\n"
                                "  writeln('Srednee: ', t / n);\r\n"
                                "end.\r\n";
    const TCheckReport report = CheckProgram(toolchain_, program, tests);
    EXPECT_EQ(Details(report), (std::vector<std::string>{"верно", "верно", "верно"}));
}

// A program that does not end normally, with the verdict, message and line that must be reported.
struct TStopped {
    const char* Name;
    // Runs with a filled from the test's input, 1 to 5, and with k equal to 0; the rows rely on
    // both.
    const char* Body;  // after the five elements are read
    TVerdict Verdict;
    const char* Detail;  // a regular expression
    // Stays 0 where no line is to be reported, as after halt(3).
    int Line = 0;        // of a runtime error
};

void PrintTo(const TStopped& c, std::ostream* out)
{
    *out << c.Name;
}

class Stopped : public Check, public testing::WithParamInterface<TStopped> {};

TEST_P(Stopped, IsToldAsSuch)
{
    const TGenerationOptions o = Manual("5", etInteger, {&O::SumAll});
    const std::vector<TTest> tests = TestsOn(o, {{1, 2, 3, 4, 5}});
    const std::string program = std::string("uses crt;\r\nvar a: array[1..5] of integer; i, k: integer;\r\nbegin\r\n"
                                            "for i:=1 to 5 do read(a[i]);\r\nk:=0;\r\n") +
                                GetParam().Body + "\r\nend.\r\n";
    // Taken after the tests are made, so building and running the reference does not count towards
    // the time.
    const auto start = std::chrono::steady_clock::now();
    const TCheckReport report = CheckProgram(toolchain_, program, tests);
    ASSERT_EQ(report.Failure, "");
    // A body that does not compile would leave no results; stopping here shows the compiler's
    // messages instead of reading Results[0] from an empty list.
    ASSERT_FALSE(report.CompileFailed) << testing::PrintToString(report.CompilerMessages);
    ASSERT_EQ(report.Results.size(), 1u);
    EXPECT_EQ(report.Results[0].Verdict, GetParam().Verdict);
    // The pattern is searched for, not matched as a whole, so each one anchors itself with "^" and
    // may leave the end of the message open.
    EXPECT_TRUE(std::regex_search(report.Results[0].Detail, std::regex(GetParam().Detail))) << report.Results[0].Detail;
    EXPECT_EQ(report.Results[0].Line, GetParam().Line);
    // Stopped by its limit, not left to the clock.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// The test's input holds just the five numbers already read, so one more read has nothing left to
// take. One readkey is allowed for, since the generated programs end in one, and it is the second
// that counts as waiting for input. The loops differ in that the first prints nothing and so runs
// into the processor limit, while the second reaches the output limit.
INSTANTIATE_TEST_SUITE_P(
    Programs, Stopped,
    testing::Values(
        TStopped{"LoopsForever", "while true do k:=1-k;", TVerdict::TimeLimit, "^превышено время процессора \\(1 с\\)"},
        TStopped{"PrintsWithoutEnd", "while true do writeln('12345');", TVerdict::OutputLimit,
                 "^программа вывела больше 1 МБ"},
        TStopped{"ReadsMoreThanGiven", "read(k);\r\nwriteln(k);\r\nreadkey;", TVerdict::WaitsForInput,
                 "^программа ждёт ввода сверх данных теста"},
        TStopped{"ReadsTheKeyTwice", "writeln(a[1]);\r\nreadkey;\r\nreadkey;", TVerdict::WaitsForInput,
                 "^программа ждёт ввода сверх данных теста"},
        TStopped{"EndsInARuntimeError", "i:=6;\r\nwriteln(a[i]);", TVerdict::RuntimeError,
                 "^ошибка выполнения 201: .* \\(строка 7\\)$", 7},
        TStopped{"DividesByZero", "writeln(a[1] div k);", TVerdict::RuntimeError, "^ошибка выполнения 200: деление на ноль",
                 6},
        TStopped{"EndsWithAnExitCode", "halt(3);", TVerdict::RuntimeError, "^программа завершилась с кодом 3$"}),
    [](const testing::TestParamInfo<TStopped>& row) { return row.param.Name; });

TEST_F(Check, ACompileErrorIsToldWithItsLine)
{
    const TGenerationOptions o = Manual("5", etInteger, {&O::SumAll});
    const std::vector<TTest> tests = TestsOn(o, {{1, 2, 3, 4, 5}});
    const TCheckReport report = CheckProgram(toolchain_, "begin\r\n  x:=1;\r\nend.\r\n", tests);
    EXPECT_TRUE(report.CompileFailed);
    // A program that does not compile is not run, so there is no result for the one test given.
    EXPECT_TRUE(report.Results.empty());
    ASSERT_EQ(report.CompilerMessages.size(), 1u);
    // rfind from position 0 can match only at the start, so this asks whether the message begins
    // with the place.
    EXPECT_EQ(report.CompilerMessages[0].rfind("prog.pas(2,3) ", 0), 0u) << report.CompilerMessages[0];
    // Held outside the condition below, so the number must be there in whichever language the
    // message is.
    EXPECT_NE(report.CompilerMessages[0].find("(5000)"), std::string::npos);
    // In Russian where Free Pascal's message file is there, as F9 has it.
    if (!toolchain_.MessageFile.empty()) {
        EXPECT_NE(report.CompilerMessages[0].find("Ошибка"), std::string::npos) << report.CompilerMessages[0];
    }
}

TEST_F(Check, ATestOnWhichTheReferenceFailsIsReplaced)
{
    // 200 * 200 does not fit the 16-bit integer: the reference stops with a
    // runtime error on it, and the chooser is asked again without it.
    const TGenerationOptions o = Manual("3", etInteger, {&O::ProductAll});
    // The refused lists in the order of the calls, kept to show afterwards how often and with what
    // the chooser was asked.
    std::vector<std::vector<TElements>> refusedSeen;
    const TTestChooser chooser = [&](const TGenerationOptions&, std::uint64_t, std::size_t,
                                     const std::vector<TElements>& refused) {
        refusedSeen.push_back(refused);
        std::vector<TElements> tests = {{2, 3, 4}};
        // The first call offers a product of 40000, above the 32767 that a 16-bit integer holds.
        // Once something is refused, the offer is 5, 0, 7, whose product is 0.
        tests.push_back(refused.empty() ? TElements{200, 200, 1} : TElements{5, 0, 7});
        return tests;
    };
    const TReferenceTests made = MakeReferenceTests(toolchain_, work_.Subfolder("overflow"), o, 1, 2, chooser);
    EXPECT_EQ(made.Failure, "");
    // The good test keeps its place and the replacement takes that of the refused one.
    EXPECT_EQ(made.Elements, (std::vector<TElements>{{2, 3, 4}, {5, 0, 7}}));
    // Two calls exactly: one at the start and one after the refusal, which must name the refused
    // elements and not the good ones.
    ASSERT_EQ(refusedSeen.size(), 2u);
    EXPECT_EQ(refusedSeen[1], (std::vector<TElements>{{200, 200, 1}}));
    ASSERT_EQ(made.Tests.size(), 2u);
    // 2 * 3 * 4 = 24, the reference's own output on the first test.
    EXPECT_NE(made.Tests[0].Expected.find("proizvedenie vseh elementov - 24"), std::string::npos) << made.Tests[0].Expected;
}

// The sandbox: the program may write into its own folder and nowhere else;
// without bubblewrap it runs as the user.
TEST_F(Check, TheProgramWritesOnlyIntoItsFolder)
{
    const TGenerationOptions o = Manual("1", etInteger, {});
    const std::vector<TTest> tests = TestsOn(o, {{1}});
    // A folder apart from the one the program runs in, so a file appearing here was written
    // outside.
    TTempDir outside;
    const std::string target = (outside / "written").string();
    // Writing 'own' is done with input and output checks on, so a program that may not write into
    // its own folder ends in a runtime error and fails the test. The outside file is opened under
    // {$I-}, where a refusal only sets ioresult; the program goes on and prints the right answer
    // either way, and just the file tells the two runs apart.
    const std::string program = "var f, g: text; a: integer;\r\nbegin\r\nread(a);\r\n"
                                "assign(g, 'own'); rewrite(g); writeln(g, 1); close(g);\r\n"
                                "{$I-} assign(f, '" + target + "'); rewrite(f); {$I+}\r\n"
                                "if ioresult = 0 then begin writeln(f, 1); close(f); end;\r\n"
                                "writeln(a);\r\nend.\r\n";
    TToolchain plain = toolchain_;
    // An empty Sandbox makes the check run the program directly. This run shows that the program
    // can write to the target at all, without which its absence later would prove nothing.
    plain.Sandbox.clear();
    const TCheckReport free = CheckProgram(plain, program, tests);
    EXPECT_EQ(Details(free), (std::vector<std::string>{"верно"}));
    EXPECT_TRUE(fs::exists(target)) << "without the sandbox the program runs as the user";
    // Removed so that a file found after the second run can only come from that run.
    fs::remove(target);
    if (toolchain_.Sandbox.empty()) {
        // Comes after the half that needs no sandbox, so that half is checked even where bwrap is
        // absent.
        if (UnderCi())
            FAIL() << "bwrap (Debian's bubblewrap) is needed for this test";
        GTEST_SKIP() << "bwrap not found";
    }
    const TCheckReport boxed = CheckProgram(toolchain_, program, tests);
    EXPECT_TRUE(boxed.Sandboxed);
    EXPECT_EQ(Details(boxed), (std::vector<std::string>{"верно"}));
    EXPECT_FALSE(fs::exists(target)) << "the sandbox let the program write outside its folder";
}

// No network in the sandbox: a connection to a port this test listens on
// is made without it and refused inside it.
TEST_F(Check, TheProgramHasNoNetworkInTheSandbox)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Loopback only. The port is left at zero, so the system picks a free one and parallel runs do
    // not collide.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The system completes connections into this queue by itself, so the program can connect
    // although the test never calls accept.
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof address;
    // Reads back the port that the system chose; it is in network byte order, hence ntohs below.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);
    // Prints the size, then 1 when it could connect, 0 when not.
    const std::vector<TTest> expectConnected = {{"1\n", "ishodnii massiv:\n  1\n 1\n"}};
    // The port is written into the source as a literal. The expected output above is made by hand,
    // not by the reference, and demands a 1 as its last number, so the verdict tells whether the
    // connection was made.
    const std::string program = "uses sockets;\r\nvar s: longint; a: integer; addr: TInetSockAddr;\r\nbegin\r\nread(a);\r\n"
                                "writeln(a);\r\ns := fpSocket(AF_INET, SOCK_STREAM, 0);\r\n"
                                "addr.sin_family := AF_INET; addr.sin_port := htons(" + std::to_string(port) + ");\r\n"
                                "addr.sin_addr := StrToNetAddr('127.0.0.1');\r\n"
                                "if fpConnect(s, @addr, sizeof(addr)) = 0 then writeln(1) else writeln(0);\r\nend.\r\n";
    TToolchain plain = toolchain_;
    plain.Sandbox.clear();
    // The control run: the listener can be reached without the sandbox, so the refusal below is
    // due to the sandbox.
    EXPECT_EQ(Details(CheckProgram(plain, program, expectConnected)), (std::vector<std::string>{"верно"}));
    if (!toolchain_.Sandbox.empty()) {
        // The element is still read and printed correctly; the first difference is the 0 for the
        // refused connection.
        EXPECT_EQ(Details(CheckProgram(toolchain_, program, expectConnected)),
                  (std::vector<std::string>{"ожидалось 1, выведено 0"}));
    }
    close(listener);
}

// Compares the files on the disk with values worked out again from the same request, and runs the
// references anew.
TEST_F(Check, AClassSetHoldsItsVariantsTestsAndPages)
{
    TVariantRequest request;
    request.Count = 4;
    request.Seed = 99;
    // Four variants with three tests each.
    const TClassResult made = MakeClassSet(toolchain_, request, 3);
    ASSERT_EQ(made.Failure, "");
    TTempDir dir;
    const std::string folder = (dir / "class").string();
    WriteClassSet(made.Set, folder);
    for (const char* page : {"variants.html", "answers.html"})
        EXPECT_TRUE(fs::is_regular_file(dir / "class" / page)) << page;
    // The choices depend on the request alone, so a second call must give the same variants in the
    // same order as the set holds.
    const std::vector<TGenerationOptions> variants = ChooseVariants(request);
    for (std::size_t v = 0; v < variants.size(); ++v) {
        // Folders are numbered from 1, and the total is passed along because it decides the width
        // of the number.
        const fs::path own = dir / "class" / VariantFolderName(v + 1, variants.size());
        EXPECT_EQ(ReadFile(own / "reference.pas"), GenerateText(variants[v]).size() ? EncodeWindows1251(GenerateText(variants[v])).Bytes : "");
        EXPECT_EQ(ReadFile(own / "statement.txt"), made.Set.Variants[v].Statement + "\n");
        EXPECT_EQ(ReadFile(own / "choices.txt"), ChoicesLine(variants[v]) + "\n");
        // The expected outputs are what the reference prints on the inputs.
        const TVariantTests read = ReadVariantTests(own.string());
        // Fatal, because the loop below indexes the set's elements by the tests read from the
        // disk.
        ASSERT_EQ(read.Tests.size(), 3u);
        // A new folder for each variant, so that no compiled program is left over from the one
        // before.
        TWorkFolder run;
        const TCompileResult compiled = Compile(toolchain_, run.Path(), ReferenceSource(variants[v]));
        ASSERT_TRUE(compiled.Compiled);
        for (std::size_t t = 0; t < read.Tests.size(); ++t) {
            // The input on the disk must be the one that belongs to these elements, and the output
            // must come out the same when the reference is run again.
            EXPECT_EQ(read.Tests[t].Input, InputText(variants[v], made.Set.Variants[v].Elements[t]));
            EXPECT_EQ(RunOnTest(toolchain_, compiled.Program, read.Tests[t].Input).Output, read.Tests[t].Expected);
        }
    }
    EXPECT_TRUE(IsClassFolder(folder));
    EXPECT_FALSE(IsClassFolder((dir / "class" / "variant-1").string()));
}

// Covers both ways to call CheckPupils: with a class folder, where the file's name picks the
// variant, and with a single variant's folder.
TEST_F(Check, AFolderOfPupilsIsCheckedEachAgainstTheVariantOfItsName)
{
    TVariantRequest request;
    request.Count = 2;
    request.Seed = 5;
    const TClassResult made = MakeClassSet(toolchain_, request, 2);
    ASSERT_EQ(made.Failure, "");
    TTempDir dir;
    WriteClassSet(made.Set, (dir / "class").string());
    fs::create_directory(dir / "pupils");
    // The first name carries the number with its zero and the second without it, along with an
    // extension in capitals; both must be understood. The second pupil hands in variant 1's
    // program under number 2 and must fail. The third has a correct program for variant 2 but no
    // number in the name.
    WriteFile(dir / "pupils" / "ivanov-01.pas", made.Set.Variants[0].Source);
    WriteFile(dir / "pupils" / "petrov-2.PAS", made.Set.Variants[0].Source);  // the other variant's program
    WriteFile(dir / "pupils" / "sidorov.pas", made.Set.Variants[1].Source);
    WriteFile(dir / "pupils" / "notes.txt", "not a program");
    const std::vector<TPupilResult> pupils =
        CheckPupils(toolchain_, (dir / "pupils").string(), (dir / "class").string());
    // The text file is passed over, while the program without a number still gets a result. The
    // checks below also expect the results in the order of the names.
    ASSERT_EQ(pupils.size(), 3u);
    EXPECT_EQ(pupils[0].Name, "ivanov-01");
    EXPECT_EQ(pupils[0].Variant, "variant-01");
    EXPECT_TRUE(pupils[0].Report.AllPassed());
    EXPECT_EQ(pupils[1].Name, "petrov-2");
    EXPECT_EQ(pupils[1].Variant, "variant-02");
    EXPECT_FALSE(pupils[1].Report.AllPassed());
    // A failure in place of a report: with no number there is no variant to check against.
    EXPECT_EQ(pupils[2].Failure, "в имени файла нет номера варианта");
    // One variant for every program.
    const std::vector<TPupilResult> one =
        CheckPupils(toolchain_, (dir / "pupils").string(), (dir / "class" / "variant-02").string());
    // Now the names do not matter: the first pupil, who passed as variant 1, fails against variant
    // 2, and the one without a number passes because the program is variant 2's.
    ASSERT_EQ(one.size(), 3u);
    EXPECT_FALSE(one[0].Report.AllPassed());
    EXPECT_TRUE(one[2].Report.AllPassed());
    EXPECT_EQ(one[2].Variant, "variant-02");
}

}  // namespace
}  // namespace kodrel::test
