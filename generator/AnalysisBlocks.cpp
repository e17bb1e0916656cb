// The analysis task blocks, each opened by a comment naming its task. Values
// print with width 2 (and two decimals for real elements), positions with 2.

#include "Generator.h"
#include "LineWriter.h"
#include "Tasks.h"

namespace kodrel {

namespace {

// The result line's format of a value: ":2" for integer elements, ":2:2" else.
std::string_view ValueFormat(const TGenerationOptions& o)
{
    // In Pascal a real printed with a width alone comes out in exponent form, so it also needs the
    // decimals: 3.14159 shows as 3.14. The width is only a minimum, and 123 still prints in full.
    return o.ElementType == etInteger ? ":2" : ":2:2";
}

// The words of the maximum and the minimum block.
struct TExtreme {
    std::string_view Variable;    // max, min
    std::string_view Comparison;  // >, <
    std::string_view Comment;     // maximalnogo, minimalnogo
    std::string_view Message;     // maximalnoe, minimalnoe
};

// Emits one scan that keeps the best value so far in the named variable and its position in k. The
// names written here must also stand in the task table's Variables, because the declaration lines
// are built from that table.
void EmitExtreme(const TGenerationOptions& o, ICodeView& view, const TExtreme& e)
{
    TLineWriter out(view);
    const std::string bound = Bound(o);
    const std::string_view v = e.Variable;
    out({"{poisk ", e.Comment, " elementa}"});
    // The scan starts from an element and not from 0, so an array of negative numbers works too:
    // for -5, -2 the maximum is -2.
    out({v, ":=a[1];"});
    // The maximum and the minimum block share k, so each sets it itself. Without this line, k
    // would be unset or left over from the other block whenever a[1] is the extreme.
    out("k:=1;");
    out({"for i:=2 to ", bound, " do"});
    out("begin");
    // The comparison is strict, so the first of several equal extremes wins: for 4, 9, 9 the
    // maximum block ends with max=9 and k=2.
    out({"  if a[i]", e.Comparison, v, " then "});
    out("  begin");
    out({"    ", v, ":=a[i];"});
    out("    k:=i;");
    out("  end;");
    out("end;");
    out("writeln;");
    // The fixed pieces close the Pascal string before the variable and open it again after the
    // format, so for integers the middle reads ',max:2, '.
    out({"writeln('", e.Message, " chislo - ',", v, ValueFormat(o), ", ', ego nomer - ',k:2);"});
}

// The sum of the elements above (word "bolshe", comparison ">") or below
// ("menshe", "<") a threshold.
void EmitSumThreshold(const TGenerationOptions& o, ICodeView& view, std::string_view word,
                      std::string_view comparison, const std::string& threshold)
{
    TLineWriter out(view);
    const std::string bound = Bound(o);
    out({"{poisk symmi elementov ", word, " ", threshold, "}"});
    // The sum blocks and the mean share the variable sum, which is declared once however many are
    // chosen, so each block has to start it again from 0.
    out("sum:=0;");
    out({"for i:=1 to ", bound, " do"});
    out("begin");
    // Elements equal to the threshold count neither above nor below: for 3, 5, 8 and threshold 5
    // the sum above is 8 and the sum below is 3. If nothing matches, the block prints 0.
    out({"  if a[i]", comparison, threshold, " then"});
    out("  sum:=sum+a[i];");
    out("end;");
    out("writeln;");
    out({"writeln('symma vseh elementov ", word, " ", threshold, " - ', sum", ValueFormat(o), ");"});
}

// As the threshold sums, but the threshold is followed by "then" with no blank.
void EmitProductThreshold(const TGenerationOptions& o, ICodeView& view, std::string_view word,
                          std::string_view comparison, const std::string& threshold)
{
    TLineWriter out(view);
    const std::string bound = Bound(o);
    out({"{poisk proizvedeniya elementov ", word, " ", threshold, "}"});
    // The product starts at 1, which leaves the factors unchanged. For 2, 5, 6 with elements above
    // 4 it becomes 5 and then 30; if no element matches, the printed result is 1.
    out("pr:=1;");
    out({"for i:=1 to ", bound, " do"});
    out("begin");
    out({"  if a[i]", comparison, threshold, "then"});
    out("  pr:=pr*a[i];");
    out("end;");
    out("writeln;");
    out({"writeln('proizvedenie vseh elementov ", word, " ", threshold, " - ', pr", ValueFormat(o), ");"});
}

}  // namespace

void EmitFindMax(const TGenerationOptions& o, ICodeView& view)
{
    EmitExtreme(o, view, {"max", ">", "maximalnogo", "maximalnoe"});
}

void EmitFindMin(const TGenerationOptions& o, ICodeView& view)
{
    EmitExtreme(o, view, {"min", "<", "minimalnogo", "minimalnoe"});
}

void EmitSumAll(const TGenerationOptions& o, ICodeView& view)
{
    TLineWriter out(view);
    out("{poisk symmi elementov}");
    out("sum:=0;");
    // The string returned by Bound lives until the end of this statement, and the pieces are
    // joined within it. Keeping a string_view of it for a later line would leave the view
    // dangling.
    out({"for i:=1 to ", Bound(o), " do"});
    out("begin");
    out("  sum:=sum+a[i];");
    out("end;");
    out("writeln;");
    out({"writeln('symma vseh elementov - ', sum", ValueFormat(o), ");"});
}

void EmitSumAbove(const TGenerationOptions& o, ICodeView& view)
{
    EmitSumThreshold(o, view, "bolshe", ">", o.SumAboveText);
}

void EmitSumBelow(const TGenerationOptions& o, ICodeView& view)
{
    EmitSumThreshold(o, view, "menshe", "<", o.SumBelowText);
}

void EmitProductAll(const TGenerationOptions& o, ICodeView& view)
{
    TLineWriter out(view);
    out("{poisk proizvedeniya elementov}");
    out("pr:=1;");
    out({"for i:=1 to ", Bound(o), " do"});
    out("begin");
    out("  pr:=pr*a[i];");
    out("end;");
    out("writeln;");
    out({"writeln('proizvedenie vseh elementov - ', pr", ValueFormat(o), ");"});
}

void EmitProductAbove(const TGenerationOptions& o, ICodeView& view)
{
    EmitProductThreshold(o, view, "bolshe", ">", o.ProductAboveText);
}

void EmitProductBelow(const TGenerationOptions& o, ICodeView& view)
{
    EmitProductThreshold(o, view, "menshe", "<", o.ProductBelowText);
}

// Sums the array and divides by the bound as text, giving sum/n or, for a typed size of 10,
// sum/10.
void EmitMean(const TGenerationOptions& o, ICodeView& view)
{
    TLineWriter out(view);
    const std::string bound = Bound(o);
    out("{poisk srednego arifmeticheskogo}");
    out("sum:=0;");
    out({"for i:=1 to ", bound, " do"});
    out("begin");
    out("  sum:=sum+a[i];");
    out("end;");
    // Pascal's / gives a real even for two integers, so sa must be a real variable and is printed
    // with two decimals whatever the element type: 1, 2, 4 gives 7/3, shown as 2.33.
    out({"sa:=sum/", bound, ";"});
    out("writeln;");
    out("writeln('srednee arifmeticheskoe - ', sa:2:2);");
}

// Prints from inside the loop and does not stop at the first match: searching 7, 3, 7 for 7
// reports positions 1 and 3. Without a match no result line appears.
void EmitSearchValue(const TGenerationOptions& o, ICodeView& view)
{
    TLineWriter out(view);
    const std::string& value = o.SearchText;
    out({"{poisk elementa so znacheniem ", value, "}"});
    out("writeln;");
    out({"for i:=1 to ", Bound(o), " do"});
    out("begin");
    out({"  if a[i]=", value, " then "});
    out({"  writeln('element so znacheniem ", value, " imeet nomer: ',i:2);"});
    out("end;");
}

// The blocks of the chosen analysis tasks, in the order of the task table.
void EmitAnalysisBlocks(const TGenerationOptions& o, ICodeView& view)
{
    // Flag points to a member of the options, so o.*task.Flag reads that task's own choice. Sorts
    // are passed over here and emitted afterwards by EmitSortBlocks, so the positions reported
    // refer to the array before sorting.
    for (const TTask& task : kTasks)
        if (task.Kind == TTaskKind::Analysis && o.*task.Flag)
            task.Emit(o, view);
}

}  // namespace kodrel
