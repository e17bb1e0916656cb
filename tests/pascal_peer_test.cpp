// The generated programs compiled with Free Pascal and run on scripted input:
// what they print must be what the chosen tasks compute.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "GeneratorFixtures.h"
#include "Process.h"
#include "Windows1251.h"

namespace kodrel::test {
namespace {

using Lines = std::vector<std::string>;

struct TPeerCase {
    const char* Name;
    TGenerationOptions Options;
    // The elements typed in (manual filling); empty for random filling, where
    // the test reads them back from the printed source array.
    std::vector<double> Typed;
    int RandomSize = 0;  // with random filling and the size read at run time
};

std::string Printf(const char* format, double value)
{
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
    std::string Value(double v) const { return Printf(Integer ? "%2d" : "%.2f", v); }
    std::string Element(double v) const { return Integer ? Printf("%3d", v) : Printf("%.2f", v) + " "; }
    static std::string Position(int i) { return Printf("%2d", i); }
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
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The result lines that the chosen tasks print, in program order.
Lines ExpectedResults(const TGenerationOptions& o, const std::vector<double>& a)
{
    const TFormat f{o.ElementType == etInteger};
    const auto number = [](const std::string& text) { return std::stod(text); };
    Lines lines;
    const auto extreme = [&](bool maximum) {
        std::size_t k = 0;
        for (std::size_t i = 1; i < a.size(); ++i)
            if (maximum ? a[i] > a[k] : a[i] < a[k])
                k = i;
        return std::make_pair(a[k], static_cast<int>(k + 1));
    };
    const auto total = [&](auto keep) {
        double sum = 0;
        for (double v : a)
            if (keep(v))
                sum += v;
        return sum;
    };
    const auto product = [&](auto keep) {
        double pr = 1;
        for (double v : a)
            if (keep(v))
                pr *= v;
        return pr;
    };
    const auto all = [](double) { return true; };

    if (o.FindMax) {
        const auto [max, k] = extreme(true);
        lines.push_back("maximalnoe chislo - " + f.Value(max) + ", ego nomer - " + TFormat::Position(k));
    }
    if (o.FindMin) {
        const auto [min, k] = extreme(false);
        lines.push_back("minimalnoe chislo - " + f.Value(min) + ", ego nomer - " + TFormat::Position(k));
    }
    if (o.SumAll)
        lines.push_back("symma vseh elementov - " + f.Value(total(all)));
    if (o.SumAbove) {
        const double t = number(o.SumAboveText);
        lines.push_back("symma vseh elementov bolshe " + o.SumAboveText + " - " +
                        f.Value(total([t](double v) { return v > t; })));
    }
    if (o.SumBelow) {
        const double t = number(o.SumBelowText);
        lines.push_back("symma vseh elementov menshe " + o.SumBelowText + " - " +
                        f.Value(total([t](double v) { return v < t; })));
    }
    if (o.ProductAll)
        lines.push_back("proizvedenie vseh elementov - " + f.Value(product(all)));
    if (o.ProductAbove) {
        const double t = number(o.ProductAboveText);
        lines.push_back("proizvedenie vseh elementov bolshe " + o.ProductAboveText + " - " +
                        f.Value(product([t](double v) { return v > t; })));
    }
    if (o.ProductBelow) {
        const double t = number(o.ProductBelowText);
        lines.push_back("proizvedenie vseh elementov menshe " + o.ProductBelowText + " - " +
                        f.Value(product([t](double v) { return v < t; })));
    }
    if (o.Mean)
        lines.push_back("srednee arifmeticheskoe - " + Printf("%.2f", total(all) / static_cast<double>(a.size())));
    if (o.SearchValue) {
        const double t = number(o.SearchText);
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] == t)
                lines.push_back("element so znacheniem " + o.SearchText + " imeet nomer: " +
                                TFormat::Position(static_cast<int>(i + 1)));
    }
    std::vector<double> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    const std::pair<bool, const char*> sorts[] = {
        {o.SortBubble, "pyzirka"},
        {o.SortBinaryInsertion, "binarnih vstavok"},
        {o.SortSelection, "vibora"},
        {o.SortQuick, "bistroi sortirovki"},
    };
    for (const auto& [chosen, method] : sorts) {
        if (chosen) {
            lines.push_back(std::string("massiv, otsortirovannii metodom ") + method + ":");
            lines.push_back(f.Array(sorted));
        }
    }
    return lines;
}

std::vector<double> ParseArray(const std::string& line)
{
    std::vector<double> values;
    std::istringstream in(line);
    double v;
    while (in >> v)
        values.push_back(v);
    return values;
}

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
        if (UnderCi())
            FAIL() << "fpc (Debian's fp-compiler) is needed for this test";
        GTEST_SKIP() << "fpc not found";
    }
    const TPeerCase& c = GetParam();
    const TGenerationOptions& o = c.Options;

    const std::string program = GenerateText(o);
    TTempDir dir;
    const TEncodeResult source = EncodeWindows1251(program);
    ASSERT_TRUE(source.Ok);
    WriteFile(dir / "prog.pas", source.Bytes);
    const TProcessResult compiled =
        RunProcess({fpc, "-v0", "-FE" + dir.Path().string(), (dir / "prog.pas").string()});
    ASSERT_EQ(compiled.ExitStatus, 0) << compiled.Out << compiled.Err << program;

    std::string input;
    if (o.SizeInProgram)
        input += std::to_string(c.Typed.empty() ? c.RandomSize : static_cast<int>(c.Typed.size())) + "\n";
    for (double v : c.Typed)
        input += Printf("%g", v) + "\n";
    const TProcessResult run = RunProcess({"timeout", "20", (dir / "prog").string()}, input);
    ASSERT_EQ(run.ExitStatus, 0) << run.Out << run.Err;

    const Lines output = SplitLines(run.Out);
    const auto header = std::find_if(output.begin(), output.end(), [](const std::string& line) {
        return line.size() >= 16 && line.compare(line.size() - 16, 16, "ishodnii massiv:") == 0;
    });
    ASSERT_NE(header, output.end()) << run.Out;
    ASSERT_NE(header + 1, output.end()) << run.Out;
    const std::string printedSource = *(header + 1);

    const TFormat f{o.ElementType == etInteger};
    std::vector<double> elements = c.Typed;
    if (elements.empty()) {
        elements = ParseArray(printedSource);
        const std::size_t size = o.SizeInProgram ? c.RandomSize : std::stoul(o.SizeText);
        ASSERT_EQ(elements.size(), size) << printedSource;
        for (double v : elements)
            EXPECT_TRUE(v >= 0 && v < 100 && v == static_cast<int>(v)) << v;
    }
    EXPECT_EQ(printedSource, f.Array(elements));

    // Every expected line, in order, after the printed source array.
    auto at = header + 2;
    for (const std::string& expected : ExpectedResults(o, elements)) {
        const auto found = std::find(at, output.end(), expected);
        ASSERT_NE(found, output.end()) << "missing: \"" << expected << "\"\nin:\n" << run.Out;
        at = found + 1;
    }
}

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
#define EVERY_ANALYSIS &O::FindMax, &O::FindMin, &O::SumAll, &O::SumAbove, &O::SumBelow, &O::ProductAll, \
                       &O::ProductAbove, &O::ProductBelow, &O::Mean, &O::SearchValue
#define EVERY_SORT &O::SortBubble, &O::SortBinaryInsertion, &O::SortSelection, &O::SortQuick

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
    [](const testing::TestParamInfo<TPeerCase>& row) { return row.param.Name; });

}  // namespace
}  // namespace kodrel::test
