// The variable declarations: the integer line, always present because it
// declares the loop index i, and the real line when some variable is real.

#include "Generator.h"
#include "LineWriter.h"

namespace kodrel {

namespace {

struct TDeclarationLists {
    std::string IntVars;
    std::string RealVars;
};

// Each name is added with a comma in front, in the order of the steps below.
TDeclarationLists BuildDeclarationLists(const TGenerationOptions& o)
{
    TDeclarationLists lists;
    std::string& ints = lists.IntVars;
    std::string& reals = lists.RealVars;
    std::string& elements = o.ElementType == etInteger ? ints : reals;
    bool kDeclared = false;
    bool sumDeclared = false;
    bool jDeclared = false;

    if (o.FindMax) {
        if (o.ElementType == etInteger) {
            ints += ",max,k";
        } else {
            reals += ",max";
            ints += ",k";
        }
        kDeclared = true;
    }
    if (o.FindMin) {
        elements += ",min";
        if (!kDeclared)
            ints += ",k";
        kDeclared = true;
    }
    if (o.SumAll || o.SumAbove || o.SumBelow) {
        elements += ",sum";
        sumDeclared = true;
    }
    if (o.ProductAll || o.ProductAbove || o.ProductBelow)
        elements += ",pr";
    if (o.Mean) {
        reals += ",sa";
        if (!sumDeclared)
            reals += ",sum";
    }
    if (o.SortBubble) {
        ints += ",j";
        elements += ",tmp";
        jDeclared = true;
    }
    if (o.SortBinaryInsertion) {
        if (!jDeclared) {
            ints += ",j";
            jDeclared = true;
        }
        elements += ",buf";
    }
    if (o.SortSelection) {
        if (!kDeclared)
            ints += ",k";
        if (!jDeclared)
            ints += ",j";
        elements += ",x";
    }
    if (o.SizeInProgram)
        ints += ",n";
    return lists;
}

}  // namespace

std::string IntVars(const TGenerationOptions& options)
{
    return BuildDeclarationLists(options).IntVars;
}

std::string RealVars(const TGenerationOptions& options)
{
    return BuildDeclarationLists(options).RealVars;
}

void EmitDeclarationSection(const TGenerationOptions& options, ICodeView& view)
{
    const TDeclarationLists lists = BuildDeclarationLists(options);
    TLineWriter out(view);
    out({"  i", lists.IntVars, ": integer;"});
    if (!lists.RealVars.empty())
        out({"  ", std::string_view(lists.RealVars).substr(1), ":real;"});
}

}  // namespace kodrel
