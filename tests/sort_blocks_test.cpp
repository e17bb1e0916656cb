// The quick-sort procedure and the sort blocks, line by line.

#include <gtest/gtest.h>

#include <algorithm>

#include "GeneratorFixtures.h"

namespace kodrel::test {
namespace {

using Lines = std::vector<std::string>;

// Parts are joined in argument order and copied, so the helpers' results can be combined freely;
// an empty part adds nothing.
Lines Concat(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Four lines for any bound. The element line brings its own indentation, so the type of the array
// is chosen by the caller through that one string.
Lines PrintLoop(const std::string& bound, const std::string& element)
{
    return {"for i:=1 to " + bound + " do", "  begin", element, "  end;"};
}

const std::string kIntegerElement = "    write(a[i]:3,'');";
// Two decimals besides the width of 3: a real 5 prints as 5.00. Output emitted for the wrong
// element type therefore fails the comparison.
const std::string kRealElement = "    write(a[i]:3:2,' ');";

// Eighteen lines, of which only the third varies. StandsBetweenDeclarationsAndBegin relies on that
// count when it cuts the procedure out of a whole program.
Lines QuickSortProcedure(const std::string& declaration)
{
    return {"{bistraya sortirovka}",
            "procedure QuickSort( L, R : Integer );",
            declaration,
            "begin",
            "  i := l; j := r;",
            "  x := a[(l+r) div 2];",
            "  repeat",
            "    while (A[i]<x) do i:=i+1;",
            "    while (x<A[j]) do j:=j-1;",
            "    if ( i<=j ) then",
            "    begin",
            "      y:=A[i]; a[i]:=a[j]; a[j]:=y;",
            "      i:=i+1; j:=j-1;",
            "    end;",
            "  until (i>j);",
            "  if (l<j) then QuickSort(l,j);",
            "  if (i<r) then QuickSort(i,r);",
            "end;"};
}

// The bound is pasted as text in front of "-1": "n" gives "n-1" and "10" gives "10-1", not 9. The
// last two lines are the heading of the print loop that callers append.
Lines Bubble(const std::string& n)
{
    return {"{sortirovka pyzirkom}",
            "writeln;",
            "for i:=1 to " + n + "-1 do",
            "for j:=i+1 to " + n + " do",
            "  if (a[j]<a[i]) then",
            "   begin",
            "     tmp:=a[i];",
            "     a[i]:=a[j];",
            "     a[j]:=tmp;",
            "   end;",
            "{vivod otsortirovannogo massiva}",
            "writeln('massiv, otsortirovannii metodom pyzirka:');"};
}

// Insertion starts at the second element and runs to the bound itself, so no "-1" appears here,
// unlike in the other two loop sorts.
Lines BinaryInsertion(const std::string& n)
{
    return {"{sortirovvka binarnimi vstavkami}",
            "writeln;",
            "for i:=2 to " + n + " do",
            "  begin",
            "    buf:=a[i];",
            "    j:=i-1;",
            "     while (j>0) and (buf<a[j]) do",
            "       begin",
            "         a[j+1]:=a[j];",
            "         j:=j-1;",
            "       end;",
            "     a[j+1]:=buf;",
            "  end;",
            "writeln('massiv, otsortirovannii metodom binarnih vstavok:');"};
}

// x keeps the smallest value met so far and k its index, so the exchange after the inner loop
// needs no further variable.
Lines Selection(const std::string& n)
{
    return {"{sortirovvka viborom}",
            "writeln;",
            "for i:=1 to " + n + "-1 do",
            "begin",
            "  k:=i;",
            "  x:=a[i];",
            "  for j:=i+1 to " + n + " do",
            "  if a[j]<x then",
            "  begin",
            "    k:=j;",
            "    x:=a[j];",
            "  end;",
            "  a[k]:=a[i];",
            "  a[i]:=x;",
            "end;",
            "writeln('massiv, otsortirovannii metodom vibora:');"};
}

// Only the call, over 1 to n. The procedure it names is emitted separately, by
// EmitQuickSortProcedure.
Lines QuickSortCall(const std::string& n)
{
    return {"{vizov proceduri bistroi sortirovki}",
            "writeln;",
            "QuickSort(1, " + n + ");",
            "writeln('massiv, otsortirovannii metodom bistroi sortirovki:');"};
}

// With runTimeSize set, the size argument is ignored and an empty text is passed on, so expected
// lines must then be built with "n".
TGenerationOptions Sorts(TElementType type, bool runTimeSize, const std::string& size = "10")
{
    TGenerationOptions o = Complete(type, fmRandom, runTimeSize ? "" : size);
    o.SizeInProgram = runTimeSize;
    o.SortBubble = o.SortBinaryInsertion = o.SortSelection = o.SortQuick = true;
    return o;
}

TEST(SortBlocks, AllFourInOrderWithRunTimeSize)
{
    // Each sort is followed by its own print loop. That makes 12 + 14 + 16 + 4 lines of sorts and
    // 4 times 4 of printing, 62 in all.
    const Lines expected = Concat({Bubble("n"), PrintLoop("n", kIntegerElement),
                                   BinaryInsertion("n"), PrintLoop("n", kIntegerElement),
                                   Selection("n"), PrintLoop("n", kIntegerElement),
                                   QuickSortCall("n"), PrintLoop("n", kIntegerElement)});
    const Lines lines = Emitted(EmitSortBlocks, Sorts(etInteger, true));
    // As many as the golden program's sorts, whose size is a number.
    EXPECT_EQ(lines.size(), GoldenLines("integer-random-every-task.pas", "{sortirovka pyzirkom}", "readkey;").size());
    EXPECT_EQ(lines, expected);
}

TEST(SortBlocks, FixedSizeGoesInVerbatimWithMinusOne)
{
    // "1" must still give "1-1" and "007" must give "007-1": the size is neither computed,
    // normalised nor given a special case for one element.
    for (const std::string size : {"10", "1", "007"}) {
        const Lines expected = Concat({Bubble(size), PrintLoop(size, kRealElement),
                                       BinaryInsertion(size), PrintLoop(size, kRealElement),
                                       Selection(size), PrintLoop(size, kRealElement),
                                       QuickSortCall(size), PrintLoop(size, kRealElement)});
        EXPECT_EQ(Emitted(EmitSortBlocks, Sorts(etReal, false, size)), expected);
    }
}

TEST(SortBlocks, EachBlockStandsAlone)
{
    struct TCase {
        // A pointer to member lets one loop switch on a different flag for each case.
        bool TGenerationOptions::*Flag;
        Lines Block;
    };
    const TCase cases[] = {
        {&TGenerationOptions::SortBubble, Bubble("10")},
        {&TGenerationOptions::SortBinaryInsertion, BinaryInsertion("10")},
        {&TGenerationOptions::SortSelection, Selection("10")},
        {&TGenerationOptions::SortQuick, QuickSortCall("10")},
    };
    for (const TCase& c : cases) {
        // Fresh options for each case, so a flag set for an earlier one cannot add a second block.
        TGenerationOptions o = Complete();
        o.*c.Flag = true;
        EXPECT_EQ(Emitted(EmitSortBlocks, o), Concat({c.Block, PrintLoop("10", kIntegerElement)}));
    }
}

TEST(QuickSortProcedure, DeclaresItsLocalsByElementType)
{
    TGenerationOptions o = Complete(etInteger);
    // Without the quick sort chosen nothing is emitted, not even an empty line.
    EXPECT_TRUE(Emitted(EmitQuickSortProcedure, o).empty());
    o.SortQuick = true;
    EXPECT_EQ(Emitted(EmitQuickSortProcedure, o), QuickSortProcedure("var i,j,x,y : integer;"));
    // Only x (the pivot) and y (the exchange) hold elements and become real; i and j index the
    // array and stay integer.
    o.ElementType = etReal;
    EXPECT_EQ(Emitted(EmitQuickSortProcedure, o), QuickSortProcedure("var i,j : integer; x,y : real;"));
}

TEST(QuickSortProcedure, StandsBetweenDeclarationsAndBegin)
{
    TGenerationOptions o = Complete(etInteger, fmRandom, "10");
    o.SortQuick = true;
    const Lines program = Generate(o);
    const Lines procedure = QuickSortProcedure("var i,j,x,y : integer;");
    // Index 3 is the last declaration, so the 18 lines of the procedure fill 4 to 21 and the main
    // "begin" lands on 22.
    EXPECT_EQ(program[3], "  i: integer;");
    EXPECT_EQ(Lines(program.begin() + 4, program.begin() + 4 + 18), procedure);
    EXPECT_EQ(program[4 + 18], "begin");
    // Counted from the end: 4 lines of call and 4 of print loop, then the 2 closing lines.
    EXPECT_EQ(Lines(program.end() - 8 - 2, program.end()),
              Concat({QuickSortCall("10"), PrintLoop("10", kIntegerElement), {"readkey;", "end."}}));
}

TEST(SortBlocks, NoSortAppendsNothing)
{
    EXPECT_TRUE(Emitted(EmitSortBlocks, Complete()).empty());
    const Lines program = Generate(Complete());
    // "begin" takes index 4, where the procedure would start if the quick sort were chosen.
    EXPECT_EQ(program[4], "begin");
}

}  // namespace
}  // namespace kodrel::test
