#pragma once

// A Windows console as the tests see it: what it shows, and keys typed into
// it as a learner types them. For the tests under Wine.

#include <windows.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

namespace kodrel::test {

// The process of that name, 0 when none runs.
inline DWORD ProcessNamed(const wchar_t* name)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    DWORD found = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
        if (_wcsicmp(entry.szExeFile, name) == 0)
            found = entry.th32ProcessID;
    CloseHandle(snapshot);
    return found;
}

// The console's screen and keyboard of this process.
inline HANDLE ConsoleScreen()
{
    return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

inline HANDLE ConsoleKeyboard()
{
    return CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

// The console's lines up to the cursor, each without its trailing blanks and
// ended by '\n'.
inline std::wstring ScreenText(HANDLE screen)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(screen, &info))
        return std::wstring();
    std::wstring text;
    std::vector<wchar_t> line(static_cast<std::size_t>(info.dwSize.X));
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen, line.data(), static_cast<DWORD>(line.size()), COORD{0, y}, &read);
        std::wstring shown(line.data(), read);
        shown.erase(shown.find_last_not_of(L' ') + 1);
        text += shown + L'\n';
    }
    return text;
}

// One key, pressed and let go; '\n' is Enter.
inline void TypeKey(HANDLE keyboard, wchar_t key)
{
    const wchar_t c = key == L'\n' ? L'\r' : key;
    INPUT_RECORD events[2] = {};
    for (int i = 0; i < 2; ++i) {
        KEY_EVENT_RECORD& event = events[i].Event.KeyEvent;
        events[i].EventType = KEY_EVENT;
        event.bKeyDown = i == 0;
        event.wRepeatCount = 1;
        event.uChar.UnicodeChar = c;
        event.wVirtualKeyCode = c == L'\r' ? VK_RETURN : LOBYTE(VkKeyScanW(c));
        event.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(event.wVirtualKeyCode, MAPVK_VK_TO_VSC));
    }
    DWORD written = 0;
    WriteConsoleInputW(keyboard, events, 2, &written);
}

// UTF-16 as UTF-8, and back.
inline std::string Utf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

}  // namespace kodrel::test
