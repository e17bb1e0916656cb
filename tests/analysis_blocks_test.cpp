// The analysis task blocks, line by line.

#include <gtest/gtest.h>

#include <algorithm>

#include "GeneratorFixtures.h"

namespace kodrel::test {
namespace {

using Lines = std::vector<std::string>;

// Options for one task alone, its flag set through a pointer to member. WithTexts fills in every
// threshold and not just the chosen task's, so the digit depends on the place in the task table:
// sum above 5, sum below 6, product above 7, product below 8, search 9.
TGenerationOptions Only(bool TGenerationOptions::*flag, TElementType type = etInteger,
                        const std::string& size = "10")
{
    // The random filling is arbitrary here, since these tests emit only the analysis blocks.
    TGenerationOptions o = Complete(type, fmRandom, size);
    o.*flag = true;
    return WithTexts(o);
}

// One row of the table below: the choices, and the whole text they must give, with no line left
// over on either side.
struct TBlockCase {
    // Ends up in the test's name through the lambda at the end of the instantiation, so it must be
    // unique there and hold only letters, digits and underscores.
    const char* Name;
    TGenerationOptions Options;
    // Without line ends, as AppendLine receives the lines.
    Lines Expected;
};

// gtest finds this by the argument's namespace and prints a failing row with it.
void PrintTo(const TBlockCase& c, std::ostream* out)
{
    *out << c.Name << " ";
    // Resolves to the overload for TGenerationOptions in kodrel, so the row is shown as kodrel-gen
    // arguments that can be run again.
    PrintTo(c.Options, out);
}

// Holds no state. The plain TEST cases below share the name but not this class; gtest lists the
// parameterized ones under the prefix "EachTask/", so the two do not clash.
class AnalysisBlock : public testing::TestWithParam<TBlockCase> {};

TEST_P(AnalysisBlock, IsWrittenLineByLine)
{
    // Comparing whole vectors pins the order and number of lines and every space, such as the
    // trailing one in "if a[i]>max then ".
    EXPECT_EQ(Emitted(EmitAnalysisBlocks, GetParam().Options), GetParam().Expected);
}

// The first ten rows take each analysis with integers and size 10. The maximum and minimum start
// from a[1] and so loop from 2; sums start from 0 and products from 1 and loop from 1. The last
// two rows change one thing each about the size or the threshold text.
INSTANTIATE_TEST_SUITE_P(
    EachTask, AnalysisBlock,
    testing::Values(
        TBlockCase{"FindMax", Only(&TGenerationOptions::FindMax),
                   {"{poisk maximalnogo elementa}",
                    "max:=a[1];",
                    "k:=1;",
                    "for i:=2 to 10 do",
                    "begin",
                    "  if a[i]>max then ",
                    "  begin",
                    "    max:=a[i];",
                    "    k:=i;",
                    "  end;",
                    "end;",
                    "writeln;",
                    "writeln('maximalnoe chislo - ',max:2, ', ego nomer - ',k:2);"}},
        TBlockCase{"FindMin", Only(&TGenerationOptions::FindMin),
                   {"{poisk minimalnogo elementa}",
                    "min:=a[1];",
                    "k:=1;",
                    "for i:=2 to 10 do",
                    "begin",
                    "  if a[i]<min then ",
                    "  begin",
                    "    min:=a[i];",
                    "    k:=i;",
                    "  end;",
                    "end;",
                    "writeln;",
                    "writeln('minimalnoe chislo - ',min:2, ', ego nomer - ',k:2);"}},
        TBlockCase{"SumAll", Only(&TGenerationOptions::SumAll),
                   {"{poisk symmi elementov}",
                    "sum:=0;",
                    "for i:=1 to 10 do",
                    "begin",
                    "  sum:=sum+a[i];",
                    "end;",
                    "writeln;",
                    "writeln('symma vseh elementov - ', sum:2);"}},
        TBlockCase{"SumAbove", Only(&TGenerationOptions::SumAbove),
                   {"{poisk symmi elementov bolshe 5}",
                    "sum:=0;",
                    "for i:=1 to 10 do",
                    "begin",
                    "  if a[i]>5 then",
                    "  sum:=sum+a[i];",
                    "end;",
                    "writeln;",
                    "writeln('symma vseh elementov bolshe 5 - ', sum:2);"}},
        TBlockCase{"SumBelow", Only(&TGenerationOptions::SumBelow),
                   {"{poisk symmi elementov menshe 6}",
                    "sum:=0;",
                    "for i:=1 to 10 do",
                    "begin",
                    "  if a[i]<6 then",
                    "  sum:=sum+a[i];",
                    "end;",
                    "writeln;",
                    "writeln('symma vseh elementov menshe 6 - ', sum:2);"}},
        TBlockCase{"ProductAll", Only(&TGenerationOptions::ProductAll),
                   {"{poisk proizvedeniya elementov}",
                    "pr:=1;",
                    "for i:=1 to 10 do",
                    "begin",
                    "  pr:=pr*a[i];",
                    "end;",
                    "writeln;",
                    "writeln('proizvedenie vseh elementov - ', pr:2);"}},
        TBlockCase{"ProductAbove", Only(&TGenerationOptions::ProductAbove),
                   {"{poisk proizvedeniya elementov bolshe 7}",
                    "pr:=1;",
                    "for i:=1 to 10 do",
                    "begin",
                    "  if a[i]>7then",
                    "  pr:=pr*a[i];",
                    "end;",
                    "writeln;",
                    "writeln('proizvedenie vseh elementov bolshe 7 - ', pr:2);"}},
        TBlockCase{"ProductBelow", Only(&TGenerationOptions::ProductBelow),
                   {"{poisk proizvedeniya elementov menshe 8}",
                    "pr:=1;",
                    "for i:=1 to 10 do",
                    "begin",
                    "  if a[i]<8then",
                    "  pr:=pr*a[i];",
                    "end;",
                    "writeln;",
                    "writeln('proizvedenie vseh elementov menshe 8 - ', pr:2);"}},
        TBlockCase{"Mean", Only(&TGenerationOptions::Mean),
                   {"{poisk srednego arifmeticheskogo}",
                    "sum:=0;",
                    "for i:=1 to 10 do",
                    "begin",
                    "  sum:=sum+a[i];",
                    "end;",
                    "sa:=sum/10;",
                    "writeln;",
                    "writeln('srednee arifmeticheskoe - ', sa:2:2);"}},
        TBlockCase{"SearchValue", Only(&TGenerationOptions::SearchValue),
                   {"{poisk elementa so znacheniem 9}",
                    "writeln;",
                    "for i:=1 to 10 do",
                    "begin",
                    "  if a[i]=9 then ",
                    "  writeln('element so znacheniem 9 imeet nomer: ',i:2);",
                    "end;"}},
        TBlockCase{"MeanWithRunTimeSize",
                   [] {
                       // Only leaves the size text "10" in place, and the flag must win over it:
                       // "n" is expected both as the loop's bound and as the divisor in
                       // "sa:=sum/n;".
                       TGenerationOptions o = Only(&TGenerationOptions::Mean);
                       o.SizeInProgram = true;
                       return o;
                   }(),
                   {"{poisk srednego arifmeticheskogo}",
                    "sum:=0;",
                    "for i:=1 to n do",
                    "begin",
                    "  sum:=sum+a[i];",
                    "end;",
                    "sa:=sum/n;",
                    "writeln;",
                    "writeln('srednee arifmeticheskoe - ', sa:2:2);"}},
        TBlockCase{"EmptySumAboveThreshold",
                   [] {
                       // Real elements, so this row also holds the two decimals of "sum:2:2".
                       TGenerationOptions o = Only(&TGenerationOptions::SumAbove, etReal);
                       // Must come after Only, which has put "5" there. With the text gone the
                       // line reads "if a[i]> then", and the message keeps both spaces that stood
                       // around the number.
                       o.SumAboveText.clear();
                       return o;
                   }(),
                   {"{poisk symmi elementov bolshe }",
                    "sum:=0;",
                    "for i:=1 to 10 do",
                    "begin",
                    "  if a[i]> then",
                    "  sum:=sum+a[i];",
                    "end;",
                    "writeln;",
                    "writeln('symma vseh elementov bolshe  - ', sum:2:2);"}}),
    [](const testing::TestParamInfo<TBlockCase>& row) { return row.param.Name; });

// The last line of a task's block for each element type.
struct TResultLineCase {
    bool TGenerationOptions::*Flag;
    std::string Integer;
    std::string Real;
};

// Only the result lines of the first eight blocks differ between the types.
TEST(AnalysisBlock, RealElementsChangeOnlyTheResultLines)
{
    // The last two rows have the same text twice: the mean is printed with decimals even for
    // integers, and the search block ends in "end;" because it prints inside its loop.
    const TResultLineCase cases[] = {
        {&TGenerationOptions::FindMax, "writeln('maximalnoe chislo - ',max:2, ', ego nomer - ',k:2);",
         "writeln('maximalnoe chislo - ',max:2:2, ', ego nomer - ',k:2);"},
        {&TGenerationOptions::FindMin, "writeln('minimalnoe chislo - ',min:2, ', ego nomer - ',k:2);",
         "writeln('minimalnoe chislo - ',min:2:2, ', ego nomer - ',k:2);"},
        {&TGenerationOptions::SumAll, "writeln('symma vseh elementov - ', sum:2);",
         "writeln('symma vseh elementov - ', sum:2:2);"},
        {&TGenerationOptions::SumAbove, "writeln('symma vseh elementov bolshe 5 - ', sum:2);",
         "writeln('symma vseh elementov bolshe 5 - ', sum:2:2);"},
        {&TGenerationOptions::SumBelow, "writeln('symma vseh elementov menshe 6 - ', sum:2);",
         "writeln('symma vseh elementov menshe 6 - ', sum:2:2);"},
        {&TGenerationOptions::ProductAll, "writeln('proizvedenie vseh elementov - ', pr:2);",
         "writeln('proizvedenie vseh elementov - ', pr:2:2);"},
        {&TGenerationOptions::ProductAbove, "writeln('proizvedenie vseh elementov bolshe 7 - ', pr:2);",
         "writeln('proizvedenie vseh elementov bolshe 7 - ', pr:2:2);"},
        {&TGenerationOptions::ProductBelow, "writeln('proizvedenie vseh elementov menshe 8 - ', pr:2);",
         "writeln('proizvedenie vseh elementov menshe 8 - ', pr:2:2);"},
        {&TGenerationOptions::Mean, "writeln('srednee arifmeticheskoe - ', sa:2:2);",
         "writeln('srednee arifmeticheskoe - ', sa:2:2);"},
        {&TGenerationOptions::SearchValue, "end;", "end;"},
    };
    for (const TResultLineCase& c : cases) {
        Lines integer = Emitted(EmitAnalysisBlocks, Only(c.Flag, etInteger));
        Lines real = Emitted(EmitAnalysisBlocks, Only(c.Flag, etReal));
        // The element type may change a line's text but must not add or drop a line.
        ASSERT_EQ(integer.size(), real.size());
        EXPECT_EQ(integer.back(), c.Integer);
        EXPECT_EQ(real.back(), c.Real);
        // With the last line taken off both, the rest must be equal, which is what limits the
        // difference to the result line.
        integer.pop_back();
        real.pop_back();
        EXPECT_EQ(integer, real);
    }
}

TEST(AnalysisBlock, AllTenAreTheGoldensBlocksInTableOrder)
{
    // Manual filling, while the golden program is filled at random, so the equality below also
    // shows that the blocks do not depend on the filling.
    TGenerationOptions o = EveryTask(etInteger, false);
    // EveryTask sets the sorts too; without these four the ten analyses are left.
    o.SortBubble = o.SortBinaryInsertion = o.SortSelection = o.SortQuick = false;
    const Lines lines = Emitted(EmitAnalysisBlocks, o);
    // The golden program has the same size, type and texts.
    const Lines golden =
        GoldenLines("integer-random-every-task.pas", "{poisk maximalnogo elementa}", "{sortirovka pyzirkom}");
    // GoldenLines gives nothing when the file cannot be read or the opening comment is not in it.
    // Stopping here tells that apart from a real difference in the blocks.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(lines, golden);
    const std::vector<std::string> comments = {
        "{poisk maximalnogo elementa}",          "{poisk minimalnogo elementa}",
        "{poisk symmi elementov}",               "{poisk symmi elementov bolshe 5}",
        "{poisk symmi elementov menshe 6}",      "{poisk proizvedeniya elementov}",
        "{poisk proizvedeniya elementov bolshe 7}", "{poisk proizvedeniya elementov menshe 8}",
        "{poisk srednego arifmeticheskogo}",     "{poisk elementa so znacheniem 9}",
    };
    // Each block opens with one comment in braces, so these lines alone give the order of the
    // blocks and show a missing or doubled one.
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.front() == '{')
            found.push_back(line);
    EXPECT_EQ(found, comments);

    // In the whole program they stand between the printed source array and
    // "readkey;".
    const Lines program = Generate(o);
    const auto printed = std::find(program.begin(), program.end(), "{vivod ishodnogo massiva}");
    // Signed, to go into the iterator arithmetic below without mixing signs.
    const auto blocks = std::ptrdiff_t(lines.size());
    // Counted from the comment that opens the printing part: that part takes offsets 0 to 6, the
    // blocks start at 7, and two closing lines follow. It stands before the reads at these
    // offsets, so a shorter program fails here.
    ASSERT_LE(printed + 7 + blocks + 2, program.end());
    EXPECT_EQ(*(printed + 6), "writeln;");
    EXPECT_EQ(Lines(printed + 7, printed + 7 + blocks), lines);
    // Taken up to the end of the program, so nothing else, such as a sort, may follow the blocks.
    EXPECT_EQ(Lines(printed + 7 + blocks, program.end()), (Lines{"readkey;", "end."}));
}

TEST(AnalysisBlock, NoTaskAppendsNothing)
{
    // Complete sets size, type and filling but no task, and not even an empty line may come out.
    EXPECT_TRUE(Emitted(EmitAnalysisBlocks, Complete()).empty());
}

TEST(AnalysisBlock, TextsGoInUnchanged)
{
    // The zeros in front show whether the size is copied as text or goes through a number, which
    // would give 7.
    TGenerationOptions o = Complete(etInteger, fmRandom, "007");
    o.SearchValue = o.FindMax = true;
    // A leading space, a sign, a point and a quote: trimming, parsing or escaping would each
    // change it.
    o.SearchText = " -1.5'x";
    const Lines lines = Emitted(EmitAnalysisBlocks, o);
    // The maximum comes first in the table, so index 3 is the loop of its block.
    EXPECT_EQ(lines[3], "for i:=2 to 007 do");
    // The maximum's block has 13 lines, 0 to 12, so the search starts at 13; its condition is at
    // 13 + 4 and its message at 13 + 5. The double space is the template's own followed by the one
    // in the text.
    EXPECT_EQ(lines[13], "{poisk elementa so znacheniem  -1.5'x}");
    EXPECT_EQ(lines[17], "  if a[i]= -1.5'x then ");
    EXPECT_EQ(lines[18], "  writeln('element so znacheniem  -1.5'x imeet nomer: ',i:2);");
}

}  // namespace
}  // namespace kodrel::test
