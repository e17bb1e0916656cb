// kodrel-run's words and workings without running it: how a program ended,
// in Russian, for the terminal and for the window's status bar; the report
// written and read back; the cause of a range check error read from the
// line's source; the text converted between the program and the terminal.

#include <gtest/gtest.h>

#include "ErrorCause.h"
#include "RunReport.h"
#include "TerminalText.h"

namespace kodrel::test {
namespace {

using run::TCause;
using run::TCauseKind;
using run::TEnd;
using run::TReport;

// Builds a report by hand, so a row of the table names only what matters to it. Process and
// Console are left as a new TReport has them; Running() sets them where they count. The code is 64
// bits wide because a Windows exception such as 0xC0000094 (3221225620) does not fit a signed
// 32-bit number.
TReport Made(bool started, TEnd end, std::int64_t code, int line = 0, bool noExec = false, TCause cause = {})
{
    TReport report;
    report.Started = started;
    report.End = end;
    report.Code = code;
    report.Line = line;
    report.NoExec = noExec;
    report.Cause = cause;
    return report;
}

// Fills TCause by position, so the arguments must keep the order of its fields: kind, variable,
// type, low, high. The bounds are text, not numbers, because an array's bound may be an expression
// of the source, such as n or n-1. An empty string means that this part is not known.
TCause Cause(TCauseKind kind, const char* variable, const char* type, const char* low, const char* high)
{
    return TCause{kind, variable, type, low, high};
}

struct TEndCase {
    const char* Name;
    TReport Report;
    const char* Sentence;
    const char* Text;  // the report as written
};

// GoogleTest finds this overload through the namespace of TEndCase and prints the row's name when
// a test fails; without it the struct would be shown as raw bytes.
void PrintTo(const TEndCase& c, std::ostream* out)
{
    *out << c.Name;
}

class EndOfARun : public testing::TestWithParam<TEndCase> {};

// Checks each row in three ways: the sentence made from the report, the exact text written, and
// the report read back from that text. The exact text matters as well as the round trip, because a
// change made to the writer and the reader alike would still survive the round trip.
TEST_P(EndOfARun, IsSaidInRussianAndSurvivesTheReport)
{
    const TReport& report = GetParam().Report;
    EXPECT_EQ(run::EndSentence(report), GetParam().Sentence);
    EXPECT_EQ(run::FormatReport(report), GetParam().Text);
    // Parses what FormatReport has just written, then compares field by field, so a failure names
    // the field that was lost. A field added to TReport needs its own line below, or its loss goes
    // unnoticed.
    const TReport back = run::ParseReport(run::FormatReport(report));
    EXPECT_EQ(back.Started, report.Started);
    EXPECT_EQ(back.End, report.End);
    EXPECT_EQ(back.Code, report.Code);
    EXPECT_EQ(back.Line, report.Line);
    EXPECT_EQ(back.NoExec, report.NoExec);
    EXPECT_EQ(back.Process, report.Process);
    EXPECT_EQ(back.Console, report.Console);
    EXPECT_EQ(back.Cause.Kind, report.Cause.Kind);
    EXPECT_EQ(back.Cause.Variable, report.Cause.Variable);
    EXPECT_EQ(back.Cause.Type, report.Cause.Type);
    EXPECT_EQ(back.Cause.Low, report.Cause.Low);
    EXPECT_EQ(back.Cause.High, report.Cause.High);
}

// A report of a program that has not ended yet: started, with no end. The two numbers differ by
// one, so a writer or reader that swaps process and console is caught.
TReport Running()
{
    TReport report = Made(true, TEnd::None, 0);
    report.Process = 4321;
    report.Console = 4320;
    return report;
}

// The rows fix the layout of the report: started, process, console, end, line, cause, one to a
// line. What is zero or absent gets no line, and an empty field inside a cause is written as "-",
// as in "cause index a - 1 n". Exception codes are decimal in the report but hexadecimal in the
// sentence: 3221225620 is shown as 0xC0000094. Bounds keep the plain hyphen in the report, while
// the sentence puts a true minus sign before a negative number. The line number closes the
// sentence, after any explanation.
INSTANTIATE_TEST_SUITE_P(
    Ends, EndOfARun,
    testing::Values(
        TEndCase{"Running", Running(), "Программа запущена в окне терминала", "started\nprocess 4321\nconsole 4320\n"},
        TEndCase{"Normal", Made(true, TEnd::Exit, 0), "Программа завершена", "started\nend exit 0\n"},
        TEndCase{"ExitCode", Made(true, TEnd::Exit, 3), "Программа завершилась с кодом 3", "started\nend exit 3\n"},
        TEndCase{"DivisionByZero", Made(true, TEnd::RuntimeError, 200),
                 "Программа завершилась с ошибкой выполнения 200: деление на ноль", "started\nend runtime-error 200\n"},
        TEndCase{"NotANumberAtItsLine", Made(true, TEnd::RuntimeError, 106, 12),
                 "Программа завершилась с ошибкой выполнения 106: введено не число нужного типа (строка 12)",
                 "started\nend runtime-error 106\nline 12\n"},
        TEndCase{"OutOfRange", Made(true, TEnd::RuntimeError, 201),
                 "Программа завершилась с ошибкой выполнения 201: индекс или значение вне допустимого диапазона",
                 "started\nend runtime-error 201\n"},
        TEndCase{"ValueOutOfItsType",
                 Made(true, TEnd::RuntimeError, 201, 5, false,
                      Cause(TCauseKind::Value, "pr", "integer", "-32768", "32767")),
                 "Программа завершилась с ошибкой выполнения 201: значение не помещается в тип переменной pr "
                 "(integer: от −32768 до 32767); возьмите тип real или массив поменьше (строка 5)",
                 "started\nend runtime-error 201\nline 5\ncause value pr integer -32768 32767\n"},
        TEndCase{"IndexOutOfTheBounds",
                 Made(true, TEnd::RuntimeError, 201, 9, false, Cause(TCauseKind::Index, "a", "", "1", "n")),
                 "Программа завершилась с ошибкой выполнения 201: индекс вне границ массива a (от 1 до n) (строка 9)",
                 "started\nend runtime-error 201\nline 9\ncause index a - 1 n\n"},
        TEndCase{"NumberTypedOutOfItsType",
                 Made(true, TEnd::RuntimeError, 201, 3, false, Cause(TCauseKind::Input, "k", "byte", "0", "255")),
                 "Программа завершилась с ошибкой выполнения 201: введённое число не помещается в тип переменной k "
                 "(byte: от 0 до 255) (строка 3)",
                 "started\nend runtime-error 201\nline 3\ncause input k byte 0 255\n"},
        TEndCase{"Overflow", Made(true, TEnd::RuntimeError, 215),
                 "Программа завершилась с ошибкой выполнения 215: арифметическое переполнение: результат не "
                 "помещается в тип; возьмите тип real или массив поменьше",
                 "started\nend runtime-error 215\n"},
        TEndCase{"Segfault", Made(true, TEnd::Signal, 11),
                 "Программа остановлена сигналом 11 (SIGSEGV): обращение к недоступной памяти",
                 "started\nend signal 11\n"},
        TEndCase{"CtrlC", Made(true, TEnd::Signal, 2), "Программа остановлена сигналом 2 (SIGINT): прервана нажатием Ctrl+C",
                 "started\nend signal 2\n"},
        TEndCase{"WindowsDivision", Made(true, TEnd::Exception, 0xC0000094),
                 "Программа завершилась с исключением 0xC0000094: целочисленное деление на ноль",
                 "started\nend exception 3221225620\n"},
        TEndCase{"Stopped", Made(true, TEnd::Stopped, 0), "Программа остановлена", "started\nend stopped 0\n"},
        TEndCase{"NoExec", Made(false, TEnd::StartFailed, 13, 0, true), "Программа не запущена",
                 "end start-failed 13 noexec\n"}),
    [](const testing::TestParamInfo<TEndCase>& row) { return row.param.Name; });

// What a report may hold that does not belong there is left out: the
// status bar shows nothing a program put in its folder to drive it.
TEST(Report, LinesThatAreNotTheReportsAreLeftOut)
{
    // Each bad line fails for its own reason: a negative process, a console that is no number, an
    // escape character inside a variable's name, an unknown kind of cause, and a cause that lacks
    // its high bound. The good lines stand among them on purpose.
    const TReport report = run::ParseReport("started\nprocess -5\nconsole x\nend runtime-error 201\n"
                                            "cause value p\x1b[2J integer -1 1\ncause nothing a b c d\n"
                                            "cause index a - 1\n");
    // A refused line does not spoil the others: "started" still counts, while the refused numbers
    // read as 0 and the refused causes leave the kind at None.
    EXPECT_TRUE(report.Started);
    EXPECT_EQ(report.Process, 0);
    EXPECT_EQ(report.Console, 0);
    EXPECT_EQ(report.Cause.Kind, TCauseKind::None);
    // A name or a type must look like a Pascal identifier, so the hyphen in "p-q" and the brackets
    // in "integer()" each refuse the whole cause line, even though its number of fields is right.
    EXPECT_EQ(run::ParseReport("cause value p-q integer - -\n").Cause.Kind, TCauseKind::None);
    EXPECT_EQ(run::ParseReport("cause value p integer() - -\n").Cause.Kind, TCauseKind::None);
    // The name 9x begins with a digit and is refused, yet the next cause line is still read and
    // taken. Bounds are held to a looser rule than names: n-1 passes, because an array may be
    // declared with such an expression.
    const TReport plain = run::ParseReport("cause value 9x integer - -\ncause index a - 0 n-1\n");
    EXPECT_EQ(plain.Cause.Kind, TCauseKind::Index);
    EXPECT_EQ(plain.Cause.Variable, "a");
    EXPECT_EQ(plain.Cause.High, "n-1");
}

// Free Pascal's runtime errors a learner's program meets, each with its
// explanation.
TEST(RuntimeErrors, EachNumberHasItsExplanation)
{
    // The texts are pinned word for word because they go into the sentence the user reads: code
    // 200 gives "ошибкой выполнения 200: деление на ноль". A change of wording has to be made here
    // too.
    const std::pair<int, const char*> pinned[] = {
        {2, "файл не найден"},
        {3, "путь не найден"},
        {4, "открыто слишком много файлов"},
        {5, "доступ к файлу запрещён"},
        {6, "неверный описатель файла"},
        {12, "неверный режим доступа к файлу"},
        {15, "неверный номер диска"},
        {16, "нельзя удалить текущую папку"},
        {17, "нельзя переименовать файл на другой диск"},
        {100, "ошибка чтения с диска"},
        {101, "ошибка записи на диск"},
        {102, "файл не связан с именем (нет assign)"},
        {103, "файл не открыт"},
        {104, "файл не открыт для чтения"},
        {105, "файл не открыт для записи"},
        {106, "введено не число нужного типа"},
        {150, "диск защищён от записи"},
        {152, "диск не готов"},
        {200, "деление на ноль"},
        {201, "индекс или значение вне допустимого диапазона"},
        {202, "переполнение стека (слишком глубокая рекурсия)"},
        {203, "не хватает памяти"},
        {204, "неверная операция с указателем"},
        {205, "переполнение при вычислениях с вещественными числами"},
        {206, "слишком малое вещественное число (потеря порядка)"},
        {207, "недопустимая операция с вещественными числами"},
        {210, "объект не инициализирован"},
        {211, "вызов абстрактного метода"},
        {212, "ошибка потокового ввода-вывода"},
        {213, "индекс коллекции вне диапазона"},
        {214, "переполнение коллекции"},
        {215, "арифметическое переполнение: результат не помещается в тип; возьмите тип real или массив поменьше"},
        {216, "обращение к недоступной памяти"},
        {217, "необработанное исключение"},
        {218, "неверная операция"},
        {219, "неверное приведение типа"},
        {222, "вариант: неверная операция"},
        {227, "ошибка утверждения (assert)"},
    };
    for (const auto& [code, text] : pinned)
        EXPECT_EQ(run::RuntimeErrorText(code), text) << code;
    // Numbers without an explanation, taken from the gaps between the known ones and from outside
    // them, give an empty text. A lookup that fell back to the nearest known number would fail
    // here.
    for (int code : {0, 1, 7, 107, 151, 199, 208, 228, 255})
        EXPECT_EQ(run::RuntimeErrorText(code), "") << code;
}

TEST(RuntimeErrors, SignalsAndExceptionsAreNamed)
{
    // The numbers are those of Linux, where 7 is SIGBUS; other Unix systems number some signals
    // differently. The last row shows the fallback: a signal without an explanation is given as
    // its number alone, with no name, colon or text.
    const std::pair<int, const char*> signals[] = {
        {1, "1 (SIGHUP): терминал закрыт"},
        {2, "2 (SIGINT): прервана нажатием Ctrl+C"},
        {3, "3 (SIGQUIT): прервана нажатием Ctrl+\\"},
        {4, "4 (SIGILL): недопустимая инструкция"},
        {5, "5 (SIGTRAP): остановлена отладочной ловушкой"},
        {6, "6 (SIGABRT): аварийное завершение"},
        {7, "7 (SIGBUS): ошибка обращения к памяти"},
        {8, "8 (SIGFPE): ошибка в арифметике"},
        {9, "9 (SIGKILL): принудительно остановлена"},
        {11, "11 (SIGSEGV): обращение к недоступной памяти"},
        {13, "13 (SIGPIPE): вывод некуда передать"},
        {14, "14 (SIGALRM): истекло время таймера"},
        {15, "15 (SIGTERM): остановлена по запросу"},
        {24, "24 (SIGXCPU): превышен предел процессорного времени"},
        {25, "25 (SIGXFSZ): превышен предел размера файла"},
        {10, "10"},
    };
    for (const auto& [signal, text] : signals)
        EXPECT_EQ(run::SignalText(signal), text) << signal;
    // The codes are kept in 64 bits, since 0xC0000005 is 3221225477 and would turn negative in a
    // signed 32-bit number. The text shows them as eight upper-case hexadecimal digits; an unknown
    // code such as 0xC0000001 gets the digits and nothing after them.
    const std::pair<std::int64_t, const char*> exceptions[] = {
        {0xC0000005, "0xC0000005: нарушение доступа к памяти"},
        {0xC000008C, "0xC000008C: индекс массива вне диапазона"},
        {0xC000008E, "0xC000008E: деление на ноль в вещественной арифметике"},
        {0xC0000091, "0xC0000091: переполнение в вещественной арифметике"},
        {0xC0000094, "0xC0000094: целочисленное деление на ноль"},
        {0xC0000095, "0xC0000095: целочисленное переполнение"},
        {0xC00000FD, "0xC00000FD: переполнение стека"},
        {0xC000013A, "0xC000013A: прервана нажатием Ctrl+C"},
        {0xC0000409, "0xC0000409: переполнение буфера в стеке"},
        {0xC0000001, "0xC0000001"},
    };
    for (const auto& [code, text] : exceptions)
        EXPECT_EQ(run::ExceptionText(code), text) << code;
}

// Error 201 explained as its line shows it; other errors keep their text.
TEST(RuntimeErrors, RangeErrorsAreExplainedByTheirCause)
{
    // One explanation to check: the error's number, the cause found for it and the whole text
    // expected.
    struct TRow {
        std::int64_t Code;
        TCause Cause;
        const char* Text;
    };
    // The rows take the cause apart piece by piece to show what the text does without each. A
    // range appears only when both bounds are known: an index with low 1 and no high says just
    // "индекс вне границ массива a". The minus sign replaces a hyphen only before a number, so -5
    // becomes −5 while n-1 stays as it is. The advice to take a wider type belongs to computed
    // values, not to typed input. Codes 215 and 200 ignore the cause they are given.
    const TRow rows[] = {
        {201, {}, "индекс или значение вне допустимого диапазона"},
        {201, Cause(TCauseKind::Value, "pr", "integer", "-32768", "32767"),
         "значение не помещается в тип переменной pr (integer: от −32768 до 32767); возьмите тип real или массив поменьше"},
        {201, Cause(TCauseKind::Value, "s", "longint", "-2147483648", "2147483647"),
         "значение не помещается в тип переменной s (longint: от −2147483648 до 2147483647); возьмите тип real или "
         "массив поменьше"},
        {201, Cause(TCauseKind::Value, "x", "real", "", ""),
         "значение не помещается в тип переменной x (real); возьмите тип real или массив поменьше"},
        {201, Cause(TCauseKind::Value, "x", "", "", ""),
         "значение не помещается в тип переменной x; возьмите тип real или массив поменьше"},
        {201, Cause(TCauseKind::Value, "", "", "", ""),
         "значение не помещается в тип переменной; возьмите тип real или массив поменьше"},
        {201, Cause(TCauseKind::Input, "k", "byte", "0", "255"),
         "введённое число не помещается в тип переменной k (byte: от 0 до 255)"},
        {201, Cause(TCauseKind::Input, "", "", "", ""), "введённое число не помещается в тип переменной"},
        {201, Cause(TCauseKind::Index, "a", "", "1", "10"), "индекс вне границ массива a (от 1 до 10)"},
        {201, Cause(TCauseKind::Index, "b", "", "-5", "n-1"), "индекс вне границ массива b (от −5 до n-1)"},
        {201, Cause(TCauseKind::Index, "a", "", "", ""), "индекс вне границ массива a"},
        {201, Cause(TCauseKind::Index, "a", "", "1", ""), "индекс вне границ массива a"},
        {201, Cause(TCauseKind::Value, "b", "byte", "", "255"),
         "значение не помещается в тип переменной b (byte); возьмите тип real или массив поменьше"},
        {201, Cause(TCauseKind::Index, "", "", "", ""), "индекс вне границ массива"},
        {215, Cause(TCauseKind::Value, "pr", "integer", "-32768", "32767"),
         "арифметическое переполнение: результат не помещается в тип; возьмите тип real или массив поменьше"},
        {200, Cause(TCauseKind::Index, "a", "", "1", "10"), "деление на ноль"},
    };
    // The number and the variable are printed on failure because the rows have no names of their
    // own.
    for (const TRow& row : rows)
        EXPECT_EQ(run::RuntimeErrorText(row.Code, row.Cause), row.Text) << row.Code << " " << row.Cause.Variable;
}

// ---------------------------------------------------------------------------
// The cause, from the line's source.

struct TCauseCase {
    const char* Name;
    std::int64_t Code;
    // Both line endings occur in the samples, kProduct with CR LF and the other two with LF, so
    // counting lines must give the same result for either.
    const char* Source;  // LF or CR LF
    // Counted from 1, as in the compiler's messages; 0 stands for a line that is not known and
    // yields no cause.
    int Line;
    TCause Expected;
};

// Prints the row by its name, so that a failure does not show the bytes of the struct with its
// pointers.
void PrintTo(const TCauseCase& c, std::ostream* out)
{
    *out << c.Name;
}

class CauseOfTheLine : public testing::TestWithParam<TCauseCase> {};

// Runs FindErrorCause on one line of a sample and compares every part of the answer. The kind
// alone would not do: a right kind with the bounds of another declaration would mislead the reader
// of the message.
TEST_P(CauseOfTheLine, IsReadFromTheSource)
{
    const TCause cause = run::FindErrorCause(GetParam().Code, GetParam().Source, GetParam().Line);
    const TCause& expected = GetParam().Expected;
    EXPECT_EQ(cause.Kind, expected.Kind);
    EXPECT_EQ(cause.Variable, expected.Variable);
    EXPECT_EQ(cause.Type, expected.Type);
    EXPECT_EQ(cause.Low, expected.Low);
    EXPECT_EQ(cause.High, expected.High);
}

const char* const kProduct =
    "uses crt;\r\n"
    "var a: array[1..10] of integer;\r\n"
    "  i, pr: integer;\r\n"
    "begin\r\n"
    "  pr:=1;\r\n"
    "  for i:=1 to 10 do\r\n"
    "    pr:=pr*a[i];\r\n"
    "  if a[i] > pr then pr := a[i];\r\n"
    "  a[i] := 0;\r\n"
    "  readln(a[i]);\r\n"
    "  readln(pr);\r\n"
    "  read(pr, i);\r\n"
    "  inc(pr);\r\n"
    "  pr := i;\r\n"
    "  writeln(pr * i);\r\n"
    "  for i:=0 to i-1 do a[i] := 0;\r\n"
    "  pr := a[i+1];\r\n"
    "end.\r\n";

const char* const kMasked =
    "var x, y: byte; { x := x * 2 }\n"
    "  w: integer;\n"
    "begin\n"
    "  writeln(x:w);\n"
    "  writeln('a[1] := x*y'); (* y := y + 1 *) x := y; // a[2] := x * 2\n"
    "end.\n";

const char* const kTypes =
    "{$mode objfpc}\n"
    "type TSmall = array[0..n-1] of word;\n"
    "  TPoint = record px: shortint; py: integer; end;\n"
    "  TCount = byte;\n"
    "var a: TSmall; p: TPoint; c: TCount;\n"
    "  big: packed array [-5 .. 5, 1..3] of int64;\n"
    "  s: integer;\n"
    "procedure Sum;\n"
    "var s: cardinal;\n"
    "begin\n"
    "  a[i] := a[i] * 2;\n"
    "  a[n] := 1;\n"
    "  p.px := p.px + 100;\n"
    "  c := c + 1;\n"
    "  S := S + 1;\n"
    "  big[i, 1] := 0;\n"
    "end;\n"
    "begin\n"
    "  s := s + 1;\n"
    "  for c := 1 to 300 do ;\n"
    "end.\n";

// The kind follows from what the line does. A read is Input; arithmetic outside the brackets of an
// index is Value, as in pr:=pr*a[i]; an index without such arithmetic is Index, as in pr :=
// a[i+1], where the sum only picks the element; a plain assignment with no index is Value. When
// the target is not a single one, as in read(pr, i), or there is none, as in writeln(pr * i), the
// names stay empty. A variable is named as the line spells it (S), a type in lower case (tcount).
INSTANTIATE_TEST_SUITE_P(
    Lines, CauseOfTheLine,
    testing::Values(
        // The product of Kodrel's own programs: the value, not the index.
        TCauseCase{"Product", 201, kProduct, 7, Cause(TCauseKind::Value, "pr", "integer", "-32768", "32767")},
        TCauseCase{"IndexNotComputed", 201, kProduct, 8, Cause(TCauseKind::Index, "a", "", "1", "10")},
        TCauseCase{"IndexAssignedTo", 201, kProduct, 9, Cause(TCauseKind::Index, "a", "", "1", "10")},
        TCauseCase{"ReadIntoAnElement", 201, kProduct, 10, Cause(TCauseKind::Input, "a", "integer", "-32768", "32767")},
        TCauseCase{"ReadIntoAVariable", 201, kProduct, 11, Cause(TCauseKind::Input, "pr", "integer", "-32768", "32767")},
        TCauseCase{"ReadOfTwo", 201, kProduct, 12, Cause(TCauseKind::Input, "", "", "", "")},
        TCauseCase{"Increment", 201, kProduct, 13, Cause(TCauseKind::Value, "pr", "integer", "-32768", "32767")},
        TCauseCase{"PlainAssignment", 201, kProduct, 14, Cause(TCauseKind::Value, "pr", "integer", "-32768", "32767")},
        TCauseCase{"ExpressionOnly", 201, kProduct, 15, Cause(TCauseKind::Value, "", "", "", "")},
        // Comments and strings are no code; a format width is no declaration.
        TCauseCase{"CommentsAndStrings", 201, kMasked, 5, Cause(TCauseKind::Value, "x", "byte", "0", "255")},
        TCauseCase{"ElementOfAnAliasArray", 201, kTypes, 11, Cause(TCauseKind::Value, "a", "word", "0", "65535")},
        TCauseCase{"IndexOfAnAliasArray", 201, kTypes, 12, Cause(TCauseKind::Index, "a", "", "0", "n-1")},
        TCauseCase{"RecordField", 201, kTypes, 13, Cause(TCauseKind::Value, "px", "shortint", "-128", "127")},
        TCauseCase{"AliasOfAnIntegerType", 201, kTypes, 14, Cause(TCauseKind::Value, "c", "tcount", "0", "255")},
        // The local declaration is the one the line sees; names in any case.
        TCauseCase{"LocalVariable", 201, kTypes, 15, Cause(TCauseKind::Value, "S", "cardinal", "0", "4294967295")},
        TCauseCase{"TwoDimensions", 201, kTypes, 16, Cause(TCauseKind::Index, "big", "", "-5", "5")},
        // {$mode objfpc}: integer is 32 bits wide.
        TCauseCase{"WideInteger", 201, kTypes, 19,
                   Cause(TCauseKind::Value, "s", "integer", "-2147483648", "2147483647")},
        TCauseCase{"LoopVariable", 201, kTypes, 20, Cause(TCauseKind::Value, "c", "tcount", "0", "255")},
        // A loop's bounds are computed, but not assigned to what overflows.
        TCauseCase{"IndexInALoop", 201, kProduct, 16, Cause(TCauseKind::Index, "a", "", "1", "10")},
        TCauseCase{"ComputedIndex", 201, kProduct, 17, Cause(TCauseKind::Index, "a", "", "1", "10")},
        TCauseCase{"OtherErrors", 215, kProduct, 7, Cause(TCauseKind::None, "", "", "", "")},
        TCauseCase{"NoLine", 201, kProduct, 0, Cause(TCauseKind::None, "", "", "", "")},
        TCauseCase{"LineTheSourceHasNot", 201, kProduct, 19, Cause(TCauseKind::None, "", "", "", "")},
        TCauseCase{"NoSource", 201, "", 3, Cause(TCauseKind::None, "", "", "", "")}),
    [](const testing::TestParamInfo<TCauseCase>& row) { return row.param.Name; });

// ---------------------------------------------------------------------------
// The program's Windows-1251 text and the terminal's.

const std::string kHello1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";  // "Привет"
// The same word as kHello1251, but two bytes to a letter, twelve bytes against six. The
// comparisons hold only if the compiler keeps this literal in UTF-8.
const std::string kHelloUtf8 = "Привет";

// The name of the encoding decides how the terminal is treated. Both spellings of UTF-8, the name
// glibc gives for plain ASCII, an empty name and an unknown one must all behave as UTF-8.
TEST(TerminalText, Utf8TerminalGetsUtf8AndGivesWindows1251)
{
    for (const char* codeset : {"UTF-8", "utf8", "ANSI_X3.4-1968", "", "NO-SUCH-ENCODING"}) {
        run::TTerminalText text(codeset);
        // Control characters and escape sequences pass unchanged, or the program's own clearing of
        // the screen would break. Byte B9 is the sign № in Windows-1251, while byte 98 has no
        // character there and becomes U+FFFD, the bytes EF BF BD.
        EXPECT_EQ(text.ToTerminal(kHello1251 + ", \x1b[2J\r\n\xB9\x98"), kHelloUtf8 + ", \x1b[2J\r\n№\xEF\xBF\xBD")
            << codeset;
        // Keys travel the other way: each Russian letter shrinks from two bytes to one, while
        // Ctrl+C (03), the arrow's escape sequence and Enter reach the program untouched.
        EXPECT_EQ(text.ToProgram("Жёлтый\x03\x1b[A\r"), "\xC6\xB8\xEB\xF2\xFB\xE9\x03\x1b[A\r") << codeset;
        // A letter cut between two reads waits for its second byte.
        EXPECT_EQ(text.ToProgram("Я\xD0"), "\xDF") << codeset;
        // The converter has kept D0 from the call before; with AF it makes "Я", byte DF. The calls
        // therefore depend on their order and must go to the same object, one object for one
        // stream of input.
        EXPECT_EQ(text.ToProgram("\xAF!"), "\xDF!") << codeset;
        // Not a character, or none Windows-1251 has.
        EXPECT_EQ(text.ToProgram("\xFF" "a" "中" "€"), "?a?\x88") << codeset;
        // A first byte followed by something that cannot complete it becomes one question mark,
        // and the letter a is kept, not swallowed as the missing second byte.
        EXPECT_EQ(text.ToProgram("\xD0" "a"), "?a") << codeset;
        EXPECT_EQ(text.ToProgram("\xEF\xBF\xBD"), "?") << codeset;  // U+FFFD is no byte of Windows-1251
        // Whole, but no character (a surrogate): nothing waits for more.
        EXPECT_EQ(text.ToProgram("\xED\xA0\x80"), "???") << codeset;
        // The program's own messages start as UTF-8, so for a UTF-8 terminal they come out as they
        // went in.
        EXPECT_EQ(text.FromUtf8("Программа завершена."), "Программа завершена.") << codeset;
    }
}

// When both sides use Windows-1251 there is nothing to convert, so bytes pass even where they
// stand for no character, such as 98.
TEST(TerminalText, Windows1251TerminalGetsTheBytesAsTheyAre)
{
    run::TTerminalText text("CP1251");
    EXPECT_EQ(text.ToTerminal(kHello1251 + "\x98"), kHello1251 + "\x98");
    // D0 at the end is not held back here: in Windows-1251 it is a whole letter, not the first
    // half of one.
    EXPECT_EQ(text.ToProgram(kHello1251 + "\xD0"), kHello1251 + "\xD0");
    // FromUtf8 converts even for this terminal, as its text comes in UTF-8: the dash becomes 97, №
    // becomes B9 and the Chinese character a question mark. The literal is split after \xB9
    // because the digit 1 would otherwise be read as part of the hexadecimal escape.
    EXPECT_EQ(text.FromUtf8("Привет — №1 中"), kHello1251 + " \x97 \xB9" "1 ?");
}

#ifndef _WIN32
// Any other encoding the system can convert: KOI8-R, as Russian systems had.
TEST(TerminalText, OtherEncodingsThroughTheSystem)
{
    run::TTerminalText text("KOI8-R");
    const std::string helloKoi8 = "\xF0\xD2\xC9\xD7\xC5\xD4";
    // Byte 80 is the letter Ђ in Windows-1251, and KOI8-R has no such letter, so a question mark
    // stands for it; U+FFFD could not be written in this encoding either.
    EXPECT_EQ(text.ToTerminal(kHello1251 + "!\x80"), helloKoi8 + "!?");
    EXPECT_EQ(text.ToProgram(helloKoi8 + "\r"), kHello1251 + "\r");
    EXPECT_EQ(text.FromUtf8("Привет, 中"), helloKoi8 + ", ?");
    // An encoding of two bytes a letter: one cut between reads waits.
    run::TTerminalText japanese("EUC-JP");
    // EUC-JP has the Russian letters too, each as A7 and a second byte, which makes it a handy
    // test of a multibyte encoding other than UTF-8.
    const std::string helloEuc = "\xA7\xB1\xA7\xE2\xA7\xDA\xA7\xD3\xA7\xD6\xA7\xE4";
    EXPECT_EQ(japanese.ToTerminal(kHello1251), helloEuc);
    // Five bytes are two whole letters and the first byte of the third. Two letters come out now,
    // and the odd byte waits inside the converter.
    EXPECT_EQ(japanese.ToProgram(helloEuc.substr(0, 5)), kHello1251.substr(0, 2));
    // The remaining seven bytes begin with the second byte of the third letter; joined to the one
    // kept, they give the last four letters. Without the kept byte the rest would be read out of
    // step.
    EXPECT_EQ(japanese.ToProgram(helloEuc.substr(5)), kHello1251.substr(2));
    // FF begins no character in EUC-JP, so it is replaced at once and reading goes on with the
    // next byte instead of waiting for more.
    EXPECT_EQ(japanese.ToProgram("\xFF" "a"), "?a");
}
#endif

// ---------------------------------------------------------------------------
// The line and the file of a runtime error, from Free Pascal's report.

TEST(RuntimeErrors, TheLineComesFromTheReportOfTheProgram)
{
    // A report of Free Pascal with line information: the message, then the call stack. Only one of
    // the entries names a line, and the addresses around it must not be taken for one.
    const std::string one = "Runtime error 200 at $00000000004010F7\n"
                            "  $00000000004010F7  main,  line 6 of prog.pas\n"
                            "  $0000000000422EFC\n";
    EXPECT_EQ(run::ReportedLine(one), 6);
    EXPECT_EQ(run::ReportedFile(one), "prog.pas");
    const std::string two = "  $0000000000401234  SORT,  line 31 of my prog.pas\n  $0000000000401300  main,  line 80 of prog.pas\n";
    EXPECT_EQ(run::ReportedLine(two), 31);
    EXPECT_EQ(run::ReportedFile(two), "my");
    EXPECT_EQ(run::ReportedLine("the line 12of x, line 7 of a.pas"), 7);
    EXPECT_EQ(run::ReportedFile("line 7 of a.pas"), "a.pas");
    // A report without line information gives 0 and an empty name. The 0 matches the value that
    // means "no line" to FindErrorCause and in the report.
    EXPECT_EQ(run::ReportedLine("Runtime error 200 at $00000000004010F7\n"), 0);
    EXPECT_EQ(run::ReportedFile("Runtime error 200 at $00000000004010F7\n"), "");
    // The word "line" alone is not enough: with no digits after it the answer is still 0.
    EXPECT_EQ(run::ReportedLine("the line is fine"), 0);
    EXPECT_EQ(run::ReportedLine("line  of prog.pas"), 0);
}

}  // namespace
}  // namespace kodrel::test
