/*
 * Turns a run's report into lines of text and back, and words its outcome in Russian for the
 * learner. FormatReport writes one line per known fact, ParseReport rebuilds a TReport from such
 * lines, and EndSentence makes the sentence from it, looking codes up in the tables of runtime
 * errors, signals and exceptions. The word tables for ends and causes serve both writing and
 * reading, so the two directions agree. ReportedLine and ReportedFile are separate: they search a
 * program's output for the place of a runtime error. No state is kept between calls.
 */
#include "RunReport.h"

#include <cctype>
#include <cstdio>
#include <sstream>
#include <string_view>

namespace kodrel::run {

namespace {

struct TExplained {
    std::int64_t Code;
    const char* Text;
};

// Free Pascal's runtime errors that a learner's console program can meet.
constexpr TExplained kRuntimeErrors[] = {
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

struct TSignal {
    std::int64_t Number;
    const char* Name;
    const char* Text;
};

// Linux's numbers of the signals a program may end by.
constexpr TSignal kSignals[] = {
    {1, "SIGHUP", "терминал закрыт"},
    {2, "SIGINT", "прервана нажатием Ctrl+C"},
    {3, "SIGQUIT", "прервана нажатием Ctrl+\\"},
    {4, "SIGILL", "недопустимая инструкция"},
    {5, "SIGTRAP", "остановлена отладочной ловушкой"},
    {6, "SIGABRT", "аварийное завершение"},
    {7, "SIGBUS", "ошибка обращения к памяти"},
    {8, "SIGFPE", "ошибка в арифметике"},
    {9, "SIGKILL", "принудительно остановлена"},
    {11, "SIGSEGV", "обращение к недоступной памяти"},
    {13, "SIGPIPE", "вывод некуда передать"},
    {14, "SIGALRM", "истекло время таймера"},
    {15, "SIGTERM", "остановлена по запросу"},
    {24, "SIGXCPU", "превышен предел процессорного времени"},
    {25, "SIGXFSZ", "превышен предел размера файла"},
};

// The codes are kept as positive 64-bit numbers, so a code must be cut to its low 32 bits before
// it is compared with them.
constexpr TExplained kExceptions[] = {
    {0xC0000005, "нарушение доступа к памяти"},
    {0xC000008C, "индекс массива вне диапазона"},
    {0xC000008E, "деление на ноль в вещественной арифметике"},
    {0xC0000091, "переполнение в вещественной арифметике"},
    {0xC0000094, "целочисленное деление на ноль"},
    {0xC0000095, "целочисленное переполнение"},
    {0xC00000FD, "переполнение стека"},
    {0xC000013A, "прервана нажатием Ctrl+C"},
    {0xC0000409, "переполнение буфера в стеке"},
};

// Keeps the low 32 bits, so a code that arrived as a negative number prints in its usual form:
// -1073741819 gives 0xC0000005.
std::string Hex(std::int64_t code)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(code) & 0xFFFFFFFFull);
    return text;
}

}  // namespace

namespace {

// The words of the "end" line, written and read.
struct TEndWord {
    TEnd End;
    const char* Word;
};

// TEnd::None has no word: FormatReport then writes no "end" line, and ParseReport gives None for a
// word it does not find here. A new kind of end needs an entry, or it is lost on the way.
constexpr TEndWord kEndWords[] = {
    {TEnd::Exit, "exit"},           {TEnd::RuntimeError, "runtime-error"}, {TEnd::Signal, "signal"},
    {TEnd::Exception, "exception"}, {TEnd::StartFailed, "start-failed"},   {TEnd::Stopped, "stopped"},
};

struct TCauseWord {
    TCauseKind Kind;
    const char* Word;
};

// TCauseKind::None is left out on purpose, so a report without a cause gets no "cause" line.
constexpr TCauseWord kCauseWords[] = {
    {TCauseKind::Value, "value"},
    {TCauseKind::Input, "input"},
    {TCauseKind::Index, "index"},
};

// A word of the "cause" line: "-" for an empty one.
std::string Word(const std::string& text)
{
    // The reader splits the line at whitespace, so an empty field written as nothing would shift
    // the later ones into the wrong places.
    return text.empty() ? std::string("-") : text;
}

// Only what a Pascal source can put there: names, numbers, and the signs of
// a bound written as an expression ("n-1"); nothing the status bar or the
// terminal would take as a control.
bool Plain(const std::string& word, bool name)
{
    // An empty word is refused here; ParseReport handles the "-" of an empty field before it calls
    // this.
    if (word.empty() || word.size() > 64)
        return false;
    for (const char c : word) {
        const bool letter = std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        // The signs are allowed in bounds only: "n-1" passes as a bound but not as a name.
        if (!letter && (name || std::string_view("+-*()").find(c) == std::string_view::npos))
            return false;
    }
    // A name may not start with a digit, while a bound such as "10" may.
    return !name || !std::isdigit(static_cast<unsigned char>(word[0]));
}

bool ReadNumber(std::istringstream& words, std::int64_t& number)
{
    std::int64_t value = 0;
    // The target changes only when a positive number was read, which matches FormatReport, where
    // zero and negative values are not written.
    if (!(words >> value) || value <= 0)
        return false;
    number = value;
    return true;
}

}  // namespace

std::string FormatReport(const TReport& report)
{
    std::ostringstream text;
    if (report.Started)
        text << "started\n";
    if (report.Process > 0)
        text << "process " << report.Process << "\n";
    if (report.Console > 0)
        text << "console " << report.Console << "\n";
    // At most one entry matches, so at most one line is written, such as "end runtime-error 201".
    for (const TEndWord& end : kEndWords)
        if (end.End == report.End)
            text << "end " << end.Word << " " << report.Code << (report.NoExec ? " noexec" : "") << "\n";
    if (report.Line > 0)
        text << "line " << report.Line << "\n";
    // The order is variable, type, low, high, and ParseReport relies on it: "cause value pr
    // integer -32768 32767".
    for (const TCauseWord& cause : kCauseWords)
        if (cause.Kind == report.Cause.Kind)
            text << "cause " << cause.Word << " " << Word(report.Cause.Variable) << " " << Word(report.Cause.Type) << " "
                 << Word(report.Cause.Low) << " " << Word(report.Cause.High) << "\n";
    return text.str();
}

TReport ParseReport(const std::string& text)
{
    TReport report;
    std::istringstream lines(text);
    std::string line;
    // Lines may come in any order, and one with an unknown first word is ignored. Where a kind of
    // line is repeated, a later accepted one replaces the earlier.
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word, kind, extra;
        words >> word;
        if (word == "started") {
            report.Started = true;
        } else if (word == "process") {
            ReadNumber(words, report.Process);
        } else if (word == "console") {
            ReadNumber(words, report.Console);
        } else if (word == "end") {
            std::int64_t code = 0;
            // Without both a word and a number the line is dropped whole, and an end read earlier
            // stays.
            if (!(words >> kind >> code))
                continue;
            // The third word is optional; when it is absent, extra stays empty and NoExec becomes
            // false.
            words >> extra;
            report.Code = code;
            // Cleared first, so that an unknown word does not leave the end of an earlier line
            // beside the new code.
            report.End = TEnd::None;
            for (const TEndWord& end : kEndWords)
                if (kind == end.Word)
                    report.End = end.End;
            report.NoExec = extra == "noexec";
        } else if (word == "line") {
            words >> report.Line;
        } else if (word == "cause") {
            std::string fields[4];
            if (!(words >> kind >> fields[0] >> fields[1] >> fields[2] >> fields[3]))
                continue;
            // Filled apart from the report, so a line refused halfway leaves no partial cause
            // there.
            TCause cause;
            for (const TCauseWord& known : kCauseWords)
                if (kind == known.Word)
                    cause.Kind = known.Kind;
            // The same order as FormatReport writes; the first two fields are checked as names,
            // the last two as bounds.
            std::string* const into[4] = {&cause.Variable, &cause.Type, &cause.Low, &cause.High};
            // An unknown kind refuses the line before its fields are looked at.
            bool plain = cause.Kind != TCauseKind::None;
            for (int i = 0; i < 4 && plain; ++i) {
                // The reverse of Word: the field stays empty. This must come before Plain, which
                // would refuse "-" as a name and take it as a bound.
                if (fields[i] == "-")
                    continue;
                plain = Plain(fields[i], i < 2);
                *into[i] = fields[i];
            }
            if (plain)
                report.Cause = cause;
        }
    }
    return report;
}

std::string RuntimeErrorText(std::int64_t code)
{
    for (const TExplained& error : kRuntimeErrors)
        if (error.Code == code)
            return error.Text;
    // Empty for an unknown code; EndSentence then gives the number without a colon and
    // explanation.
    return {};
}

namespace {

// A bound as the learner reads it: the minus sign, not the hyphen.
std::string Number(const std::string& bound)
{
    // Only a leading hyphen is replaced: "-5" becomes "−5", while "n-1" stays as it is.
    return !bound.empty() && bound[0] == '-' ? "−" + bound.substr(1) : bound;
}

std::string Range(const TCause& cause)
{
    // One bound alone makes no range, so both must be known.
    if (cause.Low.empty() || cause.High.empty())
        return {};
    return "от " + Number(cause.Low) + " до " + Number(cause.High);
}

// " pr (integer: от −32768 до 32767)", " pr (real)", " pr", or nothing.
std::string VariableAndType(const TCause& cause)
{
    // A type without its variable is not shown either, since the sentence would have nothing to
    // attach it to.
    if (cause.Variable.empty())
        return {};
    std::string text = " " + cause.Variable;
    if (!cause.Type.empty()) {
        const std::string range = Range(cause);
        text += " (" + cause.Type + (range.empty() ? "" : ": " + range) + ")";
    }
    return text;
}

}  // namespace

std::string RuntimeErrorText(std::int64_t code, const TCause& cause)
{
    // The cause refines only the range check error; with another code it is ignored.
    if (code != 201)
        return RuntimeErrorText(code);
    switch (cause.Kind) {
    case TCauseKind::Value:
        return "значение не помещается в тип переменной" + VariableAndType(cause) +
               "; возьмите тип real или массив поменьше";
    case TCauseKind::Input:
        return "введённое число не помещается в тип переменной" + VariableAndType(cause);
    case TCauseKind::Index: {
        const std::string range = Range(cause);
        // With variable a and bounds 1 and 10 the text ends in " a (от 1 до 10)"; each part is
        // left out when unknown. The type is not mentioned for an index.
        return "индекс вне границ массива" + (cause.Variable.empty() ? "" : " " + cause.Variable) +
               (range.empty() ? "" : " (" + range + ")");
    }
    case TCauseKind::None:
        break;
    }
    return RuntimeErrorText(code);
}

std::string SignalText(std::int64_t signal)
{
    for (const TSignal& s : kSignals)
        if (s.Number == signal)
            return std::to_string(signal) + " (" + s.Name + "): " + s.Text;
    // A signal missing from the table is shown by its number alone.
    return std::to_string(signal);
}

std::string ExceptionText(std::int64_t code)
{
    // The mask drops the sign extension of a code held as a negative number, which would otherwise
    // match no entry.
    for (const TExplained& exception : kExceptions)
        if (exception.Code == (code & 0xFFFFFFFF))
            return Hex(code) + ": " + exception.Text;
    return Hex(code);
}

namespace {

// Where the first "line N of FILE" of a runtime error's report starts its
// number, and the number; npos when there is none.
std::size_t FindReportedLine(const std::string& output, int& line)
{
    // "  $0000000000401104  main,  line 6 of prog.pas"
    for (std::size_t at = output.find("line "); at != std::string::npos; at = output.find("line ", at + 1)) {
        std::size_t digits = at + 5;
        line = 0;
        // The limit keeps the number within int: at most eight significant digits are taken. If
        // digits remain after that, the " of " test fails and the search goes on.
        while (digits < output.size() && std::isdigit(static_cast<unsigned char>(output[digits])) && line < 10000000)
            line = line * 10 + (output[digits++] - '0');
        // At least one digit is required, so "line of" is passed over. At the end of the output
        // compare sees an empty piece and does not match.
        if (digits > at + 5 && output.compare(digits, 4, " of ") == 0)
            return digits + 4;
    }
    // A rejected candidate may have left its number in line, and ReportedLine returns that
    // variable without looking at the position.
    line = 0;
    return std::string::npos;
}

}  // namespace

int ReportedLine(const std::string& output)
{
    int line = 0;
    FindReportedLine(output, line);
    return line;
}

std::string ReportedFile(const std::string& output)
{
    int line = 0;
    const std::size_t at = FindReportedLine(output, line);
    if (at == std::string::npos)
        return {};
    // The name runs up to the first whitespace or the end of the output.
    std::size_t end = at;
    while (end < output.size() && !std::isspace(static_cast<unsigned char>(output[end])))
        ++end;
    return output.substr(at, end - at);
}

std::string EndSentence(const TReport& report)
{
    // Used for runtime errors only; the other ends do not mention a line.
    const std::string line = report.Line > 0 ? " (строка " + std::to_string(report.Line) + ")" : std::string();
    switch (report.End) {
    case TEnd::None:
        // No end yet: a started program is described as running in the terminal, and one not
        // started gives an empty sentence.
        return report.Started ? "Программа запущена в окне терминала" : std::string();
    case TEnd::Exit:
        return report.Code == 0 ? "Программа завершена"
                                : "Программа завершилась с кодом " + std::to_string(report.Code);
    case TEnd::RuntimeError: {
        const std::string text = RuntimeErrorText(report.Code, report.Cause);
        return "Программа завершилась с ошибкой выполнения " + std::to_string(report.Code) +
               (text.empty() ? std::string() : ": " + text) + line;
    }
    case TEnd::Signal:
        return "Программа остановлена сигналом " + SignalText(report.Code);
    case TEnd::Exception:
        return "Программа завершилась с исключением " + ExceptionText(report.Code);
    case TEnd::StartFailed:
        return "Программа не запущена";
    case TEnd::Stopped:
        return "Программа остановлена";
    }
    // Reached only if End holds a value outside the cases above.
    return {};
}

}  // namespace kodrel::run
