#pragma once

#include <string>
#include <vector>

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
    CannotWrite,  // a folder that cannot be written
    DiskFull,     // no room left on the disk, or the user's quota spent
};

// The texts that say a disk is full, in English and as the C library says
// it in the current locale: the linker's own messages come from there in the
// user's language ("No space left on device", "Disk quota exceeded").
std::vector<std::string> FullDiskTexts();

// Whether the compiler's or the linker's output says that the disk is full:
// one of `texts`, or Free Pascal's own "Disk full", or the system's error
// number of a full disk or quota where Free Pascal shows one ("error code:
// 28", in any language of its messages).
bool SaysDiskFull(const std::string& output, const std::vector<std::string>& texts = FullDiskTexts());

// The likely cause of a failure, from the number of its first message (0
// when it showed none) and the last lines of the compiler's output: a full
// disk first, whatever else the lines say, then the linker, then a file
// that cannot be written.
TToolFailure ClassifyToolFailure(int number, const std::string& lastLines,
                                 const std::vector<std::string>& fullDiskTexts = FullDiskTexts());

}  // namespace kodrel::compiler
