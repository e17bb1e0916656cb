#pragma once

// The fourteen tasks, listed once. The declarations, the blocks, kodrel-gen's
// options and usage, the window's reading of its controls, the test fixtures
// and the benchmarks all walk this table. Adding a task is a row here, its
// flag (and text) in TGenerationOptions, its block emitter, and its check box
// (and field) in the form, which name the row by its option.

#include <string>

#include "CodeView.h"
#include "GenerationOptions.h"

namespace kodrel {

// The blocks of the tasks, in AnalysisBlocks.cpp and SortBlocks.cpp. A sort
// block is the sort itself; the loop that prints the array follows it.
void EmitFindMax(const TGenerationOptions& options, ICodeView& view);
void EmitFindMin(const TGenerationOptions& options, ICodeView& view);
void EmitSumAll(const TGenerationOptions& options, ICodeView& view);
void EmitSumAbove(const TGenerationOptions& options, ICodeView& view);
void EmitSumBelow(const TGenerationOptions& options, ICodeView& view);
void EmitProductAll(const TGenerationOptions& options, ICodeView& view);
void EmitProductAbove(const TGenerationOptions& options, ICodeView& view);
void EmitProductBelow(const TGenerationOptions& options, ICodeView& view);
void EmitMean(const TGenerationOptions& options, ICodeView& view);
void EmitSearchValue(const TGenerationOptions& options, ICodeView& view);
void EmitBubbleSort(const TGenerationOptions& options, ICodeView& view);
void EmitBinaryInsertionSort(const TGenerationOptions& options, ICodeView& view);
void EmitSelectionSort(const TGenerationOptions& options, ICodeView& view);
void EmitQuickSortCall(const TGenerationOptions& options, ICodeView& view);

enum class TTaskKind { Analysis, Sort };

// The type a task's variable is declared with: always integer, always real,
// or the array's element type.
enum TVariableType { vtInteger, vtReal, vtElement };

struct TVariable {
    const char* Name;  // null past a row's last variable
    TVariableType Type;
};

struct TTask {
    TTaskKind Kind;
    bool TGenerationOptions::*Flag;
    // The threshold or the searched value that goes into the block, or null.
    std::string TGenerationOptions::*Text;
    // kodrel-gen's option, which a text task's takes with TEXT; also the name
    // the window's controls give for the task they choose.
    const char* Option;
    const char* Help;  // the option's line in kodrel-gen's usage
    // What the task asks, as a statement words it: after "Найдите" for an
    // analysis, after "Отсортируйте массив по возрастанию" for a sort; a
    // task with a text ends with it.
    const char* Phrase;
    void (*Emit)(const TGenerationOptions&, ICodeView&);
    // The variables the block uses besides i, each declared once by the
    // first chosen task that names it, in the order of the rows.
    TVariable Variables[3];
};

// In the order of their blocks in the program.
inline constexpr TTask kTasks[] = {
    {TTaskKind::Analysis, &TGenerationOptions::FindMax, nullptr,
     "--max", "value and position of the maximum",
     "значение и номер максимального элемента", EmitFindMax,
     {{"max", vtElement}, {"k", vtInteger}}},
    {TTaskKind::Analysis, &TGenerationOptions::FindMin, nullptr,
     "--min", "value and position of the minimum",
     "значение и номер минимального элемента", EmitFindMin,
     {{"min", vtElement}, {"k", vtInteger}}},
    {TTaskKind::Analysis, &TGenerationOptions::SumAll, nullptr,
     "--sum", "sum of all elements",
     "сумму всех элементов", EmitSumAll,
     {{"sum", vtElement}}},
    {TTaskKind::Analysis, &TGenerationOptions::SumAbove, &TGenerationOptions::SumAboveText,
     "--sum-above", "sum of the elements greater than TEXT",
     "сумму элементов, больших ", EmitSumAbove,
     {{"sum", vtElement}}},
    {TTaskKind::Analysis, &TGenerationOptions::SumBelow, &TGenerationOptions::SumBelowText,
     "--sum-below", "sum of the elements less than TEXT",
     "сумму элементов, меньших ", EmitSumBelow,
     {{"sum", vtElement}}},
    {TTaskKind::Analysis, &TGenerationOptions::ProductAll, nullptr,
     "--product", "product of all elements",
     "произведение всех элементов", EmitProductAll,
     {{"pr", vtElement}}},
    {TTaskKind::Analysis, &TGenerationOptions::ProductAbove, &TGenerationOptions::ProductAboveText,
     "--product-above", "product of the elements greater than TEXT",
     "произведение элементов, больших ", EmitProductAbove,
     {{"pr", vtElement}}},
    {TTaskKind::Analysis, &TGenerationOptions::ProductBelow, &TGenerationOptions::ProductBelowText,
     "--product-below", "product of the elements less than TEXT",
     "произведение элементов, меньших ", EmitProductBelow,
     {{"pr", vtElement}}},
    {TTaskKind::Analysis, &TGenerationOptions::Mean, nullptr,
     "--mean", "arithmetic mean of all elements",
     "среднее арифметическое всех элементов", EmitMean,
     {{"sa", vtReal}, {"sum", vtReal}}},
    {TTaskKind::Analysis, &TGenerationOptions::SearchValue, &TGenerationOptions::SearchText,
     "--search", "positions of the elements equal to TEXT",
     "номера элементов, равных ", EmitSearchValue,
     {}},
    {TTaskKind::Sort, &TGenerationOptions::SortBubble, nullptr,
     "--bubble", "bubble sort",
     "методом пузырька", EmitBubbleSort,
     {{"j", vtInteger}, {"tmp", vtElement}}},
    {TTaskKind::Sort, &TGenerationOptions::SortBinaryInsertion, nullptr,
     "--binary-insertion", "binary insertion sort",
     "методом бинарных вставок", EmitBinaryInsertionSort,
     {{"j", vtInteger}, {"buf", vtElement}}},
    {TTaskKind::Sort, &TGenerationOptions::SortSelection, nullptr,
     "--selection", "selection sort",
     "методом выбора", EmitSelectionSort,
     {{"k", vtInteger}, {"j", vtInteger}, {"x", vtElement}}},
    {TTaskKind::Sort, &TGenerationOptions::SortQuick, nullptr,
     "--quick", "quick sort",
     "методом быстрой сортировки", EmitQuickSortCall,
     {}},
};

}  // namespace kodrel
