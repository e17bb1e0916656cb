// The teacher's kit without the compiler: the comparison of outputs by
// their numbers, the choice of tests that reach the edge cases, the choice
// of variants, and the printable pages.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "ClassSet.h"
#include "CompilerSwitches.h"
#include "Process.h"
#include "GeneratorFixtures.h"
#include "Numbers.h"
#include "Pages.h"
#include "Statement.h"
#include "TestInputs.h"
#include "Variants.h"

namespace kodrel::test {
namespace {

using namespace kodrel::teach;
using O = TGenerationOptions;

// Turns numbers into strings that a failed assertion shows plainly, with a star on those marked as
// given. A 3 that repeats a threshold from the task becomes "3*", so one vector comparison checks
// both the text and the mark.
std::vector<std::string> Texts(const std::vector<TNumber>& numbers)
{
    std::vector<std::string> texts;
    for (const TNumber& number : numbers)
        texts.push_back(number.Text + (number.Given ? "*" : ""));
    return texts;
}

// A minus is a sign when a digit follows it directly and a dash when a blank does: "symma - -4"
// gives -4, and "3-4" gives 3 and -4. Digits inside words and brackets count too, so "a[1]="
// yields 1. The dot of "5." is dropped as the end of a sentence.
TEST(Numbers, AreReadWithTheirSignsAndDecimalsButNotDashes)
{
    EXPECT_EQ(Texts(NumbersIn("a[1]=a[2]= -3  0 12\nsymma - -4, sr - 2.50 x 1.5E+001 - 7 5. 3-4")),
              (std::vector<std::string>{"1", "2", "-3", "0", "12", "-4", "2.50", "1.5E+001", "7", "5", "3", "-4"}));
    // A decimal point or an exponent makes a number real, even when its value is whole: 1.5E+001
    // is 15 and still real.
    const std::vector<TNumber> numbers = NumbersIn("7 2.50 1.5E+001");
    EXPECT_FALSE(numbers[0].Real);
    EXPECT_TRUE(numbers[1].Real);
    EXPECT_TRUE(numbers[2].Real);
    EXPECT_EQ(numbers[2].Value, 15);
}

// The prompt indices 1, 2 and 3 before "ishodnii massiv:" are dropped, since a pupil's program
// need not print them. The 3, 5 and 9 in the result lines repeat values named in the task, so they
// are starred and the comparison can let them be missing.
TEST(Numbers, ExpectedOnesStartAtTheSourceArrayAndMarkTheGivenValues)
{
    const std::string output = "vvedite elementi massiva:\na[1]=a[2]=a[3]=ishodnii massiv:\n  4  1  9\n\n"
                               "symma vseh elementov bolshe 3 - 13\n\nproizvedenie vseh elementov menshe 5 -  4\n"
                               "element so znacheniem 9 imeet nomer:  3\n";
    EXPECT_EQ(Texts(ExpectedNumbers(output)),
              (std::vector<std::string>{"4", "1", "9", "3*", "13", "5*", "4", "9*", "3"}));
}

// One row of the comparison table: a reference output, a pupil's output and the verdict they must
// give.
struct TCompareCase {
    // Becomes the suffix of the test's name, so it has to be unique in the table and hold only
    // letters, digits and underscores.
    const char* Name;
    const char* Expected;  // a reference's output
    const char* Printed;
    bool Same;
    // The whole explanation, compared exactly; empty when the outputs agree.
    const char* Sentence;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures. It
// must stay in the namespace of TCompareCase for that.
void PrintTo(const TCompareCase& c, std::ostream* out)
{
    *out << c.Name;
}

class Comparison : public testing::TestWithParam<TCompareCase> {};

// The two sides are read differently: the reference through ExpectedNumbers, which drops the
// prompts and marks given values, the pupil's text through NumbersIn, which keeps every number.
// Skipping the pupil's own prompts is therefore left to CompareNumbers.
TEST_P(Comparison, JudgesByTheNumbersInOrder)
{
    const TCompareCase& c = GetParam();
    const TComparison comparison = CompareNumbers(ExpectedNumbers(c.Expected), NumbersIn(c.Printed));
    EXPECT_EQ(comparison.Same, c.Same);
    EXPECT_EQ(comparison.Sentence(), c.Sentence);
}

// Read as 4, 1, 9, 3* and 13. The starred 3 is what lets the rows below pass both with and without
// it.
const char* const kSum = "a[1]=a[2]=a[3]=ishodnii massiv:\n  4  1  9\n\nsymma vseh elementov bolshe 3 - 13\n";
// Read as 1.50, 2.00 and 1.75, reals with two decimals, for the rows on rounding.
const char* const kMean = "ishodnii massiv:\n1.50 2.00 \n\nsrednee arifmeticheskoe - 1.75\n";

// Reals are compared to about the precision printed: 1.754 passes for 1.75 and 1.76 does not,
// while 5.001 fails against the integer 5. In AMatchThatRunsOffTheEnd the expected numbers are -1
// -1 -1 1 -1.00 -1 -1. Starting at the first printed number, three agree and then 1 meets 2;
// starting at -1.00, three agree as well and then the output ends. The first start must win, or
// the sentence would blame a missing number.
INSTANTIATE_TEST_SUITE_P(
    Outputs, Comparison,
    testing::Values(
        TCompareCase{"TheSameText", kSum, kSum, true, ""},
        TCompareCase{"OtherWordsAndPrompts", kSum, "Введите 1-й: Введите 2-й: Введите 3-й:\n4 1 9\nСумма больше 3: 13\n",
                     true, ""},
        TCompareCase{"TheGivenValueLeftOut", kSum, "4 1 9\nСумма: 13", true, ""},
        TCompareCase{"NoPromptsAtAll", kSum, "4 1 9 3 13", true, ""},
        TCompareCase{"AWrongSum", kSum, "a[1]=a[2]=a[3]=\n4 1 9\nsymma bolshe 3 - 14\n", false,
                     "ожидалось 13, выведено 14"},
        TCompareCase{"TheSumMissing", kSum, "4 1 9\nsymma bolshe 3 -\n", false, "ожидалось 13, но вывод закончился"},
        TCompareCase{"ANumberMore", kSum, "4 1 9 3 13 0", false, "лишнее число 0 после всех ожидаемых"},
        TCompareCase{"TheArrayNotPrinted", kSum, "13", false, "ожидалось 4, выведено 13"},
        TCompareCase{"NothingPrinted", kSum, "", false, "ожидалось 4, но вывод закончился"},
        TCompareCase{"ARealToTwoDecimals", kMean, "1.5 2\nmean 1.7500000000E+000", true, ""},
        TCompareCase{"ARealRoundedElsewhere", kMean, "1.5 2 1.754", true, ""},
        TCompareCase{"ARealOffByAHundredth", kMean, "1.5 2 1.76", false, "ожидалось 1.75, выведено 1.76"},
        // The first difference where the printed array really begins: past
        // prompts that look like it, and not where a match runs off the end.
        TCompareCase{"PromptsThatLookLikeTheArray", "ishodnii massiv:\n  5  7\n\nsymma - 12\n", "5 7\n5 7\nsymma 13",
                     false, "ожидалось 12, выведено 13"},
        TCompareCase{"AMatchThatRunsOffTheEnd", "ishodnii massiv:\n -1 -1\n\nmax - -1, nomer -  1\nsr - -1.00\n -1 -1\n",
                     "-1 -1\nmax -1, nomer 2\nsr -1.00\n-1 -1", false, "ожидалось 1, выведено 2"},
        TCompareCase{"AnIntegerIsExact", "ishodnii massiv:\n 5\n", "5.001", false, "ожидалось 5, выведено 5.001"}),
    [](const testing::TestParamInfo<TCompareCase>& row) { return row.param.Name; });

// Options for an array typed in by hand, with the given tasks switched on through pointers to
// their flags. An empty size means that the program asks for the size when it runs.
TGenerationOptions Manual(const std::string& size, TElementType type, std::initializer_list<bool O::*> tasks)
{
    TGenerationOptions o;
    o.SizeInProgram = size.empty();
    o.SizeText = size;
    o.ElementType = type;
    o.FillMode = fmManual;
    for (bool O::*task : tasks)
        o.*task = true;
    // Set whether or not their tasks are chosen. The edge-case rows, the product limits and the
    // expected option lines below rely on these numbers, so changing one changes what those tests
    // must expect.
    o.SumAboveText = "5";
    o.SumBelowText = "4";
    o.ProductAboveText = "3";
    o.ProductBelowText = "2";
    o.SearchText = "7";
    return o;
}

// Finds the entry of kTasks that owns a flag, so that tests can name a task by its option. The
// result points into the table and is null when no entry has the flag.
const TTask* Task(bool O::*flag)
{
    for (const TTask& task : kTasks)
        if (task.Flag == flag)
            return &task;
    return nullptr;
}

// An edge case with a pair of arrays that differ just enough for the first to reach it and the
// second to miss it.
struct TEdgeRow {
    TEdge Edge;
    bool O::*Flag;  // null for the array itself
    TElements Reaching;
    TElements NotReaching;
};

// Each edge case on a fixture that reaches it and one that just misses it.
TEST(EdgeCases, AreReachedByTheElementsThatHaveThem)
{
    // One set of options serves all the rows, so their arrays are chosen against its thresholds:
    // sum above 5, product below 2, search for 7.
    const TGenerationOptions o = Manual("", etInteger,
                                        {&O::FindMax, &O::FindMin, &O::SumAbove, &O::ProductBelow, &O::Mean,
                                         &O::SearchValue, &O::SortBubble});
    // The pairs fix where each case ends. An extreme is first or last only when it is not tied, so
    // {9, 1, 9} is a tie and not ExtremeFirst. Thresholds are strict: with "above 5", {5, 1, 4}
    // has nothing to add, and {5, 6, 4} has the 6. Order allows equal neighbours, so {1, 2, 2} is
    // ascending. The mean of {1, 2} is 1.5, fractional; that of {1, 3} is 2.
    const std::vector<TEdgeRow> rows = {
        {TEdge::ExtremeFirst, &O::FindMax, {9, 1, 8}, {9, 1, 9}},
        {TEdge::ExtremeLast, &O::FindMax, {1, 8, 9}, {9, 8, 9}},
        {TEdge::ExtremeTie, &O::FindMax, {9, 1, 9}, {9, 1, 8}},
        {TEdge::ExtremeFirst, &O::FindMin, {1, 9, 8}, {1, 9, 1}},
        {TEdge::ExtremeLast, &O::FindMin, {9, 8, 1}, {1, 8, 1}},
        {TEdge::ExtremeTie, &O::FindMin, {1, 9, 1}, {2, 9, 1}},
        {TEdge::Negative, &O::Mean, {3, -1}, {3, 0}},
        {TEdge::NoneQualifies, &O::SumAbove, {5, 1, 4}, {5, 6, 4}},
        {TEdge::EqualsThreshold, &O::SumAbove, {1, 5}, {1, 6}},
        {TEdge::NoneQualifies, &O::ProductBelow, {2, 3}, {1, 3}},
        {TEdge::ZeroQualifies, &O::ProductBelow, {0, 3}, {3, 4}},
        {TEdge::NoMatch, &O::SearchValue, {1, 8}, {1, 7}},
        {TEdge::SeveralMatches, &O::SearchValue, {7, 1, 7}, {7, 1, 8}},
        {TEdge::MatchLast, &O::SearchValue, {1, 7}, {7, 1}},
        {TEdge::EqualElements, &O::SortBubble, {3, 1, 3}, {3, 1, 2}},
        {TEdge::Ascending, &O::SortBubble, {1, 2, 2}, {1, 3, 2}},
        {TEdge::Descending, &O::SortBubble, {3, 2, 2}, {3, 1, 2}},
        {TEdge::FractionalMean, &O::Mean, {1, 2}, {1, 3}},
        {TEdge::OneElement, nullptr, {4}, {4, 4}},
    };
    for (const TEdgeRow& row : rows) {
        // A null task says that the edge belongs to the array and not to a task.
        const TEdgeCase edge{row.Edge, row.Flag ? Task(row.Flag) : nullptr};
        EXPECT_TRUE(Reaches(o, edge, row.Reaching)) << EdgeCaseText(edge) << ": " << ElementsText(row.Reaching);
        EXPECT_FALSE(Reaches(o, edge, row.NotReaching)) << EdgeCaseText(edge) << ": " << ElementsText(row.NotReaching);
    }
}

TEST(EdgeCases, FollowTheTasksAndTheSize)
{
    // Counts over all the chosen tasks, so an edge that two tasks share is counted twice.
    const auto count = [](const TGenerationOptions& o, TEdge edge) {
        const auto cases = EdgeCasesFor(o);
        return std::count_if(cases.begin(), cases.end(), [&](const TEdgeCase& c) { return c.Edge == edge; });
    };
    // Maximum and minimum each bring a tie of their own, but the one-element array belongs to the
    // array and is asked for once. It needs a size that is free to vary.
    const TGenerationOptions both = Manual("", etInteger, {&O::FindMax, &O::FindMin});
    EXPECT_EQ(count(both, TEdge::ExtremeTie), 2);
    EXPECT_EQ(count(both, TEdge::OneElement), 1);
    // One element cannot tie with another, yet it can be the last match, as the next check shows.
    // With the size fixed at 6, a one-element array is impossible.
    EXPECT_EQ(count(Manual("1", etInteger, {&O::FindMax, &O::SearchValue}), TEdge::ExtremeTie), 0);
    EXPECT_EQ(count(Manual("1", etInteger, {&O::SearchValue}), TEdge::MatchLast), 1);
    EXPECT_EQ(count(Manual("6", etInteger, {&O::FindMax}), TEdge::OneElement), 0);
    // A zero among the factors only where the threshold lets it in.
    EXPECT_EQ(count(Manual("6", etInteger, {&O::ProductBelow}), TEdge::ZeroQualifies), 1);
    // The threshold here is "above 3", which 0 does not pass; for ProductBelow it is "below 2",
    // which 0 does.
    EXPECT_EQ(count(Manual("6", etInteger, {&O::ProductAbove}), TEdge::ZeroQualifies), 0);
    TGenerationOptions empty = Manual("6", etInteger, {&O::SumAbove});
    // Without a threshold there is nothing to measure elements against, so the only task chosen
    // gives no cases at all.
    empty.SumAboveText = "";
    EXPECT_EQ(EdgeCasesFor(empty).size(), 0u);
}

// An integer product must stay within -32768 to 32767. The first two arrays sit on either side of
// the limit: the running products -8, -64, -512, -32768 fit, and the same factors without the
// minus end at 32768, one too many.
TEST(Tests, FitTheSixteenBitProductOfTheReference)
{
    const TGenerationOptions o = Manual("4", etInteger, {&O::ProductAll});
    EXPECT_TRUE(FitsTheProgram(o, {-8, 8, 8, 64}));    // -32768
    EXPECT_FALSE(FitsTheProgram(o, {8, 8, 8, 64}));    // 32768
    EXPECT_FALSE(FitsTheProgram(o, {200, 0, 1, 1}));   // partial 200 fits, but the element is printed too wide
    // 90 to the fourth power is 65610000, far past the integer limit, but a real product is not
    // held to it.
    EXPECT_TRUE(FitsTheProgram(Manual("4", etReal, {&O::ProductAll}), {90, 90, 90, 90}));
    const TGenerationOptions above = Manual("3", etInteger, {&O::ProductAbove});  // > 3
    // Only the factors that qualify count: 3 and 2 are not above 3, leaving 50. In the next array
    // all three qualify, and 40 * 40 * 40 is 64000.
    EXPECT_TRUE(FitsTheProgram(above, {3, 2, 50}));
    EXPECT_FALSE(FitsTheProgram(above, {40, 40, 40}));
}

// The count comes first only when the program asks for it; with a size fixed in the program it
// would be read as the first element. Values are written in their shortest form, so a real -1 is
// "-1".
TEST(Tests, InputHoldsTheSizeWhenAskedAndOneValueALine)
{
    EXPECT_EQ(InputText(Manual("", etReal, {}), {2.5, -1, 0}), "3\n2.5\n-1\n0\n");
    EXPECT_EQ(InputText(Manual("3", etInteger, {}), {4, -7, 12}), "4\n-7\n12\n");
}

// Many variants: their tests reach every edge case of the tasks chosen,
// fit the program, are as many as asked and differ from each other.
TEST(Tests, ReachEveryEdgeCaseOfTheChosenTasks)
{
    TVariantRequest request;
    request.Count = 99;
    request.Seed = 2024;
    // The more tasks a variant has, the more edge cases have to share its six tests.
    request.Tasks = 5;
    const std::vector<TGenerationOptions> variants = ChooseVariants(request);
    for (std::size_t v = 0; v < variants.size(); ++v) {
        const TGenerationOptions& o = variants[v];
        // The seed is derived from the class seed and the variant's index, so a variant's tests
        // can be made again without those of the others.
        const std::vector<TElements> tests = ChooseTests(o, TestSeed(request.Seed, v), 6);
        // Stops here on a short list, as the checks below would say little about it.
        ASSERT_EQ(tests.size(), 6u) << ChoicesLine(o);
        for (const TEdgeCase& edge : EdgeCasesFor(o))
            EXPECT_TRUE(std::any_of(tests.begin(), tests.end(), [&](const TElements& a) { return Reaches(o, edge, a); }))
                << ChoicesLine(o) << ": " << EdgeCaseText(edge);
        for (const TElements& a : tests) {
            EXPECT_TRUE(FitsTheProgram(o, a)) << ChoicesLine(o) << ": " << ElementsText(a);
            // A size that the program asks for may differ from test to test, so the length is
            // checked only when it is fixed.
            const TTestSize size = TestSizeOf(o);
            if (size.Fixed) {
                EXPECT_EQ(a.size(), std::size_t(*size.Fixed));
            }
        }
        // A set drops repeated arrays, so equal sizes mean that no two tests are the same.
        EXPECT_EQ(std::set<TElements>(tests.begin(), tests.end()).size(), tests.size()) << ChoicesLine(o);
    }
}

// Tests must be repeatable from the seed, and a caller can hand back arrays it refuses. The
// refused one has to be replaced, not just removed: the count stays at six.
TEST(Tests, AreTheSameFromTheSameSeedAndLeaveRefusedOnesOut)
{
    const TGenerationOptions o = Manual("6", etInteger, {&O::FindMax, &O::ProductAll, &O::SortQuick});
    const std::vector<TElements> first = ChooseTests(o, 7, 6);
    EXPECT_EQ(ChooseTests(o, 7, 6), first);
    EXPECT_NE(ChooseTests(o, 8, 6), first);
    const std::vector<TElements> again = ChooseTests(o, 7, 6, {first[2]});
    EXPECT_EQ(std::count(again.begin(), again.end(), first[2]), 0);
    EXPECT_EQ(again.size(), 6u);
}

TEST(Variants, AreDistinctAndMadeFromTheSeed)
{
    TVariantRequest request;
    request.Count = 30;
    request.Seed = 42;
    const std::vector<TGenerationOptions> variants = ChooseVariants(request);
    // Has to stop the test on failure: front() and back() are used further down and need a list
    // that is not empty.
    ASSERT_EQ(variants.size(), 30u);
    std::set<std::string> lines;
    for (const TGenerationOptions& o : variants) {
        // The line of options stands for the whole variant, so 30 different lines mean 30
        // different variants.
        lines.insert(ChoicesLine(o));
        EXPECT_TRUE(ValidateOptions(o));
        EXPECT_EQ(o.FillMode, fmManual);
        // Counted through the flags in kTasks. With the task count left at its default, a variant
        // has three analyses and one sort.
        std::size_t analyses = 0, sorts = 0;
        for (const TTask& task : kTasks)
            if (o.*task.Flag)
                ++(task.Kind == TTaskKind::Analysis ? analyses : sorts);
        EXPECT_EQ(analyses, 3u) << ChoicesLine(o);
        EXPECT_EQ(sorts, 1u) << ChoicesLine(o);
        if (!o.SizeInProgram) {
            // Both ends are allowed: 5 and 10 are valid sizes.
            const int size = std::stoi(o.SizeText);
            EXPECT_TRUE(size >= 5 && size <= 10) << ChoicesLine(o);
        }
        for (const TTask& task : kTasks) {
            // Text is null for tasks that take no value, such as the maximum, and must be checked
            // before it is used as a member pointer.
            if (!(o.*task.Flag) || !task.Text)
                continue;
            const int value = std::stoi(o.*task.Text);
            // Products get the narrow range 2 to 6, a searched value may be 0 to 12, and the sums'
            // thresholds run from 1 to 12.
            const bool product = task.Flag == &O::ProductAbove || task.Flag == &O::ProductBelow;
            const bool search = task.Flag == &O::SearchValue;
            EXPECT_TRUE(product ? value >= 2 && value <= 6 : search ? value >= 0 && value <= 12 : value >= 1 && value <= 12)
                << ChoicesLine(o);
        }
    }
    EXPECT_EQ(lines.size(), 30u);
    // The second run is compared in order, not as a set: variant 7 must be the same variant each
    // time, since pupils' work is matched to it by number.
    std::vector<std::string> again;
    for (const TGenerationOptions& o : ChooseVariants(request))
        again.push_back(ChoicesLine(o));
    std::vector<std::string> first;
    for (const TGenerationOptions& o : variants)
        first.push_back(ChoicesLine(o));
    EXPECT_EQ(again, first);
    request.Seed = 43;
    // The first and last lines are joined so that a chance match of one of them does not fail the
    // test.
    EXPECT_NE(ChoicesLine(ChooseVariants(request).front()) + ChoicesLine(ChooseVariants(request).back()),
              first.front() + first.back());
}

TEST(Variants, KeepToTheListTypeAndTaskCount)
{
    TVariantRequest request;
    request.Count = 10;
    request.Seed = 5;
    // The count includes the sort. Quick sort is the only sort in the list, so it takes one of the
    // two places in each variant, and one of the three analyses takes the other.
    request.Tasks = 2;
    request.From = {TaskNamed("max"), TaskNamed("sum-above"), TaskNamed("mean"), TaskNamed("quick")};
    request.Type = etReal;
    for (const TGenerationOptions& o : ChooseVariants(request)) {
        EXPECT_EQ(o.ElementType, etReal);
        EXPECT_TRUE(o.SortQuick) << ChoicesLine(o);
        // The flags are added as numbers: a sum of 1 means exactly one of the three is on.
        EXPECT_EQ(int(o.FindMax) + int(o.SumAbove) + int(o.Mean), 1) << ChoicesLine(o);
        EXPECT_FALSE(o.SumAll || o.FindMin || o.SortBubble) << ChoicesLine(o);
    }
}

TEST(Variants, ThatCannotBeMadeAreRefused)
{
    // Maximum takes no threshold, and the type and size are fixed, so nothing is left to vary and
    // one variant is all that exists.
    TVariantRequest few;
    few.Count = 30;
    few.From = {TaskNamed("max")};
    few.Type = etInteger;
    few.Size = "5";
    try {
        ChooseVariants(few);
        // Reached only if ChooseVariants returns, which is the failure.
        FAIL() << "30 variants of one task on one array";
    } catch (const TVariantError& error) {
        // The message must say how many variants are possible, so that the teacher knows how far
        // to lower the count.
        EXPECT_NE(error.Message.find("only 1 different"), std::string::npos) << error.Message;
    }
    // Four tasks cannot be taken from a list of three, however few variants are wanted.
    TVariantRequest many;
    many.Count = 3;
    many.Tasks = 4;
    many.From = {TaskNamed("max"), TaskNamed("min"), TaskNamed("bubble")};
    EXPECT_THROW(ChooseVariants(many), TVariantError);
}

TEST(Variants, ChoicesLineIsKodrelGensOptions)
{
    // The tasks are named here in another order than in the line: they are flags, so the order
    // they were set in is lost. Thresholds of tasks not chosen, which Manual fills in too, must
    // not appear.
    TGenerationOptions o = Manual("7", etInteger, {&O::SumAbove, &O::FindMax, &O::SortBubble});
    EXPECT_EQ(ChoicesLine(o), "--size 7 --type integer --fill manual --max --sum-above 5 --bubble");
    o = Manual("", etReal, {&O::SearchValue});
    EXPECT_EQ(ChoicesLine(o), "--size-in-program --type real --fill manual --search 7");
    // The number is padded to the width of the class size, 30 giving two digits and 120 three, so
    // that folders sorted by name are in number order.
    EXPECT_EQ(VariantFolderName(7, 30), "variant-07");
    EXPECT_EQ(VariantFolderName(7, 120), "variant-007");
}

// A small HTML reader: every element closed in the order opened (the void
// ones excepted), attributes quoted, nothing left open at the end.
bool WellFormed(const std::string& page, std::string& fault)
{
    // Names are compared as written, so a void element has to be in lower case with no slash after
    // its name.
    static const std::set<std::string> kVoid = {"meta", "br", "hr", "img", "link", "input"};
    // Elements opened and not yet closed, the innermost last.
    std::vector<std::string> open;
    for (std::size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
        if (page.compare(at, 9, "<!DOCTYPE") == 0)
            continue;
        // A tag ends at the first '>'. One inside a quoted value would cut the tag short and leave
        // an odd number of quotes, which is reported below.
        const std::size_t end = page.find('>', at);
        if (end == std::string::npos) {
            fault = "unclosed tag at " + std::to_string(at);
            return false;
        }
        std::string tag = page.substr(at + 1, end - at - 1);
        const bool closing = !tag.empty() && tag[0] == '/';
        // The name runs to the first blank, or to the end when there is none: npos less the start
        // is still past the end, and substr stops there. "/td" gives "td", and so does "td
        // class=...".
        std::string name = tag.substr(closing ? 1 : 0, tag.find_first_of(" \t\n", closing ? 1 : 0) - (closing ? 1 : 0));
        if (std::count(tag.begin(), tag.end(), '"') % 2 != 0) {
            fault = "attribute quotes in <" + tag + ">";
            return false;
        }
        if (closing) {
            // Only the innermost open element may be closed; the empty check must come first, as
            // back() needs an element.
            if (open.empty() || open.back() != name) {
                fault = "</" + name + "> closes " + (open.empty() ? "nothing" : "<" + open.back() + ">");
                return false;
            }
            open.pop_back();
        } else if (!kVoid.count(name)) {
            open.push_back(name);
            if (name == "style" || name == "pre") {
                // no markup inside them but their own text
                const std::size_t close = page.find("</" + name + ">", end);
                // Text here is skipped as a block, so a '<' that was not escaped in a program
                // listing is caught at this point.
                if (close == std::string::npos || page.substr(end + 1, close - end - 1).find('<') != std::string::npos) {
                    fault = "markup inside <" + name + ">";
                    return false;
                }
                // The next search begins at at + 1, which is the '<' of the closing tag, so that
                // tag is still read and takes the element off the stack.
                at = close - 1;
            }
        }
    }
    // The text of the fault is set only on failure; on success the caller's string is left as it
    // was.
    if (!open.empty())
        fault = "<" + open.back() + "> left open";
    return open.empty();
}

// A class of three variants for the page tests, built without running any program.
TClassSet SmallSet()
{
    TVariantRequest request;
    request.Count = 3;
    request.Seed = 11;
    TClassSet set;
    set.Seed = 11;
    std::size_t number = 0;
    for (const TGenerationOptions& o : ChooseVariants(request)) {
        TVariant variant;
        // Numbers start at 1, as on the printed sheets, and the same number seeds the variant's
        // tests.
        variant.Number = ++number;
        variant.Options = o;
        variant.Statement = StatementText(o);
        variant.Source = GenerateText(o);
        variant.Elements = ChooseTests(o, number, 2);
        // The output is made up, not computed: its <, & and quotes show whether the pages escape
        // what they print. Tests stay in the order of Elements.
        for (const TElements& a : variant.Elements)
            variant.Tests.push_back({InputText(o, a), "a[1]=ishodnii massiv:\n <1> & \"2\"\n"});
        set.Variants.push_back(variant);
    }
    return set;
}

TEST(Pages, ParseAndPrintOnA4WithAVariantNeverSplit)
{
    const TClassSet set = SmallSet();
    // Both pages share these rules; what belongs to one of them is checked after the loop.
    for (const std::string& page : {VariantsPage(set), AnswersPage(set)}) {
        std::string fault;
        EXPECT_TRUE(WellFormed(page, fault)) << fault;
        // rfind from position 0 can match only at the start, so nothing may come before the
        // doctype.
        EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"ru\">", 0), 0u);
        EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
        EXPECT_NE(page.find("@page { size: A4;"), std::string::npos);
        EXPECT_NE(page.find(".variant { break-inside: avoid; page-break-inside: avoid; }"), std::string::npos);
        // Self-contained: nothing from outside.
        for (const char* outside : {"src=", "href=", "@import", "url("})
            EXPECT_EQ(page.find(outside), std::string::npos) << outside;
        // One section a variant, each with its statement.
        std::size_t sections = 0;
        for (std::size_t at = page.find("<section class=\"variant\">"); at != std::string::npos;
             at = page.find("<section class=\"variant\">", at + 1))
            ++sections;
        EXPECT_EQ(sections, set.Variants.size());
        for (const TVariant& variant : set.Variants) {
            EXPECT_NE(page.find("<h2>Вариант " + std::to_string(variant.Number) + "</h2>"), std::string::npos);
            // Looked for unescaped, so this holds for statements that have no characters the page
            // must write as entities.
            EXPECT_NE(page.find(variant.Statement), std::string::npos);
        }
    }
    const std::string answers = AnswersPage(set);
    // The teacher's copy: a page a variant, with the program and the tests.
    EXPECT_NE(answers.find(".variant + .variant { break-before: page; page-break-before: always; }"), std::string::npos);
    EXPECT_NE(answers.find("&lt;1&gt; &amp; &quot;2&quot;"), std::string::npos);
    // Taken as the mark of the printed program: present in the teacher's copy here, and absent
    // from the pupils' at the end.
    EXPECT_NE(answers.find("{poisk"), std::string::npos);
    EXPECT_NE(answers.find(ElementsText(set.Variants[0].Elements[0])), std::string::npos);
    EXPECT_NE(answers.find(ChoicesLine(set.Variants[1].Options)), std::string::npos);
    EXPECT_EQ(VariantsPage(set).find("{poisk"), std::string::npos);  // no answers in the pupils' copy
}

TEST(Pages, ResultsHaveAPupilARowAndTheFirstProblem)
{
    // The third field is a problem with the file itself, empty when the work could be checked; the
    // last is the report of its tests.
    TPupilResult good{"ivanov-01", "variant-01", "", {}};
    good.Report.Tests.resize(2);
    good.Report.Results = {{TVerdict::Passed, "верно", "", 0}, {TVerdict::Passed, "верно", "", 0}};
    // A semicolon and quotes in the name try the quoting of the table and the escaping of the
    // page.
    TPupilResult wrong{"petrova; \"2\"", "variant-02", "", {}};
    wrong.Report.Tests.resize(2);
    wrong.Report.Results = {{TVerdict::Passed, "верно", "", 0}, {TVerdict::Wrong, "ожидалось 17, выведено 15", "", 0}};
    TPupilResult broken{"sidorov-03", "variant-03", "", {}};
    broken.Report.Tests.resize(2);
    // Two tests are known but none has a result, so their cells stay empty and the score is 0 of
    // 2, not 0 of 0.
    broken.Report.CompileFailed = true;
    broken.Report.CompilerMessages = {"prog.pas(2,2) Error: (5000) Identifier not found \"x\""};
    // Has no variant and so no tests; its problem goes into the remarks column.
    TPupilResult lost{"nobody", "", "в имени файла нет номера варианта", {}};
    const std::vector<TPupilResult> pupils = {good, wrong, broken, lost};

    // The byte order mark tells spreadsheets that the text is UTF-8. A field with a semicolon or a
    // quote is put in quotes and its own quotes are doubled. Rows are filled up to the largest
    // number of tests, which is why "nobody" has two empty test cells. The remark names the first
    // test that failed, counted from 1.
    EXPECT_EQ(ResultsCsv(pupils),
              "\xEF\xBB\xBFУченик;Вариант;Тест 1;Тест 2;Верно;Замечание\r\n"
              "ivanov-01;variant-01;верно;верно;2 из 2;\r\n"
              "\"petrova; \"\"2\"\"\";variant-02;верно;неверно;1 из 2;тест 2: ожидалось 17, выведено 15\r\n"
              "sidorov-03;variant-03;;;0 из 2;\"ошибка компиляции: prog.pas(2,2) Error: (5000) Identifier not found \"\"x\"\"\"\r\n"
              "nobody;;;;0 из 0;в имени файла нет номера варианта\r\n");
    const std::string page = ResultsPage(pupils);
    std::string fault;
    EXPECT_TRUE(WellFormed(page, fault)) << fault;
    EXPECT_NE(page.find("<td class=\"failed\">неверно</td>"), std::string::npos);
    EXPECT_NE(page.find("petrova; &quot;2&quot;"), std::string::npos);
    EXPECT_NE(page.find("@page { size: A4;"), std::string::npos);
}

// The message file is optional: an empty path adds no switch, and a path is joined to -Fr in the
// same argument. The order matters, as whole vectors are compared.
TEST(CompilerSwitches, AreF9sWithTheMessageFile)
{
    EXPECT_EQ(os::CompilerSwitches(""), (std::vector<std::string>{"-Cr", "-Co", "-Ci", "-gl", "-vq"}));
    EXPECT_EQ(os::CompilerSwitches("/m/errorru.msg"),
              (std::vector<std::string>{"-Cr", "-Co", "-Ci", "-gl", "-vq", "-Fr/m/errorru.msg"}));
}

// Debian's layout, and two versions of which the compiler's own is taken.
TEST(CompilerSwitches, FindTheCompilersOwnRussianMessages)
{
    TTempDir dir;
    const std::filesystem::path root = dir.Path();
    std::filesystem::create_directories(root / "bin");
    for (const char* version : {"3.2.2", "3.3.1"}) {
        std::filesystem::create_directories(root / "lib" / "x86_64-linux-gnu" / "fpc" / version / "msg");
        WriteFile(root / "lib" / "x86_64-linux-gnu" / "fpc" / version / "msg" / "errorru.msg", "#");
    }
    // The version in the compiler's file name must decide, although 3.3.1 is there too: messages
    // of another version might not match this compiler.
    WriteFile(root / "bin" / "x86_64-linux-gnu-fpc-3.2.2", "");
    EXPECT_EQ(std::filesystem::path(os::FindMessageFile((root / "bin" / "x86_64-linux-gnu-fpc-3.2.2").string())),
              (root / "lib" / "x86_64-linux-gnu" / "fpc" / "3.2.2" / "msg" / "errorru.msg").lexically_normal());
    // This name carries no version, so the newest folder is taken. The expected path is normalised
    // and paths are compared by their parts, so the result may not keep any "..".
    EXPECT_EQ(std::filesystem::path(os::FindMessageFile((root / "bin" / "fpc").string())),
              (root / "lib" / "x86_64-linux-gnu" / "fpc" / "3.3.1" / "msg" / "errorru.msg").lexically_normal());
    TTempDir none;
    // No message file is an ordinary outcome and gives an empty string, which CompilerSwitches
    // accepts as it is.
    EXPECT_EQ(os::FindMessageFile((none / "fpc").string()), "");
}

}  // namespace
}  // namespace kodrel::test
