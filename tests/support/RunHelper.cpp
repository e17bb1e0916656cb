// A stand-in for the learner's program, for kodrel-run's tests. kodrel-run
// starts it with no arguments, so what it does is read from the file "mode"
// in its own folder: one line, a word and its values.
//
//   exit N                   prints "out", ends with exit code N
//   runtime-error N LINE [FILE]  prints Free Pascal's report of runtime error N at LINE of FILE
//                            (prog.pas), ends with N
//   error-text               writes "Ошибка в данных" in Windows-1251 to its error output, ends with 1
//   halt N                   prints "Runtime error" with another number, ends with N
//   signal S                 ends by signal S (POSIX)
//   exception CODE           ends with the exception code CODE, in hex (Windows)
//   code-pages               writes the console's input and output code pages to "pages" (Windows)
//   print N                  prints N y's and "END"
//   echo                     prints "Привет, мир!" (Windows-1251), reads a line, prints its length and it
//   size                     prints the terminal's size, and again at SIGWINCH, until a line is typed (POSIX)
//   error-output N           writes "HEAD", N x's and "TAIL" to its error output
//   descriptors              prints its descriptors above the three standard ones (POSIX)
//   signals                  prints the signals it ignores and those it has blocked (POSIX)
//   wait-file NAME           ends once a file NAME is in its folder
//   forever                  runs until it is ended
//   stubborn                 ignores SIGTERM and SIGHUP (then writes 1 into "ignoring"),
//                            runs until it is killed (POSIX)
//   child-forever            starts a child that runs until it is ended, writes its number to "child", runs on
//   background               starts a child that keeps the error output open for 20 s and ignores
//                            SIGHUP, writes its number to "child", ends at once
//   reader-left              starts a child that reads a line of its input into "got" (POSIX), ends once
//                            a file "go" is in its folder
//   plant-link | plant-fifo  puts a link to "victim" (or a FIFO) under the name "report", ends
//
// Given "sleep" as its argument (by itself, for its child) it sleeps 20 s;
// given "forever", it runs until it is ended.

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

std::string folder;

std::string InFolder(const std::string& name)
{
    return folder + "/" + name;
}

bool Exists(const std::string& name)
{
    std::ifstream file(InFolder(name));
    return static_cast<bool>(file);
}

void WriteNumber(const std::string& name, long long number)
{
    const std::string temporary = InFolder(name + ".new");
    {
        std::ofstream out(temporary);
        out << number << "\n";
    }
    std::rename(temporary.c_str(), InFolder(name).c_str());
}

void Sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

[[noreturn]] void Forever()
{
    for (;;)
        Sleep(1000);
}

#ifndef _WIN32

volatile sig_atomic_t resized = 0;

void OnResize(int)
{
    resized = 1;
}

void PrintSize()
{
    winsize size {};
    ioctl(STDOUT_FILENO, TIOCGWINSZ, &size);
    std::printf("size %d %d\n", size.ws_row, size.ws_col);
    std::fflush(stdout);
}

#endif

}  // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    // The bytes as written, as on POSIX.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    if (argc > 1 && std::string(argv[1]) == "sleep") {
        Sleep(20000);
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "forever")
        Forever();
    const std::string self = argv[0];
    const std::size_t slash = self.find_last_of("/\\");
    folder = slash == std::string::npos ? "." : self.substr(0, slash);
#ifdef _WIN32
    WriteNumber("self", GetCurrentProcessId());
#else
    WriteNumber("self", getpid());
#endif
    std::string line;
    {
        std::ifstream modeFile(InFolder("mode"));
        std::getline(modeFile, line);
    }
    std::istringstream words(line);
    std::string mode;
    words >> mode;

    if (mode == "exit") {
        int code = 0;
        words >> code;
        std::printf("out\n");
        return code;
    }
    if (mode == "runtime-error") {
        int code = 0, at = 0;
        std::string file = "prog.pas";
        words >> code >> at >> file;
        std::fprintf(stderr,
                     "Runtime error %d at $0000000000401104\n"
                     "  $0000000000401104  main,  line %d of %s\n"
                     "  $0000000000422EFC\n",
                     code, at, file.c_str());
        return code;
    }
    if (mode == "error-text") {
        std::fputs("\xCE\xF8\xE8\xE1\xEA\xE0 \xE2 \xE4\xE0\xED\xED\xFB\xF5\n", stderr);  // "Ошибка в данных"
        return 1;
    }
    if (mode == "halt") {
        int code = 0;
        words >> code;
        std::fprintf(stderr, "Runtime error %d0\n", code);
        return code;
    }
    if (mode == "print") {
        std::size_t count = 0;
        words >> count;
        std::fputs(std::string(count, 'y').c_str(), stdout);
        std::fputs("END\n", stdout);
        return 0;
    }
    if (mode == "echo") {
        // "Привет, мир!" in Windows-1251.
        std::fputs("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!\n", stdout);
        std::fflush(stdout);
        std::string typed;
        std::getline(std::cin, typed);
        if (!typed.empty() && typed.back() == '\r')
            typed.pop_back();
        std::printf("%zu: %s\n", typed.size(), typed.c_str());
        return 0;
    }
    if (mode == "error-output") {
        std::size_t count = 0;
        words >> count;
        std::fputs("HEAD\n", stderr);
        std::fputs(std::string(count, 'x').c_str(), stderr);
        std::fputs("\nTAIL\n", stderr);
        return 0;
    }
    if (mode == "wait-file") {
        std::string name;
        words >> name;
        while (!Exists(name))
            Sleep(10);
        return 0;
    }
    if (mode == "forever")
        Forever();
#ifndef _WIN32
    if (mode == "stubborn") {
        std::signal(SIGTERM, SIG_IGN);
        std::signal(SIGHUP, SIG_IGN);
        WriteNumber("ignoring", 1);
        Forever();
    }
#endif
#ifdef _WIN32
    if (mode == "exception") {
        unsigned long code = 0;
        words >> std::hex >> code;
        TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    }
    if (mode == "code-pages") {
        std::ofstream(InFolder("pages"), std::ios::binary) << GetConsoleCP() << " " << GetConsoleOutputCP() << "\n";
        return 0;
    }
    if (mode == "background" || mode == "child-forever") {
        // Itself again, with the handles of this one (the error output).
        std::wstring command = L"\"" + std::wstring(self.begin(), self.end()) + L"\" " +
                               (mode == "background" ? L"sleep" : L"forever");
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
            return 99;
        WriteNumber("child", process.dwProcessId);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        if (mode == "child-forever")
            Forever();
        return 0;
    }
#else
    if (mode == "signal") {
        int number = 0;
        words >> number;
        std::signal(number, SIG_DFL);
        raise(number);
        return 98;
    }
    if (mode == "size") {
        std::signal(SIGWINCH, OnResize);
        PrintSize();
        // Until a line comes: each resize told.
        for (;;) {
            fd_set input;
            FD_ZERO(&input);
            FD_SET(STDIN_FILENO, &input);
            timeval tick{0, 10000};
            if (select(STDIN_FILENO + 1, &input, nullptr, nullptr, &tick) > 0)
                return 0;
            if (resized) {
                resized = 0;
                PrintSize();
            }
        }
    }
    if (mode == "descriptors") {
        std::string open;
        for (int descriptor = 3; descriptor < 1024; ++descriptor)
            if (fcntl(descriptor, F_GETFD) != -1)
                open += " " + std::to_string(descriptor);
        std::printf("descriptors:%s\n", open.c_str());
        return 0;
    }
    if (mode == "signals") {
        std::string ignored, blocked;
        sigset_t mask;
        sigprocmask(SIG_BLOCK, nullptr, &mask);
        for (int s = 1; s < NSIG; ++s) {
            struct sigaction action {};
            if (sigaction(s, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
                ignored += " " + std::to_string(s);
            if (sigismember(&mask, s) == 1)
                blocked += " " + std::to_string(s);
        }
        std::printf("ignored:%s\nblocked:%s\n", ignored.c_str(), blocked.c_str());
        return 0;
    }
    if (mode == "child-forever" || mode == "background") {
        // Ignored before the fork: the child may not run before this one
        // has ended, and the end of its terminal's session leader is a
        // SIGHUP to it.
        if (mode == "background")
            std::signal(SIGHUP, SIG_IGN);
        const pid_t child = fork();
        if (child == 0) {
            if (mode == "background") {
                Sleep(20000);
                _exit(0);
            }
            Forever();
        }
        WriteNumber("child", child);
        if (mode == "child-forever")
            Forever();
        return 0;
    }
    if (mode == "reader-left") {
        const pid_t child = fork();
        if (child == 0) {
            // Left on the program's terminal, reading it until it closes.
            std::signal(SIGHUP, SIG_IGN);
            std::string got;
            char byte;
            while (read(STDIN_FILENO, &byte, 1) == 1 && byte != '\n')
                got += byte;
            WriteNumber("child", getpid());
            std::ofstream(InFolder("got")) << got;
            _exit(0);
        }
        while (!Exists("go"))
            Sleep(10);
        return 0;
    }
    if (mode == "plant-link" || mode == "plant-fifo") {
        const std::string report = InFolder("report");
        unlink(report.c_str());
        const int made = mode == "plant-link" ? symlink("victim", report.c_str()) : mkfifo(report.c_str(), 0600);
        return made == 0 ? 0 : 97;
    }
#endif
    std::fprintf(stderr, "unknown mode: %s\n", line.c_str());
    return 96;
}
