// The variable declarations: the integer line, always present because it
// declares the loop index i, and the real line when some variable is real.

#include <set>

#include "Generator.h"
#include "LineWriter.h"
#include "Tasks.h"

namespace kodrel {

namespace {

struct TDeclarationLists {
    std::string IntVars;
    std::string RealVars;
};

// Each name is added with a comma in front: the chosen tasks' variables in
// the order of the table, each once, then n when the size is read at run
// time.
TDeclarationLists BuildDeclarationLists(const TGenerationOptions& o)
{
    TDeclarationLists lists;
    std::set<std::string_view> declared;
    const auto declare = [&](const TVariable& variable) {
        if (!declared.insert(variable.Name).second)
            return;
        const bool real = variable.Type == vtReal || (variable.Type == vtElement && o.ElementType != etInteger);
        (real ? lists.RealVars : lists.IntVars) += std::string(",") + variable.Name;
    };
    for (const TTask& task : kTasks)
        if (o.*task.Flag)
            for (const TVariable& variable : task.Variables)
                if (variable.Name)
                    declare(variable);
    if (o.SizeInProgram)
        declare({"n", vtInteger});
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
