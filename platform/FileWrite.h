#pragma once

#include <atomic>
#include <string>
#include <vector>

// Files, standard output and error, and the command line: the program's
// contact with the operating system, with a POSIX and a Windows branch.

namespace kodrel::os {

// A write that failed: the file could not be made or put in place (Path is
// then its absolute path and Cause the system's description, without a
// final full stop), or the bytes could not be written and flushed (Path
// empty).
struct TWriteError {
    std::string Path;
    std::string Cause;
    // A FIFO that nobody reads, refused without waiting (Path is set).
    bool NoReader = false;
    // Given up on when asked to, the old file kept.
    bool Cancelled = false;
    bool IsCreateError() const { return !Path.empty(); }
    // "Cannot create file "PATH". CAUSE." or "Stream write error.".
    std::string Message() const;
};

// How a write may wait. A program that may block (kodrel-gen) waits as a
// shell's ">" does: for a FIFO's reader, and for a FIFO or a device to take
// the bytes. A window that must never be held writes from a thread of its
// own and asks not to wait for a reader: a FIFO that nobody reads is then
// refused at once (NoReader), and a write that would block waits in short
// steps, giving up (Cancelled) once Cancel is set; Cancel set before the new
// file is put in place keeps the old one.
struct TWriteControl {
    bool WaitForReader = true;
    const std::atomic<bool>* Cancel = nullptr;
};

// Puts the bytes into the file named by target, as saving the code view does:
// - a regular file, or a new one, is replaced in one step once the whole new
//   file is on the disk, so it is always either the old file or the whole new
//   one; a replaced file keeps its permission bits and, where the process
//   may, its owner and group; a file the user may not write is refused;
// - a symbolic link is written through: it stays a link, and the file it
//   points to gets the bytes;
// - any other existing file (a FIFO, a device) is opened and written into,
//   as a shell's ">" does (as the control says; a terminal does not become
//   the process's own), and a reader that goes away is a failed write, not
//   the end of the process (SIGPIPE).
// Every step is checked: the writes, the flush to the disk, the close and
// the rename. No temporary file is left behind by a failure, nor, once
// RemoveTemporaryOnStoppingSignals has been called, when the process is
// stopped by SIGTERM, SIGINT or SIGHUP (Ctrl+C on Windows). Paths are UTF-8
// on every system. Throws TWriteError.
void WriteFileAtomically(const std::string& target, const std::string& bytes, const TWriteControl& control = {});

// For a console program that the stopping signals end: a pending temporary
// file of WriteFileAtomically is removed before the process ends. Signals
// that whoever started the process ignores stay ignored. A program that
// handles these signals itself (the window) does not call it.
void RemoveTemporaryOnStoppingSignals();

// Writes the bytes to standard output unchanged; throws TWriteError.
void WriteStandardOutput(const std::string& bytes);

// Writes one line of a message (UTF-8) to standard error.
void WriteMessage(const std::string& line);

#ifdef _WIN32
// UTF-8 as Windows's wide characters, and back.
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);
// The system's description of an error code (GetLastError's), in UTF-8,
// without its final full stop.
std::string SystemErrorText(unsigned long error);
#endif

// The arguments after the program's name, as UTF-8 on every system.
std::vector<std::string> Arguments(int argc, char** argv);

}  // namespace kodrel::os
