// kodrel-gen: writes the Pascal program for the choices given as options, in
// exactly the bytes that saving the code view writes.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "Generator.h"
#include "Windows1251.h"

namespace fs = std::filesystem;
using kodrel::TGenerationOptions;

namespace {

constexpr int kExitIncomplete = 1;
constexpr int kExitUsage = 2;
constexpr int kExitWrite = 3;

constexpr const char* kUsage = R"(Usage: kodrel-gen [OPTION]...
Writes the Pascal program for the given choices to standard output, or to FILE,
as Windows-1251 text with CR LF after every line.

Array:
  --size TEXT               the array size, as it goes into the program
  --size-in-program         the program asks for the size when it runs
  --type integer|real       the element type
  --fill manual|random      elements typed in when the program runs, or random
Tasks:
  --max                     value and position of the maximum
  --min                     value and position of the minimum
  --sum                     sum of all elements
  --sum-above TEXT          sum of the elements greater than TEXT
  --sum-below TEXT          sum of the elements less than TEXT
  --product                 product of all elements
  --product-above TEXT      product of the elements greater than TEXT
  --product-below TEXT      product of the elements less than TEXT
  --mean                    arithmetic mean of all elements
  --search TEXT             positions of the elements equal to TEXT
Sorts:
  --bubble  --binary-insertion  --selection  --quick
Output:
  -o, --output FILE         write to FILE, replacing it only once all is written
  -h, --help                show this help and exit

A size (or --size-in-program), a type and a fill mode are required.
Exit status: 0 written, 1 incomplete choices, 2 usage error, 3 write error.
)";

struct TUsageError {
    std::string Message;
};

struct TFlagOption {
    std::string_view Name;
    bool TGenerationOptions::*Flag;
};

constexpr TFlagOption kFlagOptions[] = {
    {"--size-in-program", &TGenerationOptions::SizeInProgram},
    {"--max", &TGenerationOptions::FindMax},
    {"--min", &TGenerationOptions::FindMin},
    {"--sum", &TGenerationOptions::SumAll},
    {"--product", &TGenerationOptions::ProductAll},
    {"--mean", &TGenerationOptions::Mean},
    {"--bubble", &TGenerationOptions::SortBubble},
    {"--binary-insertion", &TGenerationOptions::SortBinaryInsertion},
    {"--selection", &TGenerationOptions::SortSelection},
    {"--quick", &TGenerationOptions::SortQuick},
};

// An option with a text sets its task flag (none for the size) and the text.
struct TTextOption {
    std::string_view Name;
    bool TGenerationOptions::*Flag;
    std::string TGenerationOptions::*Text;
};

constexpr TTextOption kTextOptions[] = {
    {"--size", nullptr, &TGenerationOptions::SizeText},
    {"--sum-above", &TGenerationOptions::SumAbove, &TGenerationOptions::SumAboveText},
    {"--sum-below", &TGenerationOptions::SumBelow, &TGenerationOptions::SumBelowText},
    {"--product-above", &TGenerationOptions::ProductAbove, &TGenerationOptions::ProductAboveText},
    {"--product-below", &TGenerationOptions::ProductBelow, &TGenerationOptions::ProductBelowText},
    {"--search", &TGenerationOptions::SearchValue, &TGenerationOptions::SearchText},
};

struct TCommand {
    TGenerationOptions Options;
    std::optional<std::string> OutputPath;
    bool Help = false;
};

std::string HexCode(char32_t c)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

// A text goes into one line of the program and then into Windows-1251 bytes.
void CheckText(std::string_view option, const std::string& text)
{
    if (text.find_first_of("\r\n") != std::string::npos)
        throw TUsageError{"the value of " + std::string(option) + " holds a line break"};
    const kodrel::TEncodeResult encoded = kodrel::EncodeWindows1251(text);
    if (encoded.InvalidUtf8)
        throw TUsageError{"the value of " + std::string(option) + " is not valid UTF-8"};
    if (!encoded.Ok) {
        std::string shown;
        kodrel::AppendUtf8(shown, encoded.BadCharacter);
        throw TUsageError{"the value of " + std::string(option) + " holds \"" + shown + "\" (" +
                          HexCode(encoded.BadCharacter) + "), which Windows-1251 cannot hold"};
    }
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
                throw TUsageError{"option " + name + " needs a value"};
            return args[++i];
        };
        const auto noValue = [&] {
            if (attached)
                throw TUsageError{"option " + name + " takes no value"};
        };

        if (name == "-h" || name == "--help") {
            noValue();
            command.Help = true;
            continue;
        }
        if (name == "-o" || name == "--output") {
            command.OutputPath = value();
            continue;
        }
        if (name == "--type" || name == "--fill") {
            const std::string choice = value();
            if (name == "--type" && choice == "integer")
                options.ElementType = kodrel::etInteger;
            else if (name == "--type" && choice == "real")
                options.ElementType = kodrel::etReal;
            else if (name == "--fill" && choice == "manual")
                options.FillMode = kodrel::fmManual;
            else if (name == "--fill" && choice == "random")
                options.FillMode = kodrel::fmRandom;
            else
                throw TUsageError{"invalid value \"" + choice + "\" for " + name + " (" +
                                  (name == "--type" ? "integer or real" : "manual or random") + ")"};
            continue;
        }
        bool known = false;
        for (const TFlagOption& flag : kFlagOptions) {
            if (name == flag.Name) {
                noValue();
                options.*flag.Flag = true;
                known = true;
            }
        }
        for (const TTextOption& text : kTextOptions) {
            if (name == text.Name) {
                options.*text.Text = value();
                CheckText(text.Name, options.*text.Text);
                if (text.Flag)
                    options.*text.Flag = true;
                else
                    sizeGiven = true;
                known = true;
            }
        }
        if (!known)
            throw TUsageError{"unknown option \"" + name + "\""};
    }
    if (sizeGiven && options.SizeInProgram)
        throw TUsageError{"--size and --size-in-program exclude each other"};
    return command;
}

struct TWriteError {
    std::string Message;
};

std::string CreateError(const fs::path& path, const std::string& cause)
{
    return "Cannot create file \"" + path.string() + "\". " + cause + ".";
}

// Writes the bytes to a new file beside the target, then puts it in the
// target's place in one step, so the target is either the old file or the
// whole new one.
void WriteFileAtomically(const std::string& target, const std::string& bytes)
{
    std::error_code ec;
    fs::path full = fs::absolute(fs::path(target), ec);
    if (ec)
        full = target;
    const fs::path folder = full.parent_path();

    std::mt19937_64 random(std::random_device{}());
    fs::path temporary;
    std::FILE* file = nullptr;
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        temporary = folder / ("." + full.filename().string() + "." + std::to_string(random() % 1000000) + ".tmp");
        file = std::fopen(temporary.string().c_str(), "wbx");
        if (!file && errno != EEXIST)
            throw TWriteError{CreateError(full, std::strerror(errno))};
    }
    if (!file)
        throw TWriteError{CreateError(full, std::strerror(EEXIST))};

    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
                         std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        fs::remove(temporary, ec);
        throw TWriteError{"Stream write error."};
    }
    fs::rename(temporary, full, ec);
    if (ec) {
        const std::string cause = ec.message();
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw TWriteError{CreateError(full, cause)};
    }
}

void WriteStandardOutput(const std::string& bytes)
{
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
        throw TWriteError{"Stream write error."};
}

// Stands in for the window's message box: the message goes to standard error.
class TConsoleOwner : public kodrel::IMessageOwner {
public:
    void ShowMessage(const std::string&, const std::string& text) override
    {
        std::cerr << text << '\n';
        refused = true;
    }
    bool refused = false;
};

}  // namespace

int main(int argc, char** argv)
{
#ifdef SIGXFSZ
    // A file size limit then fails the write, which is reported and cleaned up.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    TCommand command;
    try {
        command = ParseCommand(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const TUsageError& error) {
        std::cerr << "kodrel-gen: " << error.Message << "; see kodrel-gen --help\n";
        return kExitUsage;
    }
    if (command.Help) {
        std::cout << kUsage;
        return 0;
    }

    kodrel::TTextView view;
    TConsoleOwner owner;
    kodrel::GenerateProgramText(command.Options, view, owner);
    if (owner.refused)
        return kExitIncomplete;

    // Every text was checked while parsing, so the program encodes.
    const kodrel::TEncodeResult encoded = kodrel::EncodeWindows1251(view.Text());
    try {
        if (command.OutputPath)
            WriteFileAtomically(*command.OutputPath, encoded.Bytes);
        else
            WriteStandardOutput(encoded.Bytes);
    } catch (const TWriteError& error) {
        std::cerr << error.Message << '\n';
        return kExitWrite;
    }
    return 0;
}
