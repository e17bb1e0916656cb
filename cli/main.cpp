// kodrel-gen: writes the Pascal program for the choices given as options, in
// exactly the bytes that saving the code view writes.

#include <csignal>
#include <string>
#include <vector>

#include "Command.h"
#include "FileWrite.h"
#include "Generator.h"
#include "Teaching.h"
#include "Windows1251.h"

namespace {

constexpr int kExitIncomplete = 1;
constexpr int kExitUsage = 2;
constexpr int kExitWrite = 3;

// Stands in for the window's message box: the message goes to standard
// error, with the options that are missing after it.
class TConsoleOwner : public kodrel::IMessageOwner {
public:
    explicit TConsoleOwner(const kodrel::TGenerationOptions& options) : options_(options) {}

    void ShowMessage(const std::string&, const std::string& text) override
    {
        const std::string missing = kodrel::cli::MissingOptions(options_);
        kodrel::os::WriteMessage(missing.empty() ? text : text + " (" + missing + ")");
        refused = true;
    }
    bool refused = false;

private:
    const kodrel::TGenerationOptions& options_;
};

// A path in a message: escaped like a refused value. On Windows, where the
// backslash separates folders and no name holds a control character, it
// stays single.
std::string ShownPath(const std::string& path)
{
    std::string shown = kodrel::cli::Printable(path);
#ifdef _WIN32
    std::string single;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        single += shown[i];
        if (shown[i] == '\\' && i + 1 < shown.size() && shown[i + 1] == '\\')
            ++i;
    }
    shown = single;
#endif
    return shown;
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef SIGXFSZ
    // A file size limit then fails the write, which is reported and cleaned up.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    kodrel::os::RemoveTemporaryOnStoppingSignals();
    kodrel::cli::TCommand command;
    try {
        command = kodrel::cli::ParseCommand(kodrel::os::Arguments(argc, argv));
    } catch (const kodrel::cli::TUsageError& error) {
        kodrel::os::WriteMessage("kodrel-gen: " + error.Message + "; see kodrel-gen --help");
        return kExitUsage;
    }

    try {
        if (command.Help) {
            kodrel::os::WriteStandardOutput(kodrel::cli::UsageText());
            return 0;
        }
        if (command.Version) {
            kodrel::os::WriteStandardOutput("kodrel-gen " KODREL_VERSION "\n");
            return 0;
        }
        switch (command.Mode) {
        case kodrel::cli::TMode::Statement:
            return kodrel::cli::WriteStatement(command);
        case kodrel::cli::TMode::Variants:
            return kodrel::cli::WriteVariants(command);
        case kodrel::cli::TMode::Check:
            return kodrel::cli::CheckPrograms(command);
        case kodrel::cli::TMode::Program:
            break;
        }
        kodrel::TTextView view;
        TConsoleOwner owner(command.Options);
        kodrel::GenerateProgramText(command.Options, view, owner);
        if (owner.refused)
            return kExitIncomplete;
        // Every text was checked while parsing, so the program encodes.
        const kodrel::TEncodeResult encoded = kodrel::EncodeWindows1251(view.Text());
        if (command.OutputPath)
            kodrel::os::WriteFileAtomically(*command.OutputPath, encoded.Bytes);
        else
            kodrel::os::WriteStandardOutput(encoded.Bytes);
    } catch (const kodrel::os::TWriteError& error) {
        // The path as the user typed it may hold anything: it is escaped
        // like a refused value, so that it cannot drive the terminal.
        kodrel::os::TWriteError shown = error;
        shown.Path = ShownPath(error.Path);
        kodrel::os::WriteMessage(shown.Message());
        return kExitWrite;
    }
    return 0;
}
