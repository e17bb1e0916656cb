// kodrel-gen's options: the array's, one per task from the task table, and
// the output's.

#include "Command.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <utility>

#include "Tasks.h"
#include "Windows1251.h"

namespace kodrel::cli {

namespace {

// Pads to at least four digits, so 0x85 becomes "U+0085"; a code above FFFF takes the digits it
// needs, and eight of them still fit the buffer.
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

// Walks the text one character at a time: DecodeUtf8 moves pos past a character it accepts, and
// the branches pick the escape by its code. The backslash is tested before the other cases because
// the rest of the escapes begin with one.
std::string Printable(std::string_view text)
{
    std::string shown;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        const std::size_t start = pos;
        // A failed decode consumes one byte, counted from start, so decoding resumes at the very
        // next byte and a valid character after a stray byte still shows as itself. The byte FF
        // followed by "a" gives \xFFa.
        if (!DecodeUtf8(text, pos, c)) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned char>(text[start]));
            shown += buffer;
            pos = start + 1;
        } else if (c == '\\') {
            // Doubling keeps the output unambiguous: a typed backslash and n show as \\n, while a
            // real line break shows as \n.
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
            // These lie outside the ASCII controls but can still break the line or reorder it on a
            // terminal, so their code is shown in place of the character.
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
    // Tested before the encoding, because CR and LF exist in Windows-1251 and EncodeWindows1251
    // would have no reason to refuse them.
    if (text.find_first_of("\r\n") != std::string::npos)
        throw TUsageError{"the value of " + std::string(option) + " holds a line break"};
    const TEncodeResult encoded = EncodeWindows1251(text);
    if (encoded.InvalidUtf8)
        throw TUsageError{"the value of " + std::string(option) + " is not valid UTF-8"};
    // The character goes through Printable as well, since it may be one that a terminal obeys, and
    // its code follows for a reader who cannot tell it by sight: é is reported with U+00E9.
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
    // Pads to 26 columns so that the help texts line up, and keeps one space after an option of 25
    // characters or more. "--size TEXT" has 11 characters and gets 15 spaces.
    option.resize(std::max<std::size_t>(option.size() + 1, 26), ' ');
    return "  " + option + help + "\n";
}

// Follows the order of kTasks, and a task with a text field gets " TEXT" after its option.
// ParseCommand searches the same table, so a task added there is both listed and accepted with no
// change here.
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
           "Teaching:\n" +
           UsageLine("--statement", "write the task's statement (UTF-8) instead of the program") +
           UsageLine("--variants N", "write N different variants, with tests and pages, into -o DIR") +
           UsageLine("--seed S", "the seed the variants (or the check's tests) are made from") +
           UsageLine("--tasks K", "tasks in each variant (else 3 analyses and 1 sort)") +
           UsageLine("--from LIST", "the tasks to choose from, as max,sum-above,bubble") +
           UsageLine("--check PROGRAM", "compile PROGRAM and test it (a folder: every .pas in it)") +
           UsageLine("--variant DIR", "on the tests of DIR/variant-NN (else of the choices given)") +
           "\n"
           "A size (or --size-in-program), a type and a fill mode are required.\n"
           "Exit status: 0 written, 1 incomplete choices, 2 usage error, 3 write error;\n"
           "--check: 0 every test passed, 4 not every test passed, 5 the check could not be made.\n";
}

// An empty size text counts as missing even when --size was given with an empty value; a size
// asked for at run time needs no text. Names are joined with a comma before each but the first.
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

namespace {

// A whole number from low to high, as an option's value.
std::uint64_t NumberValue(const std::string& option, const std::string& text, std::uint64_t low, std::uint64_t high)
{
    // Digits alone are accepted, so a sign, a space or an empty text is refused. Twenty characters
    // is the length of the largest 64-bit number; leading zeros count towards it, so "007" is read
    // as 7 but a longer run of zeros is refused.
    std::uint64_t number = 0;
    bool valid = !text.empty() && text.size() <= 20 && text.find_first_not_of("0123456789") == std::string::npos;
    for (char c : text) {
        if (!valid)
            break;
        const std::uint64_t digit = std::uint64_t(c - '0');
        // Tested before the multiplication, which would wrap silently. With 1844674407370955161
        // read so far, a next digit 5 gives exactly UINT64_MAX and passes, while 6 makes the bound
        // 1844674407370955160 and fails. The next line still runs after a failure, but its wrapped
        // number is not used, since valid is now false.
        valid = number <= (UINT64_MAX - digit) / 10;
        number = number * 10 + digit;
    }
    if (!valid || number < low || number > high)
        throw TUsageError{"invalid value \"" + Printable(text) + "\" for " + option + " (a whole number from " +
                          std::to_string(low) + " to " + std::to_string(high) + ")"};
    return number;
}

// "max,sum-above,bubble": names of the task table's options without "--".
std::vector<std::string> TaskNames(const std::string& list)
{
    // The names are returned in the order given, and a name given twice stays twice.
    std::vector<std::string> names;
    std::size_t begin = 0;
    // The bound is inclusive so that an empty name is looked up as well: "max," leaves begin equal
    // to the size after the comma and gives an empty name, which is then refused as unknown unless
    // the table has a bare "--". After the last name begin is one past the size, which ends the
    // loop.
    while (begin <= list.size()) {
        const std::size_t end = std::min(list.find(',', begin), list.size());
        const std::string name = list.substr(begin, end - begin);
        const bool known = std::any_of(std::begin(kTasks), std::end(kTasks),
                                       [&](const TTask& task) { return std::string(task.Option) == "--" + name; });
        if (!known)
            throw TUsageError{"unknown task \"" + Printable(name) + "\" in --from (the tasks' options without --, as max,sum-above,bubble)"};
        names.push_back(name);
        begin = end + 1;
    }
    return names;
}

// The teaching options that go only with one another.
void CheckTeaching(const TCommand& command, const std::vector<std::string>& modes, bool seedGiven)
{
    // Runs first, so the rules below deal with a single mode. The list holds distinct options in
    // the order typed, so giving --check twice is no conflict and the message names the first two
    // that clash.
    if (modes.size() > 1)
        throw TUsageError{modes[0] + " and " + modes[1] + " exclude each other"};
    const bool variants = command.Mode == TMode::Variants;
    const bool check = command.Mode == TMode::Check;
    if ((command.Tasks || !command.From.empty()) && !variants)
        throw TUsageError{std::string(command.Tasks ? "--tasks" : "--from") + " goes with --variants"};
    // With --variant the tests are read from a folder and none are made, so a seed would have no
    // effect there; it is refused rather than ignored.
    if (seedGiven && !variants && !(check && !command.VariantPath))
        throw TUsageError{"--seed goes with --variants, or with --check and the choices"};
    if (command.VariantPath && !check)
        throw TUsageError{"--variant goes with --check"};
    if (variants) {
        // WriteVariants dereferences OutputPath without testing it and relies on this refusal.
        if (!command.OutputPath)
            throw TUsageError{"--variants needs the folder to write them into: -o DIR"};
        if (command.TasksGiven)
            throw TUsageError{"--variants chooses the tasks itself: give the ones to choose from with --from"};
        if (command.Options.FillMode == fmRandom)
            throw TUsageError{"--variants are tested on typed elements: --fill random cannot be tested"};
    }
    // The tests come either from the variant's folder or from the choices. Accepting both would
    // leave it unclear which of them the program was tested on.
    if (check && command.VariantPath && (command.TypeGiven || command.FillGiven || command.SizeGiven || command.TasksGiven))
        throw TUsageError{"--check takes either --variant or the choices, not both"};
    if (check && command.OutputPath)
        throw TUsageError{"--check takes no -o: the results go to standard output, a folder's table beside its programs"};
}

}  // namespace

// One pass over the arguments fills the command, and the rules that join several options are
// checked after it, so the order on the command line does not matter. A repeated option with a
// value keeps the last one. Missing array options are no fault here: the caller finds them through
// ValidateOptions and names them with MissingOptions. Help and Version are flags that do not end
// the pass, so a fault elsewhere in the arguments still throws.
TCommand ParseCommand(const std::vector<std::string>& args)
{
    TCommand command;
    TGenerationOptions& options = command.Options;
    bool sizeGiven = false;
    bool seedGiven = false;
    std::vector<std::string> modes;
    // Notes the option's name once for CheckTeaching, while Mode simply takes the latest choice.
    const auto mode = [&](TMode chosen, const std::string& option) {
        command.Mode = chosen;
        if (std::find(modes.begin(), modes.end(), option) == modes.end())
            modes.push_back(option);
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> attached;
        // Long options alone are split, at the first "=": "--size=a=b" gives the value "a=b", and
        // "-o=x" stays whole and ends as an unknown option. "--size=" attaches an empty value,
        // which differs from attaching none.
        if (name.rfind("--", 0) == 0) {
            const std::size_t equals = name.find('=');
            if (equals != std::string::npos) {
                attached = name.substr(equals + 1);
                name.resize(equals);
            }
        }
        // Without an attached value this moves the loop's own index on to the next argument, so a
        // branch must call it exactly once. The next argument is taken whatever it looks like:
        // "--size --type" makes "--type" the size text.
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
        // Looked up before the chain because its last two option branches both need the result.
        // The fixed options are compared first and would win over a task of the same name.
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
        } else if (name == "--statement") {
            noValue();
            mode(TMode::Statement, name);
        } else if (name == "--variants") {
            command.VariantCount = NumberValue(name, value(), 1, 99);
            mode(TMode::Variants, name);
        } else if (name == "--seed") {
            command.Seed = NumberValue(name, value(), 0, UINT64_MAX);
            seedGiven = true;
        } else if (name == "--tasks") {
            command.Tasks = NumberValue(name, value(), 1, 14);
        } else if (name == "--from") {
            command.From = TaskNames(value());
        } else if (name == "--check") {
            command.CheckPath = value();
            if (command.CheckPath.empty())
                throw TUsageError{"option --check needs a program or a folder"};
            mode(TMode::Check, name);
        } else if (name == "--variant") {
            command.VariantPath = value();
            if (command.VariantPath->empty())
                throw TUsageError{"option --variant needs a folder"};
        } else if (name == "--size") {
            // The value is stored before it is checked; a refused one throws, so the command
            // holding it is not returned.
            options.SizeText = value();
            CheckText(name, options.SizeText);
            sizeGiven = true;
            command.SizeGiven = true;
        } else if (name == "--size-in-program") {
            noValue();
            options.SizeInProgram = true;
            command.SizeGiven = true;
        } else if (name == "--type" || name == "--fill") {
            const std::string choice = value();
            (name == "--type" ? command.TypeGiven : command.FillGiven) = true;
            // Each word is tested together with its option, so "--type manual" matches nothing and
            // ends in the message that lists the words for --type.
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
            // Text and Flag in the table are pointers to members of the options, so this one
            // branch serves every task that takes a text. The flag is set along with it, as for a
            // task without a text.
            options.*task->Text = value();
            CheckText(name, options.*task->Text);
            options.*task->Flag = true;
            command.TasksGiven = true;
        } else if (task) {
            noValue();
            options.*task->Flag = true;
            command.TasksGiven = true;
        } else {
            throw TUsageError{"unknown option \"" + Printable(name) + "\""};
        }
    }
    // The local sizeGiven stands for --size alone. The command's SizeGiven is set by both options
    // and could not show this clash.
    if (sizeGiven && options.SizeInProgram)
        throw TUsageError{"--size and --size-in-program exclude each other"};
    CheckTeaching(command, modes, seedGiven);
    return command;
}

}  // namespace kodrel::cli
