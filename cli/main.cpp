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

#include "Command.h"
#include "Generator.h"
#include "Windows1251.h"

namespace fs = std::filesystem;
using kodrel::cli::TCommand;
using kodrel::cli::TUsageError;

namespace {

constexpr int kExitIncomplete = 1;
constexpr int kExitUsage = 2;
constexpr int kExitWrite = 3;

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
        command = kodrel::cli::ParseCommand(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const TUsageError& error) {
        std::cerr << "kodrel-gen: " << error.Message << "; see kodrel-gen --help\n";
        return kExitUsage;
    }
    if (command.Help) {
        std::cout << kodrel::cli::UsageText();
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
