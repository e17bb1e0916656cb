// Types into the console of a running program, as a learner does, once it
// shows a text:
//   console_keys PROCESS TEXT KEYS [SCREEN]
// waits (30 s at most) for PROCESS (a name, as kodrel-run.exe) and for its
// console to show TEXT, then types KEYS (a line end is Enter) and writes
// what the console shows into SCREEN, in UTF-8. The exit status is 0 once
// typed, 1 when the process or the text never came.

#include <cstdio>
#include <fstream>
#include <string>

#include "WindowsConsole.h"

using namespace kodrel::test;

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: console_keys PROCESS TEXT KEYS [SCREEN]\n");
        return 2;
    }
    const std::wstring text = argv[2];
    const ULONGLONG start = GetTickCount64();
    FreeConsole();
    bool attached = false;
    HANDLE screen = INVALID_HANDLE_VALUE;
    std::wstring shown;
    while (GetTickCount64() - start < 30000) {
        if (!attached) {
            const DWORD process = ProcessNamed(argv[1]);
            attached = process && AttachConsole(process);
            if (attached)
                screen = ConsoleScreen();
        }
        if (attached) {
            shown = ScreenText(screen);
            if (shown.find(text) != std::wstring::npos)
                break;
        }
        Sleep(50);
    }
    if (argc == 5) {
        std::ofstream out(argv[4], std::ios::binary);
        out << Utf8(shown);
    }
    if (shown.find(text) == std::wstring::npos) {
        std::fprintf(stderr, "console_keys: %s\n",
                     attached ? "the console never showed the text" : "no such process with a console");
        return 1;
    }
    HANDLE keyboard = ConsoleKeyboard();
    for (const wchar_t* key = argv[3]; *key; ++key)
        TypeKey(keyboard, *key);
    return 0;
}
