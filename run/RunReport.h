#pragma once

#include <cstdint>
#include <string>

// How a program that kodrel-run started has ended, as kodrel-run writes it
// into a small file beside the program and the window reads it back: a
// "started" line once the program runs, then an "end" line, and a "line"
// line when the program named the line of its runtime error.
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
};

struct TReport {
    bool Started = false;
    TEnd End = TEnd::None;
    std::int64_t Code = 0;
    int Line = 0;          // of the runtime error, 0 when not known
    bool NoExec = false;   // a start refused by a folder mounted noexec
};

std::string FormatReport(const TReport& report);
TReport ParseReport(const std::string& text);

// The Russian explanation of a Free Pascal runtime error ("деление на ноль"),
// empty for a number it does not know.
std::string RuntimeErrorText(std::int64_t code);

// The Russian explanation of a signal or a Windows exception code.
std::string SignalText(std::int64_t signal);
std::string ExceptionText(std::int64_t code);

// The line number of the first "line N of FILE" in the report that a program
// built with line information prints for a runtime error; 0 when none.
int ReportedLine(const std::string& output);

// How the program ended, as a sentence for the status bar: "Программа
// завершилась с ошибкой выполнения 200: деление на ноль".
std::string EndSentence(const TReport& report);

}  // namespace kodrel::run
