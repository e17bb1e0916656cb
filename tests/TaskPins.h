#pragma once

// Each task pinned by literals, apart from the task table, so that a table
// row swapped, dropped or bound to the wrong control fails: its kodrel-gen
// option, its controls and caption in the window, the text it is given, and
// what the program chosen with this task alone (integer elements, size 10)
// must hold: the declarations, and under the block's comment a line that
// only this task writes with this text.

#include <algorithm>
#include <string>
#include <vector>

namespace kodrel::test {

struct TTaskPin {
    const char* Option;
    const char* CheckBox;
    const char* Caption;
    const char* Edit;  // null for a task without a text
    const char* Text;
    const char* IntegerLine;
    const char* RealLine;  // null when nothing is real
    const char* Comment;
    const char* Line;
};

inline const std::vector<TTaskPin>& TaskPins()
{
    static const std::vector<TTaskPin> pins = {
        {"--max", "CheckBox1", "Значение и номер максимального элемента", nullptr, "",
         "  i,max,k: integer;", nullptr, "{poisk maximalnogo elementa}", "  if a[i]>max then "},
        {"--min", "CheckBox2", "Значение и номер минимального элемента", nullptr, "",
         "  i,min,k: integer;", nullptr, "{poisk minimalnogo elementa}", "  if a[i]<min then "},
        {"--sum", "CheckBox7", "Сумму всех элементов", nullptr, "",
         "  i,sum: integer;", nullptr, "{poisk symmi elementov}", "  sum:=sum+a[i];"},
        {"--sum-above", "CheckBox3", "Сумму всех элементов больше ", "Edit3", "5",
         "  i,sum: integer;", nullptr, "{poisk symmi elementov bolshe 5}", "  if a[i]>5 then"},
        {"--sum-below", "CheckBox4", "Сумму всех элементов меньше", "Edit4", "6",
         "  i,sum: integer;", nullptr, "{poisk symmi elementov menshe 6}", "  if a[i]<6 then"},
        {"--product", "CheckBox5", "Произведение всех элементов", nullptr, "",
         "  i,pr: integer;", nullptr, "{poisk proizvedeniya elementov}", "  pr:=pr*a[i];"},
        {"--product-above", "CheckBox8", "Произведение всех элементов больше ", "Edit5", "7",
         "  i,pr: integer;", nullptr, "{poisk proizvedeniya elementov bolshe 7}", "  if a[i]>7then"},
        {"--product-below", "CheckBox6", "Произведение всех элементов меньше", "Edit6", "8",
         "  i,pr: integer;", nullptr, "{poisk proizvedeniya elementov menshe 8}", "  if a[i]<8then"},
        {"--mean", "CheckBox9", "Среднее арифметическое всех элементов", nullptr, "",
         "  i: integer;", "  sa,sum:real;", "{poisk srednego arifmeticheskogo}", "sa:=sum/10;"},
        {"--search", "CheckBox10", "Поиск элемента со значением", "Edit2", "9",
         "  i: integer;", nullptr, "{poisk elementa so znacheniem 9}", "  if a[i]=9 then "},
        {"--bubble", "CheckBox11", "Отсортировать массив методом пузырька", nullptr, "",
         "  i,j,tmp: integer;", nullptr, "{sortirovka pyzirkom}", "     tmp:=a[i];"},
        {"--binary-insertion", "CheckBox12", "Отсортировать массив методом бинарных вставок", nullptr, "",
         "  i,j,buf: integer;", nullptr, "{sortirovvka binarnimi vstavkami}", "    buf:=a[i];"},
        {"--selection", "CheckBox13", "Отсортировать массив методом выбора", nullptr, "",
         "  i,k,j,x: integer;", nullptr, "{sortirovvka viborom}", "  x:=a[i];"},
        {"--quick", "CheckBox16", "Отсортировать массив методом быстрой сортировки", nullptr, "",
         "  i: integer;", nullptr, "{vizov proceduri bistroi sortirovki}",
         "QuickSort(1, 10);"},
    };
    return pins;
}

// What is wrong with the program's lines for the pinned task chosen alone;
// empty when nothing is.
inline std::string PinnedProgramFault(const TTaskPin& pin, const std::vector<std::string>& lines)
{
    if (lines.size() < 5)
        return "no program";
    if (lines[3] != pin.IntegerLine)
        return "integer declarations \"" + lines[3] + "\", not \"" + pin.IntegerLine + "\"";
    const bool real = lines[4].find(":real;") != std::string::npos;
    if (pin.RealLine ? lines[4] != pin.RealLine : real)
        return "real declarations \"" + (real ? lines[4] : std::string()) + "\"";
    for (const TTaskPin& other : TaskPins())
        if (&other != &pin && std::find(lines.begin(), lines.end(), other.Comment) != lines.end())
            return std::string("the block of ") + other.Option + " too";
    const auto comment = std::find(lines.begin(), lines.end(), pin.Comment);
    if (comment == lines.end())
        return std::string("no block ") + pin.Comment;
    // The block runs to the next comment, or to the program's end.
    const auto end = std::find_if(comment + 1, lines.end(), [](const std::string& line) {
        return (!line.empty() && line.front() == '{') || line == "readkey;";
    });
    if (std::find(comment + 1, end, pin.Line) == end)
        return std::string("no \"") + pin.Line + "\" in the block " + pin.Comment;
    return {};
}

}  // namespace kodrel::test
