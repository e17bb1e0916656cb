// The analysis task blocks, each opened by a comment naming its task. Values
// print with width 2 (and two decimals for real elements), positions with 2.

#include "Generator.h"
#include "LineWriter.h"

namespace kodrel {

namespace {

// The result line's format of a value: ":2" for integer elements, ":2:2" else.
std::string_view ValueFormat(const TGenerationOptions& o)
{
    return o.ElementType == etInteger ? ":2" : ":2:2";
}

void EmitFindMax(const TGenerationOptions& o, TLineWriter& out, const std::string& bound)
{
    out("{poisk maximalnogo elementa}");
    out("max:=a[1];");
    out("k:=1;");
    out({"for i:=2 to ", bound, " do"});
    out("begin");
    out("  if a[i]>max then ");
    out("  begin");
    out("    max:=a[i];");
    out("    k:=i;");
    out("  end;");
    out("end;");
    out("writeln;");
    out({"writeln('maximalnoe chislo - ',max", ValueFormat(o), ", ', ego nomer - ',k:2);"});
}

void EmitFindMin(const TGenerationOptions& o, TLineWriter& out, const std::string& bound)
{
    out("{poisk minimalnogo elementa}");
    out("min:=a[1];");
    out("k:=1;");
    out({"for i:=2 to ", bound, " do"});
    out("begin");
    out("  if a[i]<min then ");
    out("  begin");
    out("    min:=a[i];");
    out("    k:=i;");
    out("  end;");
    out("end;");
    out("writeln;");
    out({"writeln('minimalnoe chislo - ',min", ValueFormat(o), ", ', ego nomer - ',k:2);"});
}

void EmitSumAll(const TGenerationOptions& o, TLineWriter& out, const std::string& bound)
{
    out("{poisk symmi elementov}");
    out("sum:=0;");
    out({"for i:=1 to ", bound, " do"});
    out("begin");
    out("  sum:=sum+a[i];");
    out("end;");
    out("writeln;");
    out({"writeln('symma vseh elementov - ', sum", ValueFormat(o), ");"});
}

// The sum of the elements above (word "bolshe", comparison ">") or below
// ("menshe", "<") a threshold.
void EmitSumThreshold(const TGenerationOptions& o, TLineWriter& out, const std::string& bound,
                      std::string_view word, std::string_view comparison, const std::string& threshold)
{
    out({"{poisk symmi elementov ", word, " ", threshold, "}"});
    out("sum:=0;");
    out({"for i:=1 to ", bound, " do"});
    out("begin");
    out({"  if a[i]", comparison, threshold, " then"});
    out("  sum:=sum+a[i];");
    out("end;");
    out("writeln;");
    out({"writeln('symma vseh elementov ", word, " ", threshold, " - ', sum", ValueFormat(o), ");"});
}

void EmitProductAll(const TGenerationOptions& o, TLineWriter& out, const std::string& bound)
{
    out("{poisk proizvedeniya elementov}");
    out("pr:=1;");
    out({"for i:=1 to ", bound, " do"});
    out("begin");
    out("  pr:=pr*a[i];");
    out("end;");
    out("writeln;");
    out({"writeln('proizvedenie vseh elementov - ', pr", ValueFormat(o), ");"});
}

// As the threshold sums, but the threshold is followed by "then" with no blank.
void EmitProductThreshold(const TGenerationOptions& o, TLineWriter& out, const std::string& bound,
                          std::string_view word, std::string_view comparison, const std::string& threshold)
{
    out({"{poisk proizvedeniya elementov ", word, " ", threshold, "}"});
    out("pr:=1;");
    out({"for i:=1 to ", bound, " do"});
    out("begin");
    out({"  if a[i]", comparison, threshold, "then"});
    out("  pr:=pr*a[i];");
    out("end;");
    out("writeln;");
    out({"writeln('proizvedenie vseh elementov ", word, " ", threshold, " - ', pr", ValueFormat(o), ");"});
}

void EmitMean(TLineWriter& out, const std::string& bound)
{
    out("{poisk srednego arifmeticheskogo}");
    out("sum:=0;");
    out({"for i:=1 to ", bound, " do"});
    out("begin");
    out("  sum:=sum+a[i];");
    out("end;");
    out({"sa:=sum/", bound, ";"});
    out("writeln;");
    out("writeln('srednee arifmeticheskoe - ', sa:2:2);");
}

void EmitSearchValue(const TGenerationOptions& o, TLineWriter& out, const std::string& bound)
{
    const std::string& value = o.SearchText;
    out({"{poisk elementa so znacheniem ", value, "}"});
    out("writeln;");
    out({"for i:=1 to ", bound, " do"});
    out("begin");
    out({"  if a[i]=", value, " then "});
    out({"  writeln('element so znacheniem ", value, " imeet nomer: ',i:2);"});
    out("end;");
}

}  // namespace

void EmitAnalysisBlocks(const TGenerationOptions& o, ICodeView& view)
{
    TLineWriter out(view);
    const std::string bound = Bound(o);
    if (o.FindMax)
        EmitFindMax(o, out, bound);
    if (o.FindMin)
        EmitFindMin(o, out, bound);
    if (o.SumAll)
        EmitSumAll(o, out, bound);
    if (o.SumAbove)
        EmitSumThreshold(o, out, bound, "bolshe", ">", o.SumAboveText);
    if (o.SumBelow)
        EmitSumThreshold(o, out, bound, "menshe", "<", o.SumBelowText);
    if (o.ProductAll)
        EmitProductAll(o, out, bound);
    if (o.ProductAbove)
        EmitProductThreshold(o, out, bound, "bolshe", ">", o.ProductAboveText);
    if (o.ProductBelow)
        EmitProductThreshold(o, out, bound, "menshe", "<", o.ProductBelowText);
    if (o.Mean)
        EmitMean(out, bound);
    if (o.SearchValue)
        EmitSearchValue(o, out, bound);
}

}  // namespace kodrel
