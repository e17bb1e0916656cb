// The variable declaration lines: which names, in which line and order.

#include <gtest/gtest.h>

#include "GeneratorFixtures.h"

namespace kodrel::test {
namespace {

using Lines = std::vector<std::string>;

// Table-driven checks of the declaration lines: a row pairs one set of options with the lines
// expected for it, the suite emits the section for those options and compares, and a separate test
// looks at the name lists the lines are built from. A row's name also becomes its test's name, so
// it must be unique and hold only letters, digits and underscores. A row expects no real line when
// no name is real.
struct TDeclarationCase {
    const char* Name;
    TGenerationOptions Options;
    Lines Expected;
};

// GoogleTest finds this by the argument's namespace and prints a failing row with it; without it
// the row would show as raw bytes.
void PrintTo(const TDeclarationCase& c, std::ostream* out)
{
    *out << c.Name << " ";
    // Resolves to the overload for the options, not back to this function, because the argument
    // type differs.
    PrintTo(c.Options, out);
}

class Declarations : public testing::TestWithParam<TDeclarationCase> {};

// The whole vectors are compared, so a missing, extra or reordered line fails as surely as a wrong
// name.
TEST_P(Declarations, WritesTheNamesInOrder)
{
    EXPECT_EQ(Emitted(EmitDeclarationSection, GetParam().Options), GetParam().Expected);
}

// Starts from the complete options for the element type and applies one change to them. The change
// must take its argument by reference: by value it would alter a copy, and the row would test the
// unchanged options.
template <typename Change>
TGenerationOptions With(TElementType type, Change change)
{
    TGenerationOptions o = Complete(type);
    change(o);
    return o;
}

// The rows pin where a name lands as well as whether it appears. With integer elements, the mean
// alone gives "sa,sum:real;", but adding SumAbove moves sum to the integer line and leaves
// "sa:real;".
INSTANTIATE_TEST_SUITE_P(
    Examples, Declarations,
    testing::Values(
        TDeclarationCase{"NoTaskFixedSize", Complete(), {"  i: integer;"}},
        TDeclarationCase{"EveryTaskIntegerRunTimeSize", EveryTask(etInteger, true),
                         {"  i,max,k,min,sum,pr,j,tmp,buf,x,n: integer;", "  sa:real;"}},
        TDeclarationCase{"EveryTaskRealRunTimeSize", EveryTask(etReal, true),
                         {"  i,k,j,n: integer;", "  max,min,sum,pr,sa,tmp,buf,x:real;"}},
        TDeclarationCase{"MeanOnlyInteger", With(etInteger, [](auto& o) { o.Mean = true; }),
                         {"  i: integer;", "  sa,sum:real;"}},
        TDeclarationCase{"MeanOnlyReal", With(etReal, [](auto& o) { o.Mean = true; }),
                         {"  i: integer;", "  sa,sum:real;"}},
        TDeclarationCase{"SumAboveAndMeanInteger",
                         With(etInteger, [](auto& o) { o.SumAbove = o.Mean = true; }),
                         {"  i,sum: integer;", "  sa:real;"}},
        TDeclarationCase{"MaxAndMinReal", With(etReal, [](auto& o) { o.FindMax = o.FindMin = true; }),
                         {"  i,k: integer;", "  max,min:real;"}},
        TDeclarationCase{"MinAndSelectionInteger",
                         With(etInteger, [](auto& o) { o.FindMin = o.SortSelection = true; }),
                         {"  i,min,k,j,x: integer;"}},
        TDeclarationCase{"BubbleOnlyReal", With(etReal, [](auto& o) { o.SortBubble = true; }),
                         {"  i,j: integer;", "  tmp:real;"}},
        TDeclarationCase{"BinaryInsertionAndSelectionInteger",
                         With(etInteger, [](auto& o) { o.SortBinaryInsertion = o.SortSelection = true; }),
                         {"  i,j,buf,k,x: integer;"}},
        TDeclarationCase{"SelectionOnlyReal", With(etReal, [](auto& o) { o.SortSelection = true; }),
                         {"  i,k,j: integer;", "  x:real;"}},
        // Each name once, however many tasks need it.
        TDeclarationCase{"KOnceForMaxMinSelection",
                         With(etInteger, [](auto& o) { o.FindMax = o.FindMin = o.SortSelection = true; }),
                         {"  i,max,k,min,j,x: integer;"}},
        TDeclarationCase{"SumOnceForThreeSumsAndMean",
                         With(etReal, [](auto& o) { o.SumAll = o.SumAbove = o.SumBelow = o.Mean = true; }),
                         {"  i: integer;", "  sum,sa:real;"}},
        TDeclarationCase{"JOnceForThreeSorts",
                         With(etReal, [](auto& o) { o.SortBubble = o.SortBinaryInsertion = o.SortSelection = true; }),
                         {"  i,j,k: integer;", "  tmp,buf,x:real;"}},
        TDeclarationCase{"PrOnceForThreeProducts",
                         With(etInteger, [](auto& o) { o.ProductAll = o.ProductAbove = o.ProductBelow = true; }),
                         {"  i,pr: integer;"}},
        TDeclarationCase{"MinAloneReal", With(etReal, [](auto& o) { o.FindMin = true; }),
                         {"  i,k: integer;", "  min:real;"}},
        TDeclarationCase{"SearchAndQuickBringNoName",
                         With(etReal, [](auto& o) { o.SearchValue = o.SortQuick = true; }),
                         {"  i: integer;"}},
        TDeclarationCase{"NLastEvenAfterSorts",
                         With(etInteger, [](auto& o) { o.SizeInProgram = o.SortBubble = true; }),
                         {"  i,j,tmp,n: integer;"}}),
    [](const testing::TestParamInfo<TDeclarationCase>& row) { return row.param.Name; });

// The integer list can follow the fixed i directly: ",k,j,n" gives "  i,k,j,n: integer;". The real
// line has no such first name, so its leading comma does not appear there.
TEST(DeclarationLists, AreCommaLed)
{
    const TGenerationOptions o = EveryTask(etReal, true);
    EXPECT_EQ(IntVars(o), ",k,j,n");
    EXPECT_EQ(RealVars(o), ",max,min,sum,pr,sa,tmp,buf,x");
    EXPECT_EQ(IntVars(Complete()), "");
    EXPECT_EQ(RealVars(Complete()), "");
}

}  // namespace
}  // namespace kodrel::test
