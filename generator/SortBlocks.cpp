// The quick-sort procedure and the sort blocks. Every block sorts the global
// array a ascending in place and then prints it.

#include "Generator.h"
#include "LineWriter.h"
#include "Tasks.h"

namespace kodrel {

// The procedure belongs before the main program and the call inside it, so they are emitted
// separately; EmitQuickSortCall writes the call.
void EmitQuickSortProcedure(const TGenerationOptions& o, ICodeView& view)
{
    if (!o.SortQuick)
        return;
    TLineWriter out(view);
    out("{bistraya sortirovka}");
    out("procedure QuickSort( L, R : Integer );");
    // i and j are local, so each recursive call has its own and the main program's i is untouched.
    // x and y hold elements and therefore take the element type.
    out(o.ElementType == etInteger ? "var i,j,x,y : integer;"
                                   : "var i,j : integer; x,y : real;");
    out("begin");
    out("  i := l; j := r;");
    // The pivot is copied by value, since the swaps may move its element. For 5, 1, 4, 2, 3 it is
    // 4; swapping 5 with 3 and then 4 with 2 gives 3, 1, 2, 4, 5 with i=4 and j=3, and the calls
    // sort 1..3 and 4..5.
    out("  x := a[(l+r) div 2];");
    out("  repeat");
    out("    while (A[i]<x) do i:=i+1;");
    out("    while (x<A[j]) do j:=j-1;");
    // Equality counts as well: when i and j meet on one element, both must still step past it, or
    // the repeat loop would not end.
    out("    if ( i<=j ) then");
    out("    begin");
    out("      y:=A[i]; a[i]:=a[j]; a[j]:=y;");
    out("      i:=i+1; j:=j-1;");
    out("    end;");
    out("  until (i>j);");
    out("  if (l<j) then QuickSort(l,j);");
    out("  if (i<r) then QuickSort(i,r);");
    out("end;");
}

// Compares a[i] with each later element and swaps when the later one is smaller, so every pass
// leaves the smallest remaining value at a[i]: 3, 1, 2 becomes 1, 3, 2 and then 1, 2, 3.
void EmitBubbleSort(const TGenerationOptions& o, ICodeView& view)
{
    TLineWriter out(view);
    const std::string bound = Bound(o);
    out("{sortirovka pyzirkom}");
    out("writeln;");
    out({"for i:=1 to ", bound, "-1 do"});
    out({"for j:=i+1 to ", bound, " do"});
    out("  if (a[j]<a[i]) then");
    out("   begin");
    out("     tmp:=a[i];");
    out("     a[i]:=a[j];");
    out("     a[j]:=tmp;");
    out("   end;");
    out("{vivod otsortirovannogo massiva}");
    out("writeln('massiv, otsortirovannii metodom pyzirka:');");
}

void EmitBinaryInsertionSort(const TGenerationOptions& o, ICodeView& view)
{
    TLineWriter out(view);
    const std::string bound = Bound(o);
    out("{sortirovvka binarnimi vstavkami}");
    // The loop that prints an array does not end its row, so this writeln does so when another
    // sort was printed just before.
    out("writeln;");
    out({"for i:=2 to ", bound, " do"});
    out("  begin");
    out("    buf:=a[i];");
    out("    j:=i-1;");
    // The place for buf is found by walking left while shifting larger elements right. For 2, 5, 3
    // at i=3, the 5 moves to place 3, the walk stops at 2 with j=1, and buf goes to a[2].
    out("     while (j>0) and (buf<a[j]) do");
    out("       begin");
    out("         a[j+1]:=a[j];");
    out("         j:=j-1;");
    out("       end;");
    out("     a[j+1]:=buf;");
    out("  end;");
    out("writeln('massiv, otsortirovannii metodom binarnih vstavok:');");
}

void EmitSelectionSort(const TGenerationOptions& o, ICodeView& view)
{
    TLineWriter out(view);
    const std::string bound = Bound(o);
    out("{sortirovvka viborom}");
    out("writeln;");
    out({"for i:=1 to ", bound, "-1 do"});
    out("begin");
    out("  k:=i;");
    out("  x:=a[i];");
    out({"  for j:=i+1 to ", bound, " do"});
    out("  if a[j]<x then");
    out("  begin");
    out("    k:=j;");
    out("    x:=a[j];");
    out("  end;");
    // x already holds the smallest value, so a[i] can move to place k before x overwrites it. For
    // 4, 1, 3 the first pass has k=2 and x=1 and gives 1, 4, 3.
    out("  a[k]:=a[i];");
    out("  a[i]:=x;");
    out("end;");
    out("writeln('massiv, otsortirovannii metodom vibora:');");
}

void EmitQuickSortCall(const TGenerationOptions& o, ICodeView& view)
{
    TLineWriter out(view);
    out("{vizov proceduri bistroi sortirovki}");
    out("writeln;");
    out({"QuickSort(1, ", Bound(o), ");"});
    out("writeln('massiv, otsortirovannii metodom bistroi sortirovki:');");
}

// The blocks of the chosen sorts, in the order of the task table, each
// followed by the loop that prints the sorted array.
void EmitSortBlocks(const TGenerationOptions& o, ICodeView& view)
{
    // The sorts work in place on the same array, so when several are chosen, the second and later
    // ones receive it already sorted.
    for (const TTask& task : kTasks) {
        if (task.Kind == TTaskKind::Sort && o.*task.Flag) {
            task.Emit(o, view);
            EmitArrayPrintLoop(o, view);
        }
    }
}

}  // namespace kodrel
