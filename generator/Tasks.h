#pragma once

// The fourteen tasks, listed once. The window's reading of its controls and
// its reset, kodrel-gen's options and usage, the test fixtures and the
// benchmarks all walk this table. Adding a task is a row here, its flag (and
// text) in TGenerationOptions, its block emitter and its control in the form.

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

struct TTask {
    TTaskKind Kind;
    bool TGenerationOptions::*Flag;
    // The threshold or the searched value that goes into the block, or null.
    std::string TGenerationOptions::*Text;
    const char* CheckBox;  // object names in the main window's form
    const char* Edit;      // null when the task has no text
    const char* Caption;   // the check box's caption, blanks included
    const char* Option;    // kodrel-gen's option; a text task's takes TEXT
    const char* Help;      // the option's line in kodrel-gen's usage
    void (*Emit)(const TGenerationOptions&, ICodeView&);
};

// In the order of their blocks in the program.
inline constexpr TTask kTasks[] = {
    {TTaskKind::Analysis, &TGenerationOptions::FindMax, nullptr, "CheckBox1", nullptr,
     "Значение и номер максимального элемента",
     "--max", "value and position of the maximum", EmitFindMax},
    {TTaskKind::Analysis, &TGenerationOptions::FindMin, nullptr, "CheckBox2", nullptr,
     "Значение и номер минимального элемента",
     "--min", "value and position of the minimum", EmitFindMin},
    {TTaskKind::Analysis, &TGenerationOptions::SumAll, nullptr, "CheckBox7", nullptr,
     "Сумму всех элементов",
     "--sum", "sum of all elements", EmitSumAll},
    {TTaskKind::Analysis, &TGenerationOptions::SumAbove, &TGenerationOptions::SumAboveText, "CheckBox3", "Edit3",
     "Сумму всех элементов больше ",
     "--sum-above", "sum of the elements greater than TEXT", EmitSumAbove},
    {TTaskKind::Analysis, &TGenerationOptions::SumBelow, &TGenerationOptions::SumBelowText, "CheckBox4", "Edit4",
     "Сумму всех элементов меньше",
     "--sum-below", "sum of the elements less than TEXT", EmitSumBelow},
    {TTaskKind::Analysis, &TGenerationOptions::ProductAll, nullptr, "CheckBox5", nullptr,
     "Произведение всех элементов",
     "--product", "product of all elements", EmitProductAll},
    {TTaskKind::Analysis, &TGenerationOptions::ProductAbove, &TGenerationOptions::ProductAboveText, "CheckBox8", "Edit5",
     "Произведение всех элементов больше ",
     "--product-above", "product of the elements greater than TEXT", EmitProductAbove},
    {TTaskKind::Analysis, &TGenerationOptions::ProductBelow, &TGenerationOptions::ProductBelowText, "CheckBox6", "Edit6",
     "Произведение всех элементов меньше",
     "--product-below", "product of the elements less than TEXT", EmitProductBelow},
    {TTaskKind::Analysis, &TGenerationOptions::Mean, nullptr, "CheckBox9", nullptr,
     "Среднее арифметическое всех элементов",
     "--mean", "arithmetic mean of all elements", EmitMean},
    {TTaskKind::Analysis, &TGenerationOptions::SearchValue, &TGenerationOptions::SearchText, "CheckBox10", "Edit2",
     "Поиск элемента со значением",
     "--search", "positions of the elements equal to TEXT", EmitSearchValue},
    {TTaskKind::Sort, &TGenerationOptions::SortBubble, nullptr, "CheckBox11", nullptr,
     "Отсортировать массив методом пузырька",
     "--bubble", "bubble sort", EmitBubbleSort},
    {TTaskKind::Sort, &TGenerationOptions::SortBinaryInsertion, nullptr, "CheckBox12", nullptr,
     "Отсортировать массив методом бинарных вставок",
     "--binary-insertion", "binary insertion sort", EmitBinaryInsertionSort},
    {TTaskKind::Sort, &TGenerationOptions::SortSelection, nullptr, "CheckBox13", nullptr,
     "Отсортировать массив методом выбора",
     "--selection", "selection sort", EmitSelectionSort},
    {TTaskKind::Sort, &TGenerationOptions::SortQuick, nullptr, "CheckBox16", nullptr,
     "Отсортировать массив методом быстрой сортировки",
     "--quick", "quick sort", EmitQuickSortCall},
};

}  // namespace kodrel
