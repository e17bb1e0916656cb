// The statement of a set of choices: each task's phrase pinned by a literal
// once, and the size, filling and type wordings, as whole sentences.

#include <gtest/gtest.h>

#include "GeneratorFixtures.h"
#include "Statement.h"

namespace kodrel::test {
namespace {

using O = TGenerationOptions;

// Builds the options of one row. An empty size means that the program asks for it, so
// SizeInProgram is derived from the text and the two cannot disagree.
TGenerationOptions Choices(const std::string& size, TElementType type, TFillMode fill,
                           std::initializer_list<bool O::*> tasks = {})
{
    TGenerationOptions o;
    o.SizeInProgram = size.empty();
    o.SizeText = size;
    o.ElementType = type;
    o.FillMode = fill;
    // The tasks end up as plain flags, so the order in which a row lists them is lost. Rows that
    // list them out of order check that the statement follows an order of its own.
    for (bool O::*task : tasks)
        o.*task = true;
    // The limits are set even when no task uses them, so each row also checks that unused ones
    // stay out of the text. All five differ: a phrase that took its number from the wrong field,
    // say 6 for "больших 5", would fail.
    o.SumAboveText = "5";
    o.SumBelowText = "6";
    o.ProductAboveText = "2";
    o.ProductBelowText = "3";
    o.SearchText = "7";
    return o;
}

// First sentence shared by the rows with ten integers typed in. It ends in a space because the
// next sentence is appended directly; rows with another size, type or filling spell out their
// opening themselves.
const std::string kArray = "Дан одномерный массив из 10 целых чисел, которые вводятся с клавиатуры. ";

// One row of the table: the choices and the whole text they must give. Name also becomes part of
// the test's name, so it has to be unique and made of letters and digits, as GoogleTest requires.
struct TStatementCase {
    const char* Name;
    TGenerationOptions Options;
    std::string Statement;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TStatementCase. Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const TStatementCase& c, std::ostream* out)
{
    *out << c.Name;
}

class Statement : public testing::TestWithParam<TStatementCase> {};

// Compares the complete text, so a stray space, a changed ending or a sentence out of place fails
// the row, not just a missing phrase.
TEST_P(Statement, IsTheTeachersText)
{
    EXPECT_EQ(StatementText(GetParam().Options), GetParam().Statement);
}

// The rows fix several rules at once. With no task the text ends in "Выведите массив."; any task
// turns that into "Выведите исходный массив.". One analysis is a plain sentence, several become a
// numbered list. The note about equal extremes follows the analyses and precedes the sorts. The
// number agrees with its noun: 1 takes "целого числа, которое вводится", 21 takes "вещественного
// числа" but a plural verb, 11 is plural throughout, and "007" is printed as typed.
INSTANTIATE_TEST_SUITE_P(
    ChoiceSets, Statement,
    testing::Values(
        // Each task alone: its phrase, once.
        TStatementCase{"Max", Choices("10", etInteger, fmManual, {&O::FindMax}),
                       kArray + "Выведите исходный массив. Найдите значение и номер максимального элемента. Если "
                                "максимальных элементов несколько, выведите номер первого из них."},
        TStatementCase{"Min", Choices("10", etInteger, fmManual, {&O::FindMin}),
                       kArray + "Выведите исходный массив. Найдите значение и номер минимального элемента. Если "
                                "минимальных элементов несколько, выведите номер первого из них."},
        TStatementCase{"Sum", Choices("10", etInteger, fmManual, {&O::SumAll}),
                       kArray + "Выведите исходный массив. Найдите сумму всех элементов."},
        TStatementCase{"SumAbove", Choices("10", etInteger, fmManual, {&O::SumAbove}),
                       kArray + "Выведите исходный массив. Найдите сумму элементов, больших 5."},
        TStatementCase{"SumBelow", Choices("10", etInteger, fmManual, {&O::SumBelow}),
                       kArray + "Выведите исходный массив. Найдите сумму элементов, меньших 6."},
        TStatementCase{"Product", Choices("10", etInteger, fmManual, {&O::ProductAll}),
                       kArray + "Выведите исходный массив. Найдите произведение всех элементов."},
        TStatementCase{"ProductAbove", Choices("10", etInteger, fmManual, {&O::ProductAbove}),
                       kArray + "Выведите исходный массив. Найдите произведение элементов, больших 2."},
        TStatementCase{"ProductBelow", Choices("10", etInteger, fmManual, {&O::ProductBelow}),
                       kArray + "Выведите исходный массив. Найдите произведение элементов, меньших 3."},
        TStatementCase{"Mean", Choices("10", etInteger, fmManual, {&O::Mean}),
                       kArray + "Выведите исходный массив. Найдите среднее арифметическое всех элементов."},
        TStatementCase{"Search", Choices("10", etInteger, fmManual, {&O::SearchValue}),
                       kArray + "Выведите исходный массив. Найдите номера элементов, равных 7."},
        TStatementCase{"Bubble", Choices("10", etInteger, fmManual, {&O::SortBubble}),
                       kArray + "Выведите исходный массив. Отсортируйте массив по возрастанию методом пузырька и "
                                "выведите его."},
        TStatementCase{"BinaryInsertion", Choices("10", etInteger, fmManual, {&O::SortBinaryInsertion}),
                       kArray + "Выведите исходный массив. Отсортируйте массив по возрастанию методом бинарных "
                                "вставок и выведите его."},
        TStatementCase{"Selection", Choices("10", etInteger, fmManual, {&O::SortSelection}),
                       kArray + "Выведите исходный массив. Отсортируйте массив по возрастанию методом выбора и "
                                "выведите его."},
        TStatementCase{"Quick", Choices("10", etInteger, fmManual, {&O::SortQuick}),
                       kArray + "Выведите исходный массив. Отсортируйте массив по возрастанию методом быстрой "
                                "сортировки и выведите его."},
        // The analyses numbered in the program's order, whatever the order
        // they were chosen in; several sorts in one sentence.
        TStatementCase{"RealAnalysesAndSort",
                       Choices("10", etReal, fmManual, {&O::SortBubble, &O::Mean, &O::SumAbove, &O::FindMax}),
                       "Дан одномерный массив из 10 вещественных чисел, которые вводятся с клавиатуры. Выведите "
                       "исходный массив. Найдите: 1) значение и номер максимального элемента; 2) сумму элементов, "
                       "больших 5; 3) среднее арифметическое всех элементов. Если максимальных элементов несколько, "
                       "выведите номер первого из них. Отсортируйте массив по возрастанию методом пузырька и "
                       "выведите его."},
        TStatementCase{"MaxAndMinAndTwoSorts",
                       Choices("10", etInteger, fmManual, {&O::FindMin, &O::FindMax, &O::SortQuick, &O::SortSelection}),
                       kArray + "Выведите исходный массив. Найдите: 1) значение и номер максимального элемента; 2) "
                                "значение и номер минимального элемента. Если максимальных или минимальных элементов "
                                "несколько, выведите номер первого из них. Отсортируйте массив по возрастанию методом "
                                "выбора и методом быстрой сортировки, выводя его после каждой сортировки."},
        TStatementCase{"ThreeSorts",
                       Choices("10", etInteger, fmManual, {&O::SortBubble, &O::SortBinaryInsertion, &O::SortQuick}),
                       kArray + "Выведите исходный массив. Отсортируйте массив по возрастанию методом пузырька, "
                                "методом бинарных вставок и методом быстрой сортировки, выводя его после каждой "
                                "сортировки."},
        // The size, the filling and the type.
        TStatementCase{"SizeInProgramRandom", Choices("", etInteger, fmRandom, {&O::SumAll}),
                       "Дан одномерный массив целых чисел, заполненный случайными числами от 0 до 99. Размер массива "
                       "вводится с клавиатуры (не больше 99). Выведите исходный массив. Найдите сумму всех элементов."},
        TStatementCase{"SizeInProgramRealManual", Choices("", etReal, fmManual),
                       "Дан одномерный массив вещественных чисел, которые вводятся с клавиатуры. Размер массива "
                       "вводится с клавиатуры (не больше 99). Выведите массив."},
        TStatementCase{"FixedRealRandom", Choices("7", etReal, fmRandom),
                       "Дан одномерный массив из 7 вещественных чисел, заполненный случайными числами от 0 до 99. "
                       "Выведите массив."},
        TStatementCase{"OneElement", Choices("1", etInteger, fmManual),
                       "Дан одномерный массив из 1 целого числа, которое вводится с клавиатуры. Выведите массив."},
        TStatementCase{"TwentyOneReals", Choices("21", etReal, fmManual),
                       "Дан одномерный массив из 21 вещественного числа, которые вводятся с клавиатуры. Выведите "
                       "массив."},
        TStatementCase{"ElevenIsPlural", Choices("11", etInteger, fmManual),
                       "Дан одномерный массив из 11 целых чисел, которые вводятся с клавиатуры. Выведите массив."},
        TStatementCase{"SizeAsTyped", Choices("007", etInteger, fmManual),
                       "Дан одномерный массив из 007 целых чисел, которые вводятся с клавиатуры. Выведите массив."}),
    [](const testing::TestParamInfo<TStatementCase>& row) { return row.param.Name; });

// Every row of the table has a phrase in the statement of that task alone.
TEST(StatementPhrases, EveryTaskOfTheTableIsWorded)
{
    // Walks the table itself, so a task added to kTasks is checked here without a new row above.
    // The rows above pin the exact wording; this loop ties the table's phrases to the statement.
    for (const TTask& task : kTasks) {
        // Options start afresh for every task, so a phrase can't be found merely because an
        // earlier task is still switched on.
        TGenerationOptions o = Choices("10", etInteger, fmManual);
        o.*task.Flag = true;
        const std::string text = StatementText(o);
        // A search rather than an equality, since the phrase stands inside a longer text. On
        // failure the message names the task's option and shows the whole statement.
        EXPECT_NE(text.find(task.Phrase), std::string::npos) << task.Option << ": " << text;
    }
}

}  // namespace
}  // namespace kodrel::test
