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

// How a text file is written: its encoding, whether a UTF-8 file starts with
// a byte-order mark, and its line ends. As it stands, the format of a new or
// generated program: Windows-1251 with CR LF.
enum class TTextEncoding { Windows1251, Utf8 };
enum class TLineEnd { CrLf, Lf, Cr };
struct TTextFormat {
    TTextEncoding Encoding = TTextEncoding::Windows1251;
    bool ByteOrderMark = false;
    TLineEnd LineEnd = TLineEnd::CrLf;
};

bool operator==(const TTextFormat& a, const TTextFormat& b);
inline bool operator!=(const TTextFormat& a, const TTextFormat& b) { return !(a == b); }

// What DecodeTextFile wrote: the number of UTF-16 units, and the format the
// file was written in.
struct TDecodedText {
    std::size_t Length = 0;
    TTextFormat Format;
};

// The most UTF-16 units that DecodeTextFile writes for a file of `size`
// bytes: a character never takes more units than it had bytes.
constexpr std::size_t DecodedTextCapacity(std::size_t size) { return size; }

// A text file's bytes as UTF-16 text with LF line ends, written into `out`,
// which has room for DecodedTextCapacity(bytes.size()) units: UTF-8 when the
// bytes are valid UTF-8 (a leading byte-order mark dropped), otherwise
// Windows-1251; CR LF and a lone CR become LF. The format names the first
// line end the file has (CR LF when it has none). One pass over the bytes;
// Windows-1251 text is read again from its first byte that is not ASCII.
TDecodedText DecodeTextFile(std::string_view bytes, char16_t* out);

// Text as a file of the format holds it: every line break (CR LF, LF, CR,
// U+2028 or U+2029, as a document's raw text separates its lines) written as
// the format's line end, a byte-order mark first where the format has one.
// A character that the encoding cannot hold (in UTF-8 only a surrogate
// without its other half) refuses the whole text, with its line counted
// from 1.
TEncodeResult EncodeTextFile(std::u16string_view text, const TTextFormat& format);

// Reads the UTF-8 character at pos into c and moves pos past it; false, with
// pos unchanged, when the bytes there are not valid UTF-8.
bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& c);

// Appends one character to UTF-8 text.
void AppendUtf8(std::string& text, char32_t character);

}  // namespace kodrel
