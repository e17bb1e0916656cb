// The program frame, the completeness check and the order of effects of one
// generation.

#include <gtest/gtest.h>

#include <algorithm>

#include "GeneratorFixtures.h"

namespace kodrel::test {
namespace {

using Lines = std::vector<std::string>;

// Compares the whole program line by line, so any change of the frame shows here first. Other
// tests in this file rely on these positions, counted from 0: the declaration of a is 2, randomize
// is 6 and the filling is 7.
TEST(Skeleton, FixedSizeIntegerRandomWithoutTasksIs18Lines)
{
    const Lines expected = {
        "uses crt;",
        "var",
        "  a: array [1..10] of integer;",
        "  i: integer;",
        "begin",
        "clrscr;",
        "randomize;",
        "for i:=1 to 10 do a[i]:=random(100);",
        "clrscr;",
        "{vivod ishodnogo massiva}",
        "writeln('ishodnii massiv:');",
        "for i:=1 to 10 do",
        "  begin",
        "    write(a[i]:3,'');",
        "  end;",
        "writeln;",
        "readkey;",
        "end.",
    };
    EXPECT_EQ(Generate(Complete(etInteger, fmRandom, "10")), expected);
}

TEST(Skeleton, RunTimeSizeRealManualWithoutTasksIs24Lines)
{
    // The size text is left empty on purpose: with SizeInProgram set, the options are complete
    // without it. The array is then declared as 1..99, n joins i in the declarations, and the
    // loops run to n.
    TGenerationOptions o = Complete(etReal, fmManual, "");
    o.SizeInProgram = true;
    const Lines expected = {
        "uses crt;",
        "var",
        "  a: array [1..99] of real;",
        "  i,n: integer;",
        "begin",
        "clrscr;",
        "writeln('vvedite razmernost n: ');",
        "readln(n);",
        "writeln('vvedite elementi massiva:');",
        "for i:=1 to n do",
        "  begin",
        "    write('a[',i,']=');",
        "    read(a[i]);",
        "  end;",
        "clrscr;",
        "{vivod ishodnogo massiva}",
        "writeln('ishodnii massiv:');",
        "for i:=1 to n do",
        "  begin",
        "    write(a[i]:3:2,' ');",
        "  end;",
        "writeln;",
        "readkey;",
        "end.",
    };
    EXPECT_EQ(Generate(o), expected);
}

TEST(Skeleton, EveryTaskWithRunTimeSizeIsTheGoldenWithTheSizeRead)
{
    const Lines lines = Generate(EveryTask(etInteger, true));
    // The golden program of every task with a fixed size, and the two lines
    // that read n.
    const Lines readSize = {"writeln('vvedite razmernost n: ');", "readln(n);"};
    // Only the number of lines is compared with the golden file, not their text, since the
    // declarations and loops differ when the size is read at run time.
    const Lines golden = GoldenLines("real-manual-every-task.pas");
    ASSERT_FALSE(golden.empty());
    ASSERT_EQ(lines.size(), golden.size() + readSize.size());
    // std::search finds the two lines only next to each other and in this order, so the prompt
    // cannot drift away from its readln.
    EXPECT_NE(std::search(lines.begin(), lines.end(), readSize.begin(), readSize.end()), lines.end());
    EXPECT_EQ(lines.front(), "uses crt;");
    EXPECT_EQ(lines.back(), "end.");
    // The view ends each line with CR LF itself. A line that carried a break of its own would show
    // as two and upset the count above.
    for (const std::string& line : lines) {
        EXPECT_FALSE(line.empty());
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    }
}

TEST(Skeleton, RandomFillingIsTheSameLineForBothTypes)
{
    const Lines integer = Generate(Complete(etInteger, fmRandom, "5"));
    const Lines real = Generate(Complete(etReal, fmRandom, "5"));
    EXPECT_EQ(integer[6], "randomize;");
    EXPECT_EQ(integer[7], "for i:=1 to 5 do a[i]:=random(100);");
    EXPECT_EQ(real[6], integer[6]);
    EXPECT_EQ(real[7], integer[7]);
    EXPECT_EQ(real[13], "    write(a[i]:3:2,' ');");
}

TEST(Skeleton, SizeTextGoesInExactlyAsTyped)
{
    // The size is neither parsed nor tidied: leading zeros, a space and even a letter go into the
    // declaration, the input loop (7) and the output loop (15) alike.
    for (const std::string size : {"0", "007", " 12", "x"}) {
        const Lines lines = Generate(Complete(etInteger, fmManual, size));
        EXPECT_EQ(lines[2], "  a: array [1.." + size + "] of integer;");
        EXPECT_EQ(lines[7], "for i:=1 to " + size + " do");
        EXPECT_EQ(lines[15], "for i:=1 to " + size + " do");
    }
}

TEST(Skeleton, RunTimeSizeIgnoresTheSizeText)
{
    // None of the frame's own numbers contains 25, so finding it anywhere would mean that the
    // unused size text had leaked in.
    TGenerationOptions o = Complete(etInteger, fmRandom, "25");
    o.SizeInProgram = true;
    const Lines lines = Generate(o);
    EXPECT_EQ(lines[2], "  a: array [1..99] of integer;");
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("25"), std::string::npos) << line;
}

struct TRefusalCase {
    const char* Name;
    TGenerationOptions Options;
};

void PrintTo(const TRefusalCase& c, std::ostream* out)
{
    *out << c.Name << " ";
    // Calls the overload for TGenerationOptions, not itself, so a failure shows the options next
    // to the name.
    PrintTo(c.Options, out);
}

class Refusal : public testing::TestWithParam<TRefusalCase> {};

TEST_P(Refusal, ShowsTheMessageThenEmptiesTheView)
{
    TRecordingView view;
    view.Lines = {"old program"};
    // One object serves as both the text view and the window that shows messages, so the events of
    // both fall into a single list and their order can be checked.
    GenerateProgramText(GetParam().Options, view, view);
    const std::vector<std::string> events = {"message", "clear"};
    EXPECT_EQ(view.Events, events);
    EXPECT_EQ(view.Captions, std::vector<std::string>{"Внимание!"});
    EXPECT_EQ(view.Texts, std::vector<std::string>{"Заполнены не все данные!"});
    // The old program is still on view while the message is open; it is cleared only after the
    // message returns.
    EXPECT_EQ(view.LinesWhileMessageShown, std::vector<std::string>{"old program"});
    EXPECT_TRUE(view.Lines.empty());
}

// Starts from options with every task chosen and lets the caller spoil one piece, so that piece
// alone explains the refusal. A plain function pointer is enough, because the lambdas capture
// nothing.
TGenerationOptions Without(void (*change)(TGenerationOptions&))
{
    TGenerationOptions o = EveryTask(etInteger, false);
    change(o);
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    EachMissingPiece, Refusal,
    testing::Values(
        TRefusalCase{"InitialWindow", TGenerationOptions{}},
        TRefusalCase{"EmptySize", Without([](TGenerationOptions& o) { o.SizeText.clear(); })},
        TRefusalCase{"NoElementType", Without([](TGenerationOptions& o) { o.ElementType = etNone; })},
        TRefusalCase{"NoFillMode", Without([](TGenerationOptions& o) { o.FillMode = fmNone; })}),
    [](const testing::TestParamInfo<TRefusalCase>& row) { return row.param.Name; });

TEST(Validate, LooksAtSizeTypeAndFillOnly)
{
    // An empty size is refused while the size is fixed, and accepted once the program is to read
    // it itself.
    TGenerationOptions o = Complete(etReal, fmManual, "");
    EXPECT_FALSE(ValidateOptions(o));
    o.SizeInProgram = true;
    EXPECT_TRUE(ValidateOptions(o));
    o.SearchValue = true;  // an empty search text is still complete
    EXPECT_TRUE(ValidateOptions(o));
}

TEST(Generation, EffectsComeInOrderAndFinishWithTheFirstLineShown)
{
    TRecordingView view;
    GenerateProgramText(Complete(), view, view);
    // Stops the test here if too little happened, since front() and back() on an empty list are
    // undefined.
    ASSERT_GE(view.Events.size(), 3u);
    EXPECT_EQ(view.Events.front(), "clear");
    EXPECT_EQ(view.Events.back(), "show");
    EXPECT_EQ(std::count(view.Events.begin(), view.Events.end(), "line"), 18);
    EXPECT_TRUE(view.Captions.empty());
}

TEST(Generation, GeneratingTwiceYieldsTheProgramOnce)
{
    TTextView view;
    TRecordingView owner;
    GenerateProgramText(Complete(), view, owner);
    // A copy of the text, which the second generation cannot change. If the view were not cleared
    // first, the program would stand there twice.
    const std::string once(view.Text());
    GenerateProgramText(Complete(), view, owner);
    EXPECT_EQ(view.Text(), once);
    EXPECT_TRUE(view.FirstLineShown());
}

TEST(TextView, EveryLineIsFollowedByCrLf)
{
    TTextView view;
    view.AppendLine("uses crt;");
    view.AppendLine("end.");
    EXPECT_EQ(view.Text(), "uses crt;\r\nend.\r\n");
    EXPECT_EQ(view.Lines(), (std::vector<std::string>{"uses crt;", "end."}));
    view.Clear();
    EXPECT_EQ(view.Text(), "");
}

TEST(Generation, LongTextsGoInWhole)
{
    TGenerationOptions o = Complete();
    o.SearchValue = true;
    for (std::size_t length : {1u, 40000u}) {
        o.SearchText = std::string(length, '7');
        const std::vector<std::string> lines = Generate(o);
        EXPECT_EQ(lines[16], "{poisk elementa so znacheniem " + o.SearchText + "}");
        EXPECT_EQ(lines[20], "  if a[i]=" + o.SearchText + " then ");
    }
}

}  // namespace
}  // namespace kodrel::test
