#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Running a program to its end with bounds, its input given and its output
// collected: the compiler on a learner's program, and the program on a
// test. A POSIX and a Windows branch; paths and texts are UTF-8 on Windows
// and bytes elsewhere.
namespace kodrel::os {

struct TRunLimits {
    double CpuSeconds = 0;          // processor time; 0 for none
    int WallMilliseconds = 10000;   // time on the clock, always bounded
    std::uint64_t MemoryBytes = 0;  // address space of each process; 0 for none
    std::uint64_t OutputBytes = 1 << 20;  // standard output and error together
    std::uint64_t FileBytes = 0;    // the largest file it may write; 0 for none
};

struct TRunRequest {
    std::vector<std::string> Command;  // the program's path, then its arguments; no shell
    std::string Folder;                // its working folder
    std::vector<std::string> Environment;  // NAME=VALUE, the whole of it; empty: this process's
    std::string Input;                 // its standard input
    // Written once the program has read all of Input, as the key press that
    // ends a program waiting in crt's readkey; the input then stays open, so
    // that a program which reads more than it was given waits, and is
    // stopped as waiting. Empty: the input is closed after Input.
    std::string KeyPress;
    // How long a program may go on after it has read the key press too
    // before it counts as waiting for more input.
    int WaitMilliseconds = 1000;
    TRunLimits Limits;
    // Bubblewrap's path: the program runs inside it, with only Folder
    // writable, the system's folders read-only, nothing else of the file
    // system, no network, in a session of its own. Empty: as the user.
    std::string Sandbox;
};

enum class TRunEnd {
    Exited,         // Code is its exit code
    Signalled,      // Code is the signal (POSIX) or the exception code (Windows)
    CpuLimit,       // stopped at its processor time
    WallLimit,      // stopped at its time on the clock
    OutputLimit,    // stopped when its output passed the bound
    WaitsForInput,  // read everything and the key press, and waited for more
    StartFailed,    // could not be started; Failure says why
};

struct TRunResult {
    TRunEnd End = TRunEnd::StartFailed;
    std::int64_t Code = 0;
    std::string Output;  // standard output
    std::string Errors;  // standard error
    std::string Failure;
};

// Runs the request's program in its folder, as a group of its own that is
// stopped whole, and waits for its end or a limit.
TRunResult RunLimited(const TRunRequest& request);

// A program named by a path (with a folder separator), or found by its name
// on PATH (with .exe on Windows); empty when there is none.
std::string LocateProgram(const std::string& name);

// An environment variable's value, UTF-8 on Windows; empty when unset.
std::string EnvironmentVariable(const std::string& name);

}  // namespace kodrel::os
