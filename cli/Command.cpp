// kodrel-gen's options: the array's, one per task from the task table, and
// the output's.

#include "Command.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "Tasks.h"
#include "Windows1251.h"

namespace kodrel::cli {

namespace {

std::string HexCode(char32_t c)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

// Characters that reorder or hide the text around them.
bool IsBidiControl(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string Printable(std::string_view text)
{
    std::string shown;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        const std::size_t start = pos;
        if (!DecodeUtf8(text, pos, c)) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned char>(text[start]));
            shown += buffer;
            pos = start + 1;
        } else if (c == '\\') {
            shown += "\\\\";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(c));
            shown += buffer;
        } else if ((c >= 0x80 && c <= 0x9F) || IsBidiControl(c) || c == 0x2028 || c == 0x2029) {
            shown += HexCode(c);
        } else {
            AppendUtf8(shown, c);
        }
    }
    return shown;
}

namespace {

// A text goes into one line of the program and then into Windows-1251 bytes.
void CheckText(std::string_view option, const std::string& text)
{
    if (text.find_first_of("\r\n") != std::string::npos)
        throw TUsageError{"the value of " + std::string(option) + " holds a line break"};
    const TEncodeResult encoded = EncodeWindows1251(text);
    if (encoded.InvalidUtf8)
        throw TUsageError{"the value of " + std::string(option) + " is not valid UTF-8"};
    if (!encoded.Ok) {
        std::string shown;
        AppendUtf8(shown, encoded.BadCharacter);
        throw TUsageError{"the value of " + std::string(option) + " holds \"" + Printable(shown) + "\" (" +
                          HexCode(encoded.BadCharacter) + "), which Windows-1251 cannot hold"};
    }
}

// One line of the usage: the option, its value's name, and what it does.
std::string UsageLine(std::string option, const std::string& help)
{
    option.resize(std::max<std::size_t>(option.size() + 1, 26), ' ');
    return "  " + option + help + "\n";
}

std::string TaskLines(TTaskKind kind)
{
    std::string lines;
    for (const TTask& task : kTasks)
        if (task.Kind == kind)
            lines += UsageLine(std::string(task.Option) + (task.Text ? " TEXT" : ""), task.Help);
    return lines;
}

}  // namespace

std::string UsageText()
{
    return "Usage: kodrel-gen [OPTION]...\n"
           "Writes the Pascal program for the given choices to standard output, or to FILE,\n"
           "as Windows-1251 text with CR LF after every line.\n"
           "\n"
           "Array:\n" +
           UsageLine("--size TEXT", "the array size, as it goes into the program") +
           UsageLine("--size-in-program", "the program asks for the size when it runs") +
           UsageLine("--type integer|real", "the element type") +
           UsageLine("--fill manual|random", "elements typed in when the program runs, or random") +
           "Tasks:\n" + TaskLines(TTaskKind::Analysis) +
           "Sorts:\n" + TaskLines(TTaskKind::Sort) +
           "Output:\n" +
           UsageLine("-o, --output FILE", "write to FILE, replacing it only once all is written") +
           UsageLine("-h, --help", "show this help and exit") +
           UsageLine("--version", "show the version and exit") +
           "\n"
           "A size (or --size-in-program), a type and a fill mode are required.\n"
           "Exit status: 0 written, 1 incomplete choices, 2 usage error, 3 write error.\n";
}

std::string MissingOptions(const TGenerationOptions& options)
{
    // In the order the array's options are listed, as ValidateOptions
    // checks them.
    const std::pair<bool, const char*> missing[] = {
        {!options.SizeInProgram && options.SizeText.empty(), "--size"},
        {options.ElementType == etNone, "--type"},
        {options.FillMode == fmNone, "--fill"},
    };
    std::string names;
    for (const auto& [lacking, option] : missing)
        if (lacking)
            names += (names.empty() ? "" : ", ") + std::string(option);
    return names;
}

TCommand ParseCommand(const std::vector<std::string>& args)
{
    TCommand command;
    TGenerationOptions& options = command.Options;
    bool sizeGiven = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> attached;
        if (name.rfind("--", 0) == 0) {
            const std::size_t equals = name.find('=');
            if (equals != std::string::npos) {
                attached = name.substr(equals + 1);
                name.resize(equals);
            }
        }
        const auto value = [&]() -> std::string {
            if (attached)
                return *attached;
            if (i + 1 >= args.size())
                throw TUsageError{"option " + Printable(name) + " needs a value"};
            return args[++i];
        };
        const auto noValue = [&] {
            if (attached)
                throw TUsageError{"option " + Printable(name) + " takes no value"};
        };
        const auto task = [&]() -> const TTask* {
            for (const TTask& t : kTasks)
                if (name == t.Option)
                    return &t;
            return nullptr;
        }();

        if (name == "-h" || name == "--help") {
            noValue();
            command.Help = true;
        } else if (name == "--version") {
            noValue();
            command.Version = true;
        } else if (name == "-o" || name == "--output") {
            command.OutputPath = value();
        } else if (name == "--size") {
            options.SizeText = value();
            CheckText(name, options.SizeText);
            sizeGiven = true;
        } else if (name == "--size-in-program") {
            noValue();
            options.SizeInProgram = true;
        } else if (name == "--type" || name == "--fill") {
            const std::string choice = value();
            if (name == "--type" && choice == "integer")
                options.ElementType = etInteger;
            else if (name == "--type" && choice == "real")
                options.ElementType = etReal;
            else if (name == "--fill" && choice == "manual")
                options.FillMode = fmManual;
            else if (name == "--fill" && choice == "random")
                options.FillMode = fmRandom;
            else
                throw TUsageError{"invalid value \"" + Printable(choice) + "\" for " + name + " (" +
                                  (name == "--type" ? "integer or real" : "manual or random") + ")"};
        } else if (task && task->Text) {
            options.*task->Text = value();
            CheckText(name, options.*task->Text);
            options.*task->Flag = true;
        } else if (task) {
            noValue();
            options.*task->Flag = true;
        } else {
            throw TUsageError{"unknown option \"" + Printable(name) + "\""};
        }
    }
    if (sizeGiven && options.SizeInProgram)
        throw TUsageError{"--size and --size-in-program exclude each other"};
    return command;
}

}  // namespace kodrel::cli
