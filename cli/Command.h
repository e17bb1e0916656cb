#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GenerationOptions.h"

namespace kodrel::cli {

// What kodrel-gen was asked to do.
struct TCommand {
    TGenerationOptions Options;
    std::optional<std::string> OutputPath;
    bool Help = false;
    bool Version = false;
};

// A fault in the arguments; the message names it in one line.
struct TUsageError {
    std::string Message;
};

// Reads the arguments after the program's name; throws TUsageError.
TCommand ParseCommand(const std::vector<std::string>& args);

// The text of --help, its options taken from the task table.
std::string UsageText();

// The options of the array that a refused set of choices lacks, as
// "--size, --fill"; empty when none is missing.
std::string MissingOptions(const TGenerationOptions& options);

// A text as a message shows it: on one line, unable to drive a terminal.
// Control characters are escaped as \n, \r, \t or \xHH, bytes that are
// not UTF-8 as \xHH, a backslash as \\, and C1 controls, line and
// paragraph separators and the bidirectional controls as U+XXXX.
std::string Printable(std::string_view text);

}  // namespace kodrel::cli
