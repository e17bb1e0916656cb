#include "Windows1251.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kodrel {

namespace {

// The characters of the bytes 0x80 to 0xFF; 0 marks the one byte without.
constexpr char16_t kHighHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// The byte of a character, or -1 when the code page has none.
int ByteOf(char32_t c)
{
    if (c < 0x80)
        return static_cast<int>(c);
    if (c >= 0x0410 && c <= 0x044F)
        return static_cast<int>(c - 0x0410 + 0xC0);
    for (int i = 0; i < 0x40; ++i)
        if (kHighHalf[i] != 0 && kHighHalf[i] == c)
            return 0x80 + i;
    return -1;
}

// Nothing encoded: the first character without a byte, and its line.
TEncodeResult Refused(char32_t character, std::size_t line)
{
    TEncodeResult result;
    result.Ok = false;
    result.BadCharacter = character;
    result.BadLine = line;
    return result;
}

}  // namespace

bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& c)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length;
    char32_t min;
    if (lead < 0x80) {
        c = lead;
        ++pos;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, min = 0x10000;
    } else {
        return false;
    }
    if (pos + length > text.size())
        return false;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (byte(pos + i) & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    pos += length;
    return true;
}

void AppendUtf8(std::string& text, char32_t c)
{
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

namespace {

// What the reading of a text gives for its next character.
enum class TRead { Character, End, Invalid };

// The bytes of the characters that read gives one by one, lines counted from
// 1 by LF; the first character without a byte, or bytes that are no
// character, refuse the whole text.
template <typename TReadNext>
TEncodeResult Encode(std::size_t size, TReadNext read)
{
    TEncodeResult result;
    result.Bytes.reserve(size);
    std::size_t line = 1;
    for (char32_t c = 0;;) {
        const TRead got = read(c);
        if (got == TRead::End)
            return result;
        if (got == TRead::Invalid) {
            TEncodeResult refused = Refused(0, line);
            refused.InvalidUtf8 = true;
            return refused;
        }
        const int b = ByteOf(c);  // none for a lone surrogate either
        if (b < 0)
            return Refused(c, line);
        if (c == '\n')
            ++line;
        result.Bytes += static_cast<char>(b);
    }
}

}  // namespace

TEncodeResult EncodeWindows1251(std::string_view utf8)
{
    // ASCII, as every generated program is, is the same bytes in both.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        TEncodeResult ascii;
        ascii.Bytes = std::string(utf8);
        return ascii;
    }
    std::size_t pos = 0;
    return Encode(utf8.size(), [&](char32_t& c) {
        if (pos == utf8.size())
            return TRead::End;
        return DecodeUtf8(utf8, pos, c) ? TRead::Character : TRead::Invalid;
    });
}

TEncodeResult EncodeWindows1251(std::u16string_view utf16)
{
    std::size_t pos = 0;
    return Encode(utf16.size(), [&](char32_t& c) {
        if (pos == utf16.size())
            return TRead::End;
        c = utf16[pos++];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        if (high && pos < utf16.size() && utf16[pos] >= 0xDC00 && utf16[pos] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[pos++] - 0xDC00);
        return TRead::Character;
    });
}

std::string DecodeWindows1251(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        const char32_t c = b < 0x80 ? b : kHighHalf[b - 0x80];
        AppendUtf8(text, c == 0 && b != 0 ? 0xFFFD : c);
    }
    return text;
}

bool operator==(const TTextFormat& a, const TTextFormat& b)
{
    return a.Encoding == b.Encoding && a.ByteOrderMark == b.ByteOrderMark && a.LineEnd == b.LineEnd;
}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The first line end of a text, CR LF when it has none.
TLineEnd FirstLineEnd(std::string_view bytes)
{
    const std::size_t end = bytes.find_first_of("\r\n");
    if (end == std::string_view::npos)
        return TLineEnd::CrLf;
    if (bytes[end] == '\n')
        return TLineEnd::Lf;
    return end + 1 < bytes.size() && bytes[end + 1] == '\n' ? TLineEnd::CrLf : TLineEnd::Cr;
}

// Whether eight bytes are all ASCII and none is a CR: they are then their
// own characters, whichever the encoding.
inline bool PlainAscii(std::uint64_t word)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    const std::uint64_t cr = word ^ (kOnes * '\r');  // a zero byte where a CR was
    return ((word | ((cr - kOnes) & ~cr)) & kHigh) == 0;
}

// Copies the bytes from bytes[in] on up to the next CR or byte that is not
// ASCII, or to the end, eight bytes at a step while it can, and moves in
// and o past them.
inline void CopyPlainAscii(const char* bytes, std::size_t size, std::size_t& in, char16_t* out, std::size_t& o)
{
    while (in + 8 <= size) {
        // A copy of its own, which the text written cannot overlap: the
        // compiler then widens the eight bytes at once.
        unsigned char step[8];
        std::memcpy(step, bytes + in, 8);
        std::uint64_t word;
        std::memcpy(&word, step, 8);
        if (!PlainAscii(word))
            break;
        for (int k = 0; k < 8; ++k)
            out[o + k] = step[k];
        in += 8;
        o += 8;
    }
    // In the step that holds it, byte by byte up to the next one.
    while (in < size) {
        const auto b = static_cast<unsigned char>(bytes[in]);
        if (b == '\r' || b >= 0x80)
            return;
        out[o++] = b;
        ++in;
    }
}

// A CR at bytes[in] as one LF, with the LF after it, if any; moves in past
// them.
inline void LineEndAtCr(const char* bytes, std::size_t size, std::size_t& in, char16_t* out, std::size_t& o)
{
    out[o++] = u'\n';
    in += in + 1 < size && bytes[in + 1] == '\n' ? 2 : 1;
}

// The bytes from `in` on as UTF-8; false at the first that is not.
bool DecodeUtf8Text(std::string_view text, std::size_t in, char16_t* out, std::size_t& o)
{
    const char* bytes = text.data();
    const std::size_t size = text.size();
    while (in < size) {
        CopyPlainAscii(bytes, size, in, out, o);
        // Line ends and letters of two bytes (Cyrillic) as long as they come.
        while (in < size) {
            const auto b = static_cast<unsigned char>(bytes[in]);
            if (b < 0x80) {
                if (b != '\r')
                    break;
                LineEndAtCr(bytes, size, in, out, o);
                continue;
            }
            const auto next = in + 1 < size ? static_cast<unsigned char>(bytes[in + 1]) : 0;
            if (b >= 0xC2 && b <= 0xDF && (next & 0xC0) == 0x80) {
                out[o++] = static_cast<char16_t>(((b & 0x1F) << 6) | (next & 0x3F));
                in += 2;
                continue;
            }
            char32_t c;
            if (!DecodeUtf8(text, in, c))
                return false;
            if (c < 0x10000) {
                out[o++] = static_cast<char16_t>(c);
            } else {
                out[o++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                out[o++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            }
        }
    }
    return true;
}

void DecodeWindows1251Text(std::string_view text, std::size_t in, char16_t* out, std::size_t& o)
{
    const char* bytes = text.data();
    const std::size_t size = text.size();
    while (in < size) {
        CopyPlainAscii(bytes, size, in, out, o);
        while (in < size) {
            const auto b = static_cast<unsigned char>(bytes[in]);
            if (b < 0x80) {
                if (b != '\r')
                    break;
                LineEndAtCr(bytes, size, in, out, o);
                continue;
            }
            const char16_t c = kHighHalf[b - 0x80];
            out[o++] = c == 0 ? char16_t(0xFFFD) : c;
            ++in;
        }
    }
}

}  // namespace

TDecodedText DecodeTextFile(std::string_view bytes, char16_t* out)
{
    TDecodedText decoded;
    decoded.Format.LineEnd = FirstLineEnd(bytes);
    const bool mark = bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark;
    // Up to the first byte that is not ASCII, both encodings read the same.
    std::size_t in = mark ? kByteOrderMark.size() : 0;
    std::size_t o = 0;
    for (;;) {
        CopyPlainAscii(bytes.data(), bytes.size(), in, out, o);
        if (in == bytes.size() || bytes[in] != '\r')
            break;
        LineEndAtCr(bytes.data(), bytes.size(), in, out, o);
    }
    const std::size_t ascii = in;
    const std::size_t asciiOut = o;
    if (DecodeUtf8Text(bytes, in, out, o)) {
        decoded.Format.Encoding = TTextEncoding::Utf8;
        decoded.Format.ByteOrderMark = mark;
    } else {
        // Not UTF-8: a mark's bytes are Windows-1251 characters too.
        in = mark ? 0 : ascii;
        o = mark ? 0 : asciiOut;
        DecodeWindows1251Text(bytes, in, out, o);
    }
    decoded.Length = o;
    return decoded;
}

TEncodeResult EncodeTextFile(std::u16string_view text, const TTextFormat& format)
{
    const bool utf8 = format.Encoding == TTextEncoding::Utf8;
    const std::string_view lineEnd = format.LineEnd == TLineEnd::CrLf ? "\r\n"
                                     : format.LineEnd == TLineEnd::Lf ? "\n"
                                                                      : "\r";
    TEncodeResult result;
    std::string& bytes = result.Bytes;
    bytes.reserve(text.size() + text.size() / 16 + kByteOrderMark.size());
    if (utf8 && format.ByteOrderMark)
        bytes += kByteOrderMark;
    std::size_t line = 1;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = text[i++];
        if (c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029) {
            if (c == u'\r' && i < text.size() && text[i] == u'\n')
                ++i;
            bytes += lineEnd;
            ++line;
            continue;
        }
        if (c < 0x80) {
            bytes += static_cast<char>(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
        const int b = utf8 ? 0 : ByteOf(c);  // none for a lone surrogate either
        if ((c >= 0xD800 && c <= 0xDFFF) || b < 0)
            return Refused(c, line);
        if (utf8)
            AppendUtf8(bytes, c);
        else
            bytes += static_cast<char>(b);
    }
    return result;
}

}  // namespace kodrel
