// The frame of the generated program: header, array declaration, size input,
// filling, printing of the source array and the closing lines, and the order in
// which the other sections go into it.

#include "Generator.h"
#include "LineWriter.h"

namespace kodrel {

std::string Bound(const TGenerationOptions& options)
{
    // The run-time size takes precedence: a size text that is also filled in is ignored.
    return options.SizeInProgram ? std::string("n") : options.SizeText;
}

// Everything but etInteger gives "real", etNone included, so ValidateOptions has to refuse etNone
// beforehand.
std::string TypeName(const TGenerationOptions& options)
{
    return options.ElementType == etInteger ? "integer" : "real";
}

bool ValidateOptions(const TGenerationOptions& options)
{
    // Only emptiness is tested; a size text of one blank counts as filled in.
    if (!options.SizeInProgram && options.SizeText.empty())
        return false;
    if (options.ElementType == etNone)
        return false;
    return options.FillMode != fmNone;
}

// Shared by the source array and the sorted ones. The emitted loop leaves the cursor on the row it
// printed, so whatever follows must begin with a writeln.
void EmitArrayPrintLoop(const TGenerationOptions& options, ICodeView& view)
{
    TLineWriter out(view);
    out({"for i:=1 to ", Bound(options), " do"});
    out("  begin");
    out(options.ElementType == etInteger ? "    write(a[i]:3,'');"
                                         : "    write(a[i]:3:2,' ');");
    out("  end;");
}

namespace {

void EmitHeader(const TGenerationOptions& options, ICodeView& view)
{
    TLineWriter out(view);
    // The unit crt supplies the clrscr and readkey used further down.
    out("uses crt;");
    out("var");
    if (options.SizeInProgram)
        out({"  a: array [1..99] of ", TypeName(options), ";"});
    else
        out({"  a: array [1..", options.SizeText, "] of ", TypeName(options), ";"});
}

void EmitMainStart(const TGenerationOptions& options, ICodeView& view)
{
    TLineWriter out(view);
    out("begin");
    out("clrscr;");
    // n has to be read before the filling, whose loop already runs to it.
    if (options.SizeInProgram) {
        out("writeln('vvedite razmernost n: ');");
        out("readln(n);");
    }
}

void EmitFilling(const TGenerationOptions& options, ICodeView& view)
{
    TLineWriter out(view);
    const std::string bound = Bound(options);
    if (options.FillMode == fmManual) {
        out("writeln('vvedite elementi massiva:');");
        out({"for i:=1 to ", bound, " do"});
        out("  begin");
        out("    write('a[',i,']=');");
        out("    read(a[i]);");
        out("  end;");
    } else {
        // Without randomize, random would repeat the same sequence on each run. random(100) yields
        // whole numbers from 0 to 99, for real elements too.
        out("randomize;");
        out({"for i:=1 to ", bound, " do a[i]:=random(100);"});
    }
}

void EmitSourceArrayPrinting(const TGenerationOptions& options, ICodeView& view)
{
    TLineWriter out(view);
    out("clrscr;");
    out("{vivod ishodnogo massiva}");
    out("writeln('ishodnii massiv:');");
    EmitArrayPrintLoop(options, view);
    out("writeln;");
}

void EmitClosing(ICodeView& view)
{
    TLineWriter out(view);
    // Holds the output on the screen until a key is pressed.
    out("readkey;");
    out("end.");
}

}  // namespace

void GenerateProgramText(const TGenerationOptions& options, ICodeView& view, IMessageOwner& owner)
{
    const bool complete = ValidateOptions(options);
    // The message comes before Clear, so the previous program stays in the view while a modal
    // message is open. Incomplete choices still end with an empty view.
    if (!complete)
        owner.ShowMessage(kIncompleteCaption, kIncompleteText);
    view.Clear();
    if (!complete)
        return;

    EmitHeader(options, view);
    EmitDeclarationSection(options, view);
    // The procedure works on the global array, so it must follow the declarations, and it must
    // precede the main program's begin.
    EmitQuickSortProcedure(options, view);
    EmitMainStart(options, view);
    EmitFilling(options, view);
    EmitSourceArrayPrinting(options, view);
    EmitAnalysisBlocks(options, view);
    EmitSortBlocks(options, view);
    EmitClosing(view);
    view.ShowFirstLine();
}

}  // namespace kodrel
