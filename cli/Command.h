#pragma once

#include <optional>
#include <string>
#include <vector>

#include "GenerationOptions.h"

namespace kodrel::cli {

// What kodrel-gen was asked to do.
struct TCommand {
    TGenerationOptions Options;
    std::optional<std::string> OutputPath;
    bool Help = false;
};

// A fault in the arguments; the message names it in one line.
struct TUsageError {
    std::string Message;
};

// Reads the arguments after the program's name; throws TUsageError.
TCommand ParseCommand(const std::vector<std::string>& args);

// The text of --help, its options taken from the task table.
std::string UsageText();

}  // namespace kodrel::cli
