#pragma once

#include <string>
#include <vector>

namespace kodrel::cli {

// A write that failed, with the message kodrel-gen prints for it: "Cannot
// create file "PATH". CAUSE." or "Stream write error.".
struct TWriteError {
    std::string Message;
};

// Puts the bytes into the file named by target, as saving the code view does:
// - a regular file, or a new one, is replaced in one step once the whole new
//   file is on the disk, so it is always either the old file or the whole new
//   one; a replaced file keeps its permission bits and, where the process
//   may, its owner and group; a file the user may not write is refused;
// - a symbolic link is written through: it stays a link, and the file it
//   points to gets the bytes;
// - any other existing file (a FIFO, a device) is opened and written into,
//   as a shell's ">" does.
// No temporary file is left behind, also when the process is stopped by
// SIGTERM, SIGINT or SIGHUP. Throws TWriteError.
void WriteFileAtomically(const std::string& target, const std::string& bytes);

// Writes the bytes to standard output unchanged; throws TWriteError.
void WriteStandardOutput(const std::string& bytes);

// Writes one line of a message (UTF-8) to standard error.
void WriteMessage(const std::string& line);

// The arguments after the program's name, as UTF-8 on every system.
std::vector<std::string> Arguments(int argc, char** argv);

}  // namespace kodrel::cli
