#pragma once

#include <cstdint>
#include <string>

// How a program that kodrel-run started has ended, as kodrel-run writes it
// into a small file beside the program and the window reads it back: a
// "started" line once the program runs, with the numbers of the program's
// process and of kodrel-run's own, then an "end" line, a "line" line when the
// program named the line of its runtime error, and a "cause" line when the
// text of that line tells what went out of range.
namespace kodrel::run {

// The report's name, in the program's folder.
constexpr const char* kReportName = "report";

enum class TEnd {
    None,          // still running, or not started yet
    Exit,          // ended with an exit code (0: as it should)
    RuntimeError,  // Free Pascal's runtime error Code
    Signal,        // ended by the signal Code (POSIX)
    Exception,     // ended by the exception Code (Windows)
    StartFailed,   // could not be started; Code is the system's error number
    Stopped,       // ended by the window's "Остановить"
};

// What the line of a range check error (201) shows went out of range.
enum class TCauseKind {
    None,   // not known: no line, no source, or not a range check error
    Value,  // a value computed for a variable does not fit its type
    Input,  // a number read into a variable does not fit its type
    Index,  // an index is outside an array's bounds
};

struct TCause {
    TCauseKind Kind = TCauseKind::None;
    std::string Variable;  // the variable or array, as written; empty when not known
    std::string Type;      // Value, Input: the variable's type as declared, lower case
    std::string Low;       // Value, Input: the type's range, when it is an integer type;
    std::string High;      // Index: the array's bounds as written ("1", "n")
};

struct TReport {
    bool Started = false;
    TEnd End = TEnd::None;
    std::int64_t Code = 0;
    int Line = 0;                // of the runtime error, 0 when not known
    bool NoExec = false;         // a start refused by a folder mounted noexec
    std::int64_t Process = 0;    // the program's process (its group's leader on POSIX)
    std::int64_t Console = 0;    // kodrel-run's own process, which stops the program on request
    TCause Cause;
};

std::string FormatReport(const TReport& report);
TReport ParseReport(const std::string& text);

// The Russian explanation of a Free Pascal runtime error ("деление на ноль"),
// empty for a number it does not know; with the cause its line shows, the
// explanation that fits that line.
std::string RuntimeErrorText(std::int64_t code);
std::string RuntimeErrorText(std::int64_t code, const TCause& cause);

// The Russian explanation of a signal or a Windows exception code.
std::string SignalText(std::int64_t signal);
std::string ExceptionText(std::int64_t code);

// The line number of the first "line N of FILE" in the report that a program
// built with line information prints for a runtime error, 0 when none, and
// the FILE of that line ("prog.pas"), empty when none.
int ReportedLine(const std::string& output);
std::string ReportedFile(const std::string& output);

// How the program ended, as a sentence for the status bar: "Программа
// завершилась с ошибкой выполнения 200: деление на ноль".
std::string EndSentence(const TReport& report);

}  // namespace kodrel::run
