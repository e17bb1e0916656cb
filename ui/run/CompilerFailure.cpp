/*
 * Sorts failures of the compiler and its tools by message number and by text searched for in the
 * output. The two IsToolFailure functions decide whether a message is such a failure at all, and
 * ClassifyToolFailure names its likely cause, asking SaysDiskFull first. Nothing is kept between
 * calls.
 */
#include "CompilerFailure.h"

#include <cerrno>
#include <cstring>

namespace kodrel::compiler {

namespace {

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

bool IsToolFailureNumber(int number)
{
    return (number >= 9000 && number < 10000) || number == 10013 || number == 1026;
}

bool IsToolFailureText(const std::string& text)
{
    if (StartsWith(text, "Util ")) {
        const std::size_t notFound = text.find(" not found");
        // In "Util ld not found" the match is at 7. In "Util not found" it is at 4, sharing the
        // prefix's space, so no tool is named and the text is refused.
        return notFound != std::string::npos && notFound >= 5;
    }
    for (const char* prefix : {"Error while linking", "Can't call the linker", "Can't call the assembler",
                               "Can't create object file", "Can't create assembler file", "Can't create archive file",
                               "Can't write", "Disk full"})
        if (StartsWith(text, prefix))
            return true;
    return false;
}

std::vector<std::string> FullDiskTexts()
{
    std::vector<std::string> texts = {"No space left on device", "Disk quota exceeded"};
    int numbers[] = {
        ENOSPC,
#ifdef EDQUOT
        EDQUOT,
#endif
    };
    // strerror may reuse its buffer on the next call, so each text is copied at once. Its language
    // follows the locale set at the time of the call.
    for (int number : numbers)
        if (const char* text = std::strerror(number); text && *text)
            texts.emplace_back(text);
    return texts;
}

bool SaysDiskFull(const std::string& output, const std::vector<std::string>& texts)
{
    // An empty text would be found in any output and make every failure a full disk, so it is
    // skipped.
    for (const std::string& text : texts)
        if (!text.empty() && Contains(output, text.c_str()))
            return true;
    if (Contains(output, "Disk full"))
        return true;
    // Free Pascal's "Can't create object file: prog.o (error code: 28)".
    int numbers[] = {
        ENOSPC,
#ifdef EDQUOT
        EDQUOT,
#endif
    };
    // The closing parenthesis ends the number: 28 matches "error code: 28)" but not "error code:
    // 280)".
    for (int number : numbers)
        if (Contains(output, ("error code: " + std::to_string(number) + ")").c_str()))
            return true;
    return false;
}

TToolFailure ClassifyToolFailure(int number, const std::string& lastLines, const std::vector<std::string>& fullDiskTexts)
{
    // The order of the tests decides: 9013 with "No space left on device" in the lines gives
    // DiskFull, and without such a text Linker.
    if (SaysDiskFull(lastLines, fullDiskTexts))
        return TToolFailure::DiskFull;
    // 9016: a tool (ld, as) not found; 9013: the linker failed.
    if (number == 9016 || number == 9013 || Contains(lastLines, "Util ld not found") ||
        Contains(lastLines, "Error while linking"))
        return TToolFailure::Linker;
    // 9002 to 9004 and 9032: an object or assembler file that cannot be
    // made; 10013: a unit file that cannot be written.
    if ((number >= 9002 && number <= 9004) || number == 9032 || number == 10013 || Contains(lastLines, "Can't"))
        return TToolFailure::CannotWrite;
    // Reached, for example, by 1026 when the last lines hold none of the texts above.
    return TToolFailure::Other;
}

}  // namespace kodrel::compiler
