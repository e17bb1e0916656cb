// The generated programs compiled with Free Pascal and run on scripted input:
// what they print must be what the chosen tasks compute.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>

#include "GeneratorFixtures.h"
#include "Process.h"
#include "Windows1251.h"

namespace kodrel::test {
namespace {

using Lines = std::vector<std::string>;

// Compiles and runs generated or golden Pascal programs and checks their printed lines against
// results computed separately in C++. Each case carries generator options and, for manual filling,
// the elements, which go both to the program's standard input and to the peer functions; a
// randomly filled array is first read back from the program's output. Peers are matched to kTasks
// by option text, and the order of kTasks sets the order of the expected lines. Two suites feed
// the same parameterised test, and a plain test keeps the two tables in step.
struct TPeerCase {
    const char* Name;
    TGenerationOptions Options;
    // The elements typed in (manual filling); empty for random filling, where
    // the test reads them back from the printed source array.
    std::vector<double> Typed;
    // Used when Typed is empty and Options.SizeInProgram is set; with a size fixed in the program,
    // the expected count comes from SizeText instead.
    int RandomSize = 0;  // with random filling and the size read at run time
    // A golden file in tests/golden compiled as it is, for the options it
    // was written with; null for the generator's text.
    const char* Golden = nullptr;
};

// The format must hold one conversion, as one value is passed. A letter d anywhere in it selects
// whole-number printing: "%2d" with 7 gives " 7", while "%.2f" gives "7.00".
std::string Printf(const char* format, double value)
{
    // snprintf cuts a longer result to 63 characters instead of running past the buffer.
    char buffer[64];
    if (std::string(format).find('d') != std::string::npos)
        std::snprintf(buffer, sizeof buffer, format, static_cast<long>(value));
    else
        std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// What the program prints for a value, an element and a position.
struct TFormat {
    bool Integer;
    // The width is a minimum, so 7 gets a leading space while 42 and -12 are printed as they are.
    std::string Value(double v) const { return Printf(Integer ? "%2d" : "%.2f", v); }
    // Integers are kept apart by the width alone, reals by the space after each. ParseArray needs
    // that gap: 7 and 42 print as "  7 42", but a three-digit number would run into the one before
    // it.
    std::string Element(double v) const { return Integer ? Printf("%3d", v) : Printf("%.2f", v) + " "; }
    static std::string Position(int i) { return Printf("%2d", i); }
    // The space after the last real stays in the line, because lines are compared whole.
    std::string Array(const std::vector<double>& values) const
    {
        std::string line;
        for (double v : values)
            line += Element(v);
        return line;
    }
};

// The crt unit drives a terminal and now and then sends a carriage return of
// its own, which moves nothing on the screen; lines are read without them.
Lines SplitLines(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    Lines lines;
    std::istringstream in(text);
    std::string line;
    // A newline at the very end adds no empty line, and a last line without one is still returned.
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The product as the program's variable holds it: the integer type of the
// generated program is 16 bits wide, and each product wraps around in it.
double Multiply(bool integer, double product, double factor)
{
    if (!integer)
        return product * factor;
    // Multiplying in long long keeps the full result before it is cut: the running product fits 16
    // bits, so one more small factor cannot overflow here.
    const auto wide = static_cast<long long>(product) * static_cast<long long>(factor);
    // Keeps the low 16 bits and reads them as signed: 300 * 200 = 60000 becomes 60000 - 65536 =
    // -5536.
    return static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(wide & 0xFFFF)));
}

// What each task of the table prints, computed here on the elements, by the
// task's kodrel-gen option. A row of the table without an entry here fails
// every program that chooses it, and the test below.
struct TPeerTask {
    const char* Option;
    // A plain function pointer, so an entry's lambda may capture nothing. It gets the elements in
    // their printed, unsorted order, and may return no line or several.
    Lines (*Expected)(const TGenerationOptions& o, const std::vector<double>& a);
};

// Returns the value and its position counted from 1. The list must not be empty, since element 0
// is read at once. The strict comparison keeps the first of equal values: in 5, 5, -3, 9, 0, 9, -3
// the maximum is 9 at 4 and the minimum -3 at 3.
std::pair<double, int> Extreme(const std::vector<double>& a, bool maximum)
{
    std::size_t k = 0;
    for (std::size_t i = 1; i < a.size(); ++i)
        if (maximum ? a[i] > a[k] : a[i] < a[k])
            k = i;
    return {a[k], static_cast<int>(k + 1)};
}

// Gives 0 when no element is kept. Unlike Product it does not wrap, so integer cases need sums
// that fit 16 bits.
template <typename Keep>
double Sum(const std::vector<double>& a, Keep keep)
{
    double sum = 0;
    for (double v : a)
        if (keep(v))
            sum += v;
    return sum;
}

// Wraps after each factor, as the program's variable does, and gives 1 when nothing is kept. For
// 3, -1, 7, 3, 2 with the values above 1 kept, the result is 3 * 7 * 3 * 2 = 126.
template <typename Keep>
double Product(const TGenerationOptions& o, const std::vector<double>& a, Keep keep)
{
    double product = 1;
    for (double v : a)
        if (keep(v))
            product = Multiply(o.ElementType == etInteger, product, v);
    return product;
}

// The sorting methods differ here in the heading alone, since each must end in the same ascending
// array. The heading and the array are two separate expected lines.
Lines Sorted(const TGenerationOptions& o, const std::vector<double>& a, const char* method)
{
    // Sorts a copy, because the tasks that follow still compute on the elements in source order.
    std::vector<double> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    return {std::string("massiv, otsortirovannii metodom ") + method + ":", TFormat{o.ElementType == etInteger}.Array(sorted)};
}

TFormat Format(const TGenerationOptions& o)
{
    return TFormat{o.ElementType == etInteger};
}

const auto all = [](double) { return true; };

// Built once and then left unchanged, which keeps the pointers handed out by PeerOf valid. The
// order of entries has no effect on the expected output.
const std::vector<TPeerTask>& PeerTasks()
{
    static const std::vector<TPeerTask> tasks = {
        {"--max",
         [](const TGenerationOptions& o, const std::vector<double>& a) -> Lines {
             const auto [max, k] = Extreme(a, true);
             return {"maximalnoe chislo - " + Format(o).Value(max) + ", ego nomer - " + TFormat::Position(k)};
         }},
        {"--min",
         [](const TGenerationOptions& o, const std::vector<double>& a) -> Lines {
             const auto [min, k] = Extreme(a, false);
             return {"minimalnoe chislo - " + Format(o).Value(min) + ", ego nomer - " + TFormat::Position(k)};
         }},
        {"--sum",
         [](const TGenerationOptions& o, const std::vector<double>& a) -> Lines {
             return {"symma vseh elementov - " + Format(o).Value(Sum(a, all))};
         }},
        {"--sum-above",
         [](const TGenerationOptions& o, const std::vector<double>& a) -> Lines {
             // The comparison uses the parsed number, the message the text as given. std::stod
             // throws on text that holds no number, so a chosen threshold task needs its text set.
             // Above 2, the list 3, -1, 7, 3, 2 sums to 13: the 2 itself is left out.
             const double t = std::stod(o.SumAboveText);
             return {"symma vseh elementov bolshe " + o.SumAboveText + " - " +
                     Format(o).Value(Sum(a, [t](double v) { return v > t; }))};
         }},
        {"--sum-below",
         [](const TGenerationOptions& o, const std::vector<double>& a) -> Lines {
             // Strict as well: below 3, the same list keeps -1 and 2, which sum to 1 and print as
             // " 1".
             const double t = std::stod(o.SumBelowText);
             return {"symma vseh elementov menshe " + o.SumBelowText + " - " +
                     Format(o).Value(Sum(a, [t](double v) { return v < t; }))};
         }},
        {"--product",
         [](const TGenerationOptions& o, const std::vector<double>& a) -> Lines {
             return {"proizvedenie vseh elementov - " + Format(o).Value(Product(o, a, all))};
         }},
        {"--product-above",
         [](const TGenerationOptions& o, const std::vector<double>& a) -> Lines {
             const double t = std::stod(o.ProductAboveText);
             return {"proizvedenie vseh elementov bolshe " + o.ProductAboveText + " - " +
                     Format(o).Value(Product(o, a, [t](double v) { return v > t; }))};
         }},
        {"--product-below",
         [](const TGenerationOptions& o, const std::vector<double>& a) -> Lines {
             // For 1.5, -2, 3, 0.5 and the limit 1, the factors -2 and 0.5 remain and the line
             // ends in -1.00.
             const double t = std::stod(o.ProductBelowText);
             return {"proizvedenie vseh elementov menshe " + o.ProductBelowText + " - " +
                     Format(o).Value(Product(o, a, [t](double v) { return v < t; }))};
         }},
        {"--mean",
         [](const TGenerationOptions&, const std::vector<double>& a) -> Lines {
             // Two decimals whatever the element type: the integers 3, -1, 7, 3, 2 give 14 / 5,
             // printed as 2.80. An empty list would divide by zero.
             return {"srednee arifmeticheskoe - " + Printf("%.2f", Sum(a, all) / static_cast<double>(a.size()))};
         }},
        {"--search",
         [](const TGenerationOptions& o, const std::vector<double>& a) -> Lines {
             const double t = std::stod(o.SearchText);
             Lines lines;
             // One line per match: searching 3 in 3, -1, 7, 3, 2 expects positions 1 and 4.
             // Without a match no line is expected, and what the program prints then is not
             // checked.
             for (std::size_t i = 0; i < a.size(); ++i)
                 if (a[i] == t)
                     lines.push_back("element so znacheniem " + o.SearchText +
                                     " imeet nomer: " + TFormat::Position(static_cast<int>(i + 1)));
             return lines;
         }},
        {"--bubble",
         [](const TGenerationOptions& o, const std::vector<double>& a) { return Sorted(o, a, "pyzirka"); }},
        {"--binary-insertion",
         [](const TGenerationOptions& o, const std::vector<double>& a) { return Sorted(o, a, "binarnih vstavok"); }},
        {"--selection",
         [](const TGenerationOptions& o, const std::vector<double>& a) { return Sorted(o, a, "vibora"); }},
        {"--quick",
         [](const TGenerationOptions& o, const std::vector<double>& a) { return Sorted(o, a, "bistroi sortirovki"); }},
    };
    return tasks;
}

// Wrapping one side in std::string compares the characters, not the addresses. Null means that the
// task has no peer.
const TPeerTask* PeerOf(const TTask& task)
{
    for (const TPeerTask& peer : PeerTasks())
        if (std::string(peer.Option) == task.Option)
            return &peer;
    return nullptr;
}

// The result lines that the chosen tasks print, in program order; a chosen
// task without a peer fails the test.
Lines ExpectedResults(const TGenerationOptions& o, const std::vector<double>& a)
{
    Lines lines;
    for (const TTask& task : kTasks) {
        // Flag points to the bool member of the options that switches this task on.
        if (!(o.*task.Flag))
            continue;
        const TPeerTask* peer = PeerOf(task);
        if (!peer) {
            // A recorded failure does not stop the loop, so the other chosen tasks are still
            // compared.
            ADD_FAILURE() << task.Option << " has no peer here: what its block prints is not checked";
            continue;
        }
        const Lines printed = peer->Expected(o, a);
        lines.insert(lines.end(), printed.begin(), printed.end());
    }
    return lines;
}

// Stops at the first text that is not a number; the caller's count check then notices a short
// list.
std::vector<double> ParseArray(const std::string& line)
{
    std::vector<double> values;
    std::istringstream in(line);
    double v;
    while (in >> v)
        values.push_back(v);
    return values;
}

// GoogleTest finds this overload by argument type and uses it to describe the case in its
// messages.
void PrintTo(const TPeerCase& c, std::ostream* out)
{
    *out << c.Name << " ";
    PrintTo(c.Options, out);
    *out << " typed:";
    for (double v : c.Typed)
        *out << " " << v;
}

class PascalPeer : public testing::TestWithParam<TPeerCase> {};

TEST_P(PascalPeer, ComputesWhatTheTasksAsk)
{
    const std::string fpc = FindProgram("fpc");
    if (fpc.empty()) {
        // A missing compiler fails the test under CI, where a skip could pass unnoticed; elsewhere
        // the test is skipped.
        if (UnderCi())
            FAIL() << "fpc (Debian's fp-compiler) is needed for this test";
        GTEST_SKIP() << "fpc not found";
    }
    const TPeerCase& c = GetParam();
    const TGenerationOptions& o = c.Options;

    std::string program;
    if (c.Golden) {
        program = ReadGolden(c.Golden);
        ASSERT_FALSE(program.empty()) << c.Golden;
    } else {
        // Golden bytes go to the compiler untouched, while generated text is first encoded and
        // must fit Windows-1251.
        const TEncodeResult source = EncodeWindows1251(GenerateText(o));
        ASSERT_TRUE(source.Ok);
        program = source.Bytes;
    }
    TTempDir dir;
    WriteFile(dir / "prog.pas", program);
    // -FE puts the executable into the temporary folder, where the run below looks for it.
    const TProcessResult compiled =
        RunProcess({fpc, "-v0", "-FE" + dir.Path().string(), (dir / "prog.pas").string()});
    ASSERT_EQ(compiled.ExitStatus, 0) << compiled.Out << compiled.Err << program;

    std::string input;
    // The size goes first, and only to a program that reads it; the elements follow, one to a
    // line.
    if (o.SizeInProgram)
        input += std::to_string(c.Typed.empty() ? c.RandomSize : static_cast<int>(c.Typed.size())) + "\n";
    // %g writes whole values without a decimal point, so 3 is typed as "3" and can be read as an
    // integer.
    for (double v : c.Typed)
        input += Printf("%g", v) + "\n";
    // timeout ends a program that hangs, for example one waiting for more input, with a nonzero
    // status that the next check reports.
    const TProcessResult run = RunProcess({"timeout", "20", (dir / "prog").string()}, input);
    ASSERT_EQ(run.ExitStatus, 0) << run.Out << run.Err;

    const Lines output = SplitLines(run.Out);
    // Matches the last 16 characters, the length of the heading, because text written earlier
    // without a newline may stand before it on the line.
    const auto header = std::find_if(output.begin(), output.end(), [](const std::string& line) {
        return line.size() >= 16 && line.compare(line.size() - 16, 16, "ishodnii massiv:") == 0;
    });
    ASSERT_NE(header, output.end()) << run.Out;
    // Makes sure the array line exists before it is read; header + 2 below is then at most the
    // end.
    ASSERT_NE(header + 1, output.end()) << run.Out;
    const std::string printedSource = *(header + 1);

    const TFormat f{o.ElementType == etInteger};
    std::vector<double> elements = c.Typed;
    if (elements.empty()) {
        elements = ParseArray(printedSource);
        const std::size_t size = o.SizeInProgram ? c.RandomSize : std::stoul(o.SizeText);
        ASSERT_EQ(elements.size(), size) << printedSource;
        // Random elements must be whole numbers from 0 to 99 even in a real array, so reading them
        // back from two decimals loses nothing.
        for (double v : elements)
            EXPECT_TRUE(v >= 0 && v < 100 && v == static_cast<int>(v)) << v;
    }
    // With typed elements this shows that the input arrived intact; with random ones it checks the
    // spacing.
    EXPECT_EQ(printedSource, f.Array(elements));

    // Every expected line, in order, after the printed source array.
    auto at = header + 2;
    for (const std::string& expected : ExpectedResults(o, elements)) {
        const auto found = std::find(at, output.end(), expected);
        ASSERT_NE(found, output.end()) << "missing: \"" << expected << "\"\nin:\n" << run.Out;
        // Searching on from behind the match enforces the order and makes equal expected lines
        // need separate printed ones. Other lines in between are allowed.
        at = found + 1;
    }
}

// An empty size means that the program reads it at run time. The listed member pointers switch
// their tasks on.
TGenerationOptions Options(TElementType type, TFillMode fill, const std::string& size,
                           std::initializer_list<bool TGenerationOptions::*> tasks)
{
    TGenerationOptions o;
    o.ElementType = type;
    o.FillMode = fill;
    o.SizeInProgram = size.empty();
    o.SizeText = size;
    for (bool TGenerationOptions::*task : tasks)
        o.*task = true;
    return o;
}

// Works on its own copy of the options. The text of a task that is not chosen is never parsed by
// the peers, so it may stay empty.
TGenerationOptions Thresholds(TGenerationOptions o, const char* sumAbove, const char* sumBelow,
                              const char* productAbove, const char* productBelow, const char* search)
{
    o.SumAboveText = sumAbove;
    o.SumBelowText = sumBelow;
    o.ProductAboveText = productAbove;
    o.ProductBelowText = productBelow;
    o.SearchText = search;
    return o;
}

using O = TGenerationOptions;
// Expands to a bare comma-separated list, so it can stand beside single member pointers in one
// initializer list.
#define EVERY_ANALYSIS &O::FindMax, &O::FindMin, &O::SumAll, &O::SumAbove, &O::SumBelow, &O::ProductAll, \
                       &O::ProductAbove, &O::ProductBelow, &O::Mean, &O::SearchValue
#define EVERY_SORT &O::SortBubble, &O::SortBinaryInsertion, &O::SortSelection, &O::SortQuick

// Every task at once, of both element types: the golden files as they are
// checked in, and the programs that read the size at run time.
std::vector<TPeerCase> EveryTaskCases()
{
    std::vector<TPeerCase> cases;
    // A fixed-size program must ask for exactly as many elements as are listed, since its printed
    // array is compared with the whole list. The full integer product passes the 16-bit range:
    // -17010 * 8 = -136080 wraps to -5008, and the last factor leaves 10880.
    const std::vector<double> integers = {9, -3, 7, 5, 2, 9, 8, 1, 6, 4};
    const std::vector<double> reals = {7.5, -2, 9, 5, 6.5, 9, 0.5, 8, -1.5, 3};
    for (const TGolden& golden : Goldens()) {
        const bool manual = golden.Options.FillMode == fmManual;
        const bool integer = golden.Options.ElementType == etInteger;
        // RandomSize stays 0, so a golden file with random filling must have its size fixed in its
        // options.
        cases.push_back({golden.File, golden.Options, manual ? (integer ? integers : reals) : std::vector<double>{}, 0,
                         golden.File});
    }
    cases.push_back({"IntegerRunTimeRandomEveryTask", EveryTask(etInteger, true, fmRandom), {}, 10});
    cases.push_back({"IntegerRunTimeManualEveryTask", EveryTask(etInteger, true, fmManual), integers});
    cases.push_back({"RealRunTimeManualEveryTask", EveryTask(etReal, true, fmManual), reals});
    return cases;
}

// GoogleTest takes only letters, digits and underscores in a case name, and names must differ
// within a suite. A golden file a-b.pas would become Golden_a_b.
std::string CaseName(const testing::TestParamInfo<TPeerCase>& row)
{
    std::string name = row.param.Golden ? std::string("Golden_") + row.param.Name : row.param.Name;
    // Without a dot, find returns npos and the whole name is kept.
    name = name.substr(0, name.find('.'));
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryTask, PascalPeer, testing::ValuesIn(EveryTaskCases()), CaseName);

// A new row of the task table is run by the cases above; here it is told
// that it needs its peer, and a peer of a row gone is told too.
TEST(PeerTable, HasAPeerForEveryRowOfTheTaskTable)
{
    for (const TTask& task : kTasks)
        EXPECT_NE(PeerOf(task), nullptr) << task.Option << " has no peer in this test";
    // The reverse direction catches a peer whose option was renamed or removed in kTasks.
    for (const TPeerTask& peer : PeerTasks())
        EXPECT_TRUE(std::any_of(std::begin(kTasks), std::end(kTasks),
                                [&](const TTask& task) { return std::string(task.Option) == peer.Option; }))
            << peer.Option << " is no row of the task table";
    // Each of these cases must choose all tasks; otherwise a new row could have a peer and still
    // not be run by them.
    for (const TPeerCase& c : EveryTaskCases())
        for (const TTask& task : kTasks)
            EXPECT_TRUE(c.Options.*task.Flag) << c.Name << " without " << task.Option;
}

// The manual inputs keep products small: the integer type of the generated
// program is 16 bits wide.
INSTANTIATE_TEST_SUITE_P(
    OptionSets, PascalPeer,
    testing::Values(
        TPeerCase{"IntegerFixedManualEveryAnalysisBubble",
                  Thresholds(Options(etInteger, fmManual, "5", {EVERY_ANALYSIS, &O::SortBubble}), "2", "3", "1",
                             "5", "3"),
                  {3, -1, 7, 3, 2}},
        TPeerCase{"RealRunTimeManualEveryAnalysisBinaryInsertion",
                  Thresholds(Options(etReal, fmManual, "", {EVERY_ANALYSIS, &O::SortBinaryInsertion}), "0", "3.5",
                             "0", "4", "4"),
                  {2.5, -1, 4, 1, 3, 4}},
        TPeerCase{"IntegerRunTimeManualSelectionQuick",
                  Options(etInteger, fmManual, "", {&O::FindMax, &O::FindMin, &O::SortSelection, &O::SortQuick}),
                  {5, 5, -3, 9, 0, 9, -3}},
        TPeerCase{"RealFixedManualProductsSelection",
                  Thresholds(Options(etReal, fmManual, "4",
                                     {&O::ProductAll, &O::ProductAbove, &O::ProductBelow, &O::SortSelection}),
                             "", "", "0", "1", ""),
                  {1.5, -2, 3, 0.5}},
        TPeerCase{"RealFixedRandomAnalysisQuick",
                  Thresholds(Options(etReal, fmRandom, "7",
                                     {&O::FindMax, &O::FindMin, &O::SumAll, &O::Mean, &O::SearchValue, &O::SortQuick}),
                             "", "", "", "", "50"),
                  {}},
        TPeerCase{"IntegerFixedRandomEverySort",
                  Thresholds(Options(etInteger, fmRandom, "10",
                                     {&O::SumAbove, &O::SumBelow, &O::Mean, &O::SearchValue, EVERY_SORT}),
                             "50", "50", "", "", "7"),
                  {}},
        TPeerCase{"IntegerRunTimeRandomBubbleBinaryInsertion",
                  Options(etInteger, fmRandom, "", {&O::FindMax, &O::SortBubble, &O::SortBinaryInsertion}),
                  {},
                  8},
        TPeerCase{"RealRunTimeManualEverySort", Options(etReal, fmManual, "", {EVERY_SORT}),
                  {9.25, -4.5, 0.75, 9.25, 2}},
        TPeerCase{"IntegerSizeOneEverySort",
                  Options(etInteger, fmManual, "1", {&O::FindMax, &O::FindMin, &O::Mean, EVERY_SORT}),
                  {42}}),
    CaseName);

}  // namespace
}  // namespace kodrel::test
