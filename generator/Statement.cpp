// The statement of a set of choices, from the task table's phrases.

#include "Statement.h"

#include <vector>

#include "Tasks.h"

namespace kodrel {

namespace {

// "целых чисел", or "целого числа" after a number ending in 1 but not 11,
// as Russian agrees a noun with a number after "из".
std::string ElementsAfterNumber(const TGenerationOptions& options, const std::string& number)
{
    // Only etInteger gives "целых"; any other element type is worded as real.
    const bool integer = options.ElementType == etInteger;
    // Text that is empty or holds anything but digits takes the plural form.
    const bool digits = !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
    // "1" and "21" are singular, "11" and "111" plural; the size test keeps the look at the digit
    // before the last inside the string.
    const bool singular = digits && number.back() == '1' && !(number.size() > 1 && number[number.size() - 2] == '1');
    if (singular)
        return integer ? "целого числа" : "вещественного числа";
    return integer ? "целых чисел" : "вещественных чисел";
}

// The phrases of tasks with a text end in a space, so the text is joined directly. Text is a null
// member pointer for the others and must be tested before it is applied to options.
std::string Phrase(const TTask& task, const TGenerationOptions& options)
{
    return std::string(task.Phrase) + (task.Text ? options.*task.Text : std::string());
}

// "a", "a и b", "a, b и c".
std::string Enumeration(const std::vector<std::string>& items)
{
    std::string text;
    // The separator goes before its item; testing i == 0 first keeps a single item, which is also
    // the last, free of " и ".
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " и " : ", ") + items[i];
    return text;
}

}  // namespace

std::string StatementText(const TGenerationOptions& options)
{
    const bool manual = options.FillMode == fmManual;
    std::string text = "Дан одномерный массив ";
    if (options.SizeInProgram)
        text += options.ElementType == etInteger ? "целых чисел" : "вещественных чисел";
    else
        text += "из " + options.SizeText + " " + ElementsAfterNumber(options, options.SizeText);
    const std::string& size = options.SizeText;
    // True for "1" and "001", false for "10" and "21". The empty test must come first: size() - 1
    // would wrap to npos, equal to what the search returns, and back() would then read an empty
    // string.
    const bool one = !options.SizeInProgram && !size.empty() && size.find_first_not_of('0') == size.size() - 1 &&
                     size.back() == '1';
    if (!manual)
        text += ", заполненный случайными числами от 0 до 99.";
    else
        text += one ? ", которое вводится с клавиатуры." : ", которые вводятся с клавиатуры.";
    if (options.SizeInProgram)
        text += " Размер массива вводится с клавиатуры (не больше 99).";

    std::vector<std::string> analyses, sorts;
    // The conditional yields the chosen vector itself, not a copy, so push_back fills it. Walking
    // kTasks keeps both lists in the order of the program's blocks.
    for (const TTask& task : kTasks)
        if (options.*task.Flag)
            (task.Kind == TTaskKind::Analysis ? analyses : sorts).push_back(Phrase(task, options));
    // With nothing chosen, printing the array is the whole task, so it isn't called the source
    // array.
    text += analyses.empty() && sorts.empty() ? " Выведите массив." : " Выведите исходный массив.";

    if (analyses.size() == 1) {
        text += " Найдите " + analyses.front() + ".";
    } else if (!analyses.empty()) {
        text += " Найдите:";
        // Two analyses read " 1) first; 2) second.": only the last item closes the sentence.
        for (std::size_t i = 0; i < analyses.size(); ++i)
            text += " " + std::to_string(i + 1) + ") " + analyses[i] + (i + 1 == analyses.size() ? "." : ";");
    }
    // Among equal extremes the first is meant, as the program's strict
    // comparison finds it.
    if (options.FindMax || options.FindMin) {
        const char* which = options.FindMax && options.FindMin ? "максимальных или минимальных"
                            : options.FindMax                  ? "максимальных"
                                                               : "минимальных";
        text += std::string(" Если ") + which + " элементов несколько, выведите номер первого из них.";
    }

    // A single sort names one printing, several ask for one after each; without sorts nothing is
    // added.
    if (sorts.size() == 1)
        text += " Отсортируйте массив по возрастанию " + sorts.front() + " и выведите его.";
    else if (!sorts.empty())
        text += " Отсортируйте массив по возрастанию " + Enumeration(sorts) + ", выводя его после каждой сортировки.";
    return text;
}

}  // namespace kodrel
