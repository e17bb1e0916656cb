// Runs a console program for Windows in a console of its own, types its
// input there key by key, and writes what the console shows when it ends:
//   console_run PROGRAM INPUT SCREEN
// The crt unit of a Pascal program reads keys and writes to the console
// itself, so neither pipes nor files stand in for one. INPUT is typed once the
// program has shown something (a line end as Enter), then one more key for a
// closing readkey. SCREEN gets the console's lines in UTF-8, without their
// trailing blanks. The exit status is the program's, 124 when it has not
// ended within 30 s (it is then stopped), 125 when the console fails.
// Under Wine it needs a display (Xvfb), for the console's window.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "WindowsConsole.h"

using namespace kodrel::test;

namespace {

// 80 columns, where crt on Linux breaks its lines when it writes into a pipe.
constexpr SHORT kWidth = 80;
constexpr SHORT kHeight = 3000;
constexpr DWORD kTimeLimit = 30000;

int Fail(const char* what)
{
    std::fprintf(stderr, "console_run: %s failed (%lu)\n", what, GetLastError());
    return 125;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: console_run PROGRAM INPUT SCREEN\n");
        return 2;
    }
    std::ifstream inputFile(argv[2], std::ios::binary);
    const std::string typed((std::istreambuf_iterator<char>(inputFile)), std::istreambuf_iterator<char>());

    FreeConsole();
    if (!AllocConsole())
        return Fail("AllocConsole");
    HANDLE screen = ConsoleScreen();
    HANDLE keyboard = ConsoleKeyboard();
    if (screen == INVALID_HANDLE_VALUE || keyboard == INVALID_HANDLE_VALUE)
        return Fail("opening the console");
    // A window as tall as the screen lets, which is where crt writes: what
    // scrolls out of it is lost.
    if (!SetConsoleScreenBufferSize(screen, COORD{kWidth, kHeight}))
        return Fail("SetConsoleScreenBufferSize");
    const COORD largest = GetLargestConsoleWindowSize(screen);
    const SMALL_RECT window{0, 0, static_cast<SHORT>(kWidth - 1), static_cast<SHORT>(largest.Y - 1)};
    SetConsoleWindowInfo(screen, TRUE, &window);

    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
    std::wstring folder = argv[1];
    folder.erase(folder.find_last_of(L"\\/") == std::wstring::npos ? 0 : folder.find_last_of(L"\\/"));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process))
        return Fail("CreateProcess");

    // Keys typed before the program has set up its console could be lost:
    // typed once it has shown something, or has ended.
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        CONSOLE_SCREEN_BUFFER_INFO info;
        GetConsoleScreenBufferInfo(screen, &info);
        if (info.dwCursorPosition.X != 0 || info.dwCursorPosition.Y != 0 ||
            WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0 || GetTickCount64() - start > kTimeLimit)
            break;
    }
    // A few keys ahead of the program at most: the console's input buffer
    // is not boundless.
    std::wstring keys;
    for (char c : typed)
        if (c != '\r')
            keys += static_cast<wchar_t>(static_cast<unsigned char>(c));
    keys += L' ';
    for (wchar_t key : keys) {
        DWORD pending = 0;
        while (GetNumberOfConsoleInputEvents(keyboard, &pending) && pending > 32 &&
               WaitForSingleObject(process.hProcess, 5) == WAIT_TIMEOUT && GetTickCount64() - start < kTimeLimit) {
        }
        TypeKey(keyboard, key);
    }

    const ULONGLONG spent = GetTickCount64() - start;
    DWORD status = 124;
    if (WaitForSingleObject(process.hProcess, spent < kTimeLimit ? DWORD(kTimeLimit - spent) : 0) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &status);
    else
        TerminateProcess(process.hProcess, 124);

    std::ofstream out(argv[3], std::ios::binary);
    out << Utf8(ScreenText(screen));
    return static_cast<int>(status);
}
