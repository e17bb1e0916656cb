#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GenerationOptions.h"

namespace kodrel::cli {

enum class TMode {
    Program,    // the program for the choices
    Statement,  // its statement
    Variants,   // a class's set of variants
    Check,      // a learner's program, or a folder of them, checked
};

// What kodrel-gen was asked to do.
struct TCommand {
    TGenerationOptions Options;
    std::optional<std::string> OutputPath;
    bool Help = false;
    bool Version = false;
    TMode Mode = TMode::Program;
    std::size_t VariantCount = 0;          // --variants
    std::optional<std::uint64_t> Seed;     // --seed
    std::optional<std::size_t> Tasks;      // --tasks
    std::vector<std::string> From;         // --from, the tasks' names without "--"
    std::string CheckPath;                 // --check
    std::optional<std::string> VariantPath;  // --variant
    bool TypeGiven = false;
    bool FillGiven = false;
    bool SizeGiven = false;  // --size or --size-in-program
    bool TasksGiven = false;  // any task's option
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
