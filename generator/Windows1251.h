#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kodrel {

// The outcome of turning UTF-8 text into Windows-1251 bytes. When the text
// holds a character that the code page has no byte for, or is not valid
// UTF-8, Ok is false and nothing is encoded.
struct TEncodeResult {
    bool Ok = true;
    std::string Bytes;
    bool InvalidUtf8 = false;
    char32_t BadCharacter = 0;  // the first character without a byte
    std::size_t BadLine = 0;    // its line, counted from 1 by LF
};

TEncodeResult EncodeWindows1251(std::string_view utf8);

// The same for UTF-16 text, as the window holds it; a surrogate without its
// other half is a character without a byte, and BadCharacter is its code.
TEncodeResult EncodeWindows1251(std::u16string_view utf16);

// Windows-1251 bytes back to UTF-8; a byte without a character (0x98) becomes
// U+FFFD.
std::string DecodeWindows1251(std::string_view bytes);

// A text file's bytes as UTF-8 text with LF line ends: UTF-8 when the bytes
// are valid UTF-8 (a leading byte-order mark dropped), otherwise
// Windows-1251; CR LF and a lone CR become LF.
std::string DecodeTextFile(std::string_view bytes);

// Reads the UTF-8 character at pos into c and moves pos past it; false, with
// pos unchanged, when the bytes there are not valid UTF-8.
bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& c);

// Appends one character to UTF-8 text.
void AppendUtf8(std::string& text, char32_t character);

}  // namespace kodrel
