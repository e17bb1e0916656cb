#include "ConsoleText.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kodrel::os {

std::string ConsoleBytesToUtf8(const std::string& bytes)
{
#ifdef _WIN32
    // The console's code page where this process has a console, which the
    // programs it starts share; else that of the new one they get.
    UINT codePage = GetConsoleOutputCP();
    if (codePage == 0)
        codePage = GetOEMCP();
    const int size = MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    if (size <= 0)
        return bytes;
    std::wstring wide(std::size_t(size), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), wide.data(), size);
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(std::size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
#else
    return bytes;
#endif
}

}  // namespace kodrel::os
