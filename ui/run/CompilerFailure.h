#pragma once

#include <string>

// The compiler's own failures, told from the program's errors: what Free
// Pascal or its tools (the assembler, the linker) could not do, whatever the
// program holds. Without Qt, so that a table of cases can hold it.
namespace kodrel::compiler {

// Whether a message number is one of the compiler's own failures: the
// assembling and linking stage (the 9000s: "Error while linking", "Util ld
// not found", an object file that cannot be written), a unit file that
// cannot be written (10013), an exception inside the compiler (1026).
bool IsToolFailureNumber(int number);

// The same for a message without a number (a compiler other than Free
// Pascal's own driver), by its English text: "Error while linking",
// "Util ld not found", "Can't call the linker", "Can't create object file",
// "Can't write", "Disk full".
bool IsToolFailureText(const std::string& text);

enum class TToolFailure {
    Other,        // Free Pascal is not installed whole, or something else
    Linker,       // the linker is missing or failed
    CannotWrite,  // a full disk, or a folder that cannot be written
};

// The likely cause of a failure, from the number of its first message (0
// when it showed none) and the last lines of the compiler's output.
TToolFailure ClassifyToolFailure(int number, const std::string& lastLines);

}  // namespace kodrel::compiler
