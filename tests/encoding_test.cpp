// Windows-1251, the code page of saved files and of kodrel-gen's output.

#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "Windows1251.h"

namespace kodrel {
namespace {

TEST(Windows1251, EncodesAsciiAndCyrillicOneBytePerCharacter)
{
    const TEncodeResult result = EncodeWindows1251("aЯяЁё№\xC2\xA0\r\n");
    ASSERT_TRUE(result.Ok);
    EXPECT_EQ(result.Bytes, std::string("a\xDF\xFF\xA8\xB8\xB9\xA0\r\n"));
}

TEST(Windows1251, EveryByteButOneRoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        if (b != 0x98)
            all += static_cast<char>(b);
    const TEncodeResult back = EncodeWindows1251(DecodeWindows1251(all));
    ASSERT_TRUE(back.Ok);
    EXPECT_EQ(back.Bytes, all);
}

TEST(Windows1251, NamesTheFirstCharacterWithoutAByteAndItsLine)
{
    const TEncodeResult result = EncodeWindows1251("ok\r\nstill ok\r\nx \xE2\x98\xBA y \xF0\x9F\x98\x80");
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(result.InvalidUtf8);
    EXPECT_EQ(result.BadCharacter, U'\u263A');
    EXPECT_EQ(result.BadLine, 3u);
    EXPECT_TRUE(result.Bytes.empty());
}

TEST(Windows1251, RefusesInvalidUtf8)
{
    for (const std::string bad : {"\xFF", "\xC3", "\x80", "\xBF", "\xE0\x80\x80", "\xED\xA0\x80"}) {
        const TEncodeResult result = EncodeWindows1251("a" + bad);
        EXPECT_FALSE(result.Ok);
        EXPECT_TRUE(result.InvalidUtf8);
    }
}

// A file's bytes decoded, as UTF-8 for the comparison, with its format.
struct TDecoded {
    std::string Text;
    TTextFormat Format;
};

TDecoded Decode(const std::string& bytes)
{
    // One unit more than the capacity, marked, so that a write past it shows.
    std::u16string out(DecodedTextCapacity(bytes.size()) + 1, u'\xFFFF');
    const TDecodedText decoded = DecodeTextFile(bytes, out.data());
    EXPECT_LE(decoded.Length, DecodedTextCapacity(bytes.size()));
    EXPECT_EQ(out.back(), u'\xFFFF') << "written past the capacity";
    TDecoded result{{}, decoded.Format};
    for (std::size_t i = 0; i < decoded.Length; ++i) {
        char32_t c = out[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < decoded.Length)
            c = 0x10000 + ((c - 0xD800) << 10) + (out[++i] - 0xDC00);
        AppendUtf8(result.Text, c);
    }
    return result;
}

std::u16string Utf16(std::string_view utf8)
{
    std::u16string text;
    char32_t c;
    for (std::size_t pos = 0; pos < utf8.size();) {
        if (!DecodeUtf8(utf8, pos, c))
            ADD_FAILURE() << "not UTF-8";
        if (c >= 0x10000) {
            text += char16_t(0xD800 + ((c - 0x10000) >> 10));
            text += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            text += char16_t(c);
        }
    }
    return text;
}

constexpr TTextEncoding kUtf8 = TTextEncoding::Utf8;
constexpr TTextEncoding k1251 = TTextEncoding::Windows1251;

// Where the ranges meet: ASCII ends at U+007F (U+0080 and U+0081 are no
// characters of the code page), А to я run from 0xC0 to 0xFF, and Џ and
// ђ beside them come from the table of the upper half.
TEST(Windows1251, EachCharacterAtTheEdgesOfItsRange)
{
    struct TCase {
        const char* Utf8;
        int Byte;  // -1: none
    };
    const TCase cases[] = {
        {"\x7F", 0x7F},         {"\xC2\x80", -1},      {"\xC2\x81", -1},      {"\xD0\x90", 0xC0},
        {"\xD1\x8F", 0xFF},    {"\xD0\x8F", 0x8F},    {"\xD1\x92", 0x90},    {"\xD1\x90", -1},
        {"\xD0\x80", -1},      {"\xE2\x80\x9A", 0x82}, {"\xD1\x9F", 0x9F},   {"\xE2\x80\x93", 0x96},
    };
    for (const TCase& c : cases) {
        const TEncodeResult result = EncodeWindows1251(c.Utf8);
        EXPECT_EQ(result.Ok, c.Byte >= 0) << c.Utf8;
        if (c.Byte >= 0) {
            EXPECT_EQ(result.Bytes, std::string(1, char(c.Byte))) << c.Utf8;
        }
    }
}

// 0x98 is the one byte that Windows-1251 leaves without a character: it
// reads as U+FFFD, which has no byte to go back to; 0x00 is a character.
TEST(Windows1251, TheByteWithoutACharacterReadsAsTheReplacementCharacter)
{
    EXPECT_EQ(DecodeWindows1251("a\x98" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(DecodeWindows1251(std::string("\0", 1)), std::string("\0", 1));
    EXPECT_EQ(DecodeWindows1251("\x97\x99"), "\xE2\x80\x94\xE2\x84\xA2");  // the bytes beside it: — and ™
    EXPECT_EQ(Decode("x\x98").Text, "x\xEF\xBF\xBD");
    const TEncodeResult back = EncodeWindows1251("\xEF\xBF\xBD");
    EXPECT_FALSE(back.Ok);
    EXPECT_FALSE(back.InvalidUtf8);
    EXPECT_EQ(back.BadCharacter, U'\uFFFD');
}

// UTF-8 at the edges of each length, of the surrogates and of Unicode:
// what is read, and how far; nothing and no move for what is not UTF-8.
TEST(Utf8, IsReadToTheEdgesAndNoFurther)
{
    struct TCase {
        const char* Bytes;
        char32_t Character;  // 0: not UTF-8
    };
    const TCase cases[] = {
        {"\x7F", 0x7F},
        {"\xC2\x80", 0x80},
        {"\xC1\xBF", 0},  // 0x7F in two bytes
        {"\xDF\xBF", 0x7FF},
        {"\xE0\xA0\x80", 0x800},
        {"\xE0\x9F\xBF", 0},  // 0x7FF in three bytes
        {"\xED\x9F\xBF", 0xD7FF},
        {"\xED\xA0\x80", 0},  // the first surrogate
        {"\xED\xBF\xBF", 0},  // the last
        {"\xEE\x80\x80", 0xE000},
        {"\xEF\xBF\xBF", 0xFFFF},
        {"\xF0\x8F\xBF\xBF", 0},  // 0xFFFF in four bytes
        {"\xF0\x90\x80\x80", 0x10000},
        {"\xF1\x80\x80\x80", 0x40000},
        {"\xF3\xBF\xBF\xBF", 0xFFFFF},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF},
        {"\xF4\x90\x80\x80", 0},  // past U+10FFFF
        {"\xF7\xBF\xBF\xBF", 0},
        {"\xF8\x88\x80\x80\x80", 0},  // five bytes
        {"\x80", 0},
        {"\xC2", 0},
        {"\xE2\x82", 0},
        {"\xC2\x41", 0},
        {"\xE2\x28\xA1", 0},
        {"\xF0\x90\x80\xC0", 0},
    };
    for (const TCase& c : cases) {
        const std::string text = std::string("a") + c.Bytes + "z";
        std::size_t pos = 1;
        char32_t read = 0;
        const bool ok = DecodeUtf8(text, pos, read);
        EXPECT_EQ(ok, c.Character != 0) << c.Bytes;
        EXPECT_EQ(pos, c.Character ? text.size() - 1 : 1u) << c.Bytes;
        if (!c.Character)
            continue;
        EXPECT_EQ(read, c.Character) << c.Bytes;
        std::string back;
        AppendUtf8(back, c.Character);
        EXPECT_EQ(back, c.Bytes);
    }
}

// A file that looks like UTF-8 but holds a code point past U+10FFFF is not
// UTF-8: it is read as Windows-1251, byte by byte. U+10FFFF itself is.
TEST(TextFile, PastTheLastCodePointIsWindows1251)
{
    EXPECT_EQ(Decode("\xF4\x90\x80\x80").Text, "\xD1\x84\xD1\x92\xD0\x82\xD0\x82");
    EXPECT_EQ(Decode("\xF4\x8F\xBF\xBF").Text, "\xF4\x8F\xBF\xBF");
    const TEncodeResult refused = EncodeWindows1251("ok\n\xF4\x90\x80\x80");
    EXPECT_FALSE(refused.Ok);
    EXPECT_TRUE(refused.InvalidUtf8);
    EXPECT_EQ(refused.BadLine, 2u);
    const TEncodeResult unencodable = EncodeWindows1251("\xF4\x8F\xBF\xBF");
    EXPECT_FALSE(unencodable.InvalidUtf8);
    EXPECT_EQ(unencodable.BadCharacter, U'\U0010FFFF');
    // Of UTF-16, as the window holds its text: a pair is one character, and
    // a surrogate alone is told by its code.
    EXPECT_EQ(EncodeWindows1251(std::u16string(u"\U0001F600")).BadCharacter, U'\U0001F600');
    EXPECT_EQ(EncodeWindows1251(std::u16string(1, char16_t(0xD800)) + u"a").BadCharacter, char32_t(0xD800));
    EXPECT_EQ(EncodeWindows1251(std::u16string(1, char16_t(0xDC00))).BadCharacter, char32_t(0xDC00));
}

// A saved or a foreign program, read back: the encoding told by the bytes,
// and the format it was written in.
TEST(TextFile, DecodesByEncodingAndLineEnds)
{
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::string Text;
        TTextEncoding Encoding;
        bool Mark;
        TLineEnd LineEnd;
    };
    const TCase cases[] = {
        {"UTF-8", "x := '\xD0\x96';\r\n", "x := '\xD0\x96';\n", kUtf8, false, TLineEnd::CrLf},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" "begin\n", "begin\n", kUtf8, true, TLineEnd::Lf},
        {"a byte-order mark only at the start", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF", kUtf8, false, TLineEnd::CrLf},
        {"a byte-order mark alone", "\xEF\xBB\xBF", "", kUtf8, true, TLineEnd::CrLf},
        {"Windows-1251", "x := '\xC6\xE0';\r\n", "x := '\xD0\x96\xD0\xB0';\n", k1251, false, TLineEnd::CrLf},
        {"Windows-1251 after a long ASCII start", "begin writeln; x := '\xC6';\r\nend.",
         "begin writeln; x := '\xD0\x96';\nend.", k1251, false, TLineEnd::CrLf},
        {"Windows-1251 bytes that begin as UTF-8", "\xD0\x96\xC6", "\xD0\xA0\xE2\x80\x93\xD0\x96", k1251, false,
         TLineEnd::CrLf},
        {"invalid UTF-8 with a mark is Windows-1251", "\xEF\xBB\xBF\xC6",
         "\xD0\xBF\xC2\xBB\xD1\x97\xD0\x96", k1251, false, TLineEnd::CrLf},
        {"the byte without a character", "a\x98", "a\xEF\xBF\xBD", k1251, false, TLineEnd::CrLf},
        {"an overlong letter is not UTF-8", "\xC1\xBF", "\xD0\x91\xD1\x97", k1251, false, TLineEnd::CrLf},
        {"a surrogate's three bytes are not UTF-8", "\xED\xA0\x80", "\xD0\xBD\xC2\xA0\xD0\x82", k1251, false,
         TLineEnd::CrLf},
        {"a letter cut short at the end", "ab\xD0", "ab\xD0\xA0", k1251, false, TLineEnd::CrLf},
        {"four bytes, two units", "\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!", kUtf8, false, TLineEnd::CrLf},
        {"LF only", "a\nb\n", "a\nb\n", kUtf8, false, TLineEnd::Lf},
        {"CR only", "a\rb\r", "a\nb\n", kUtf8, false, TLineEnd::Cr},
        {"CR only, Windows-1251", "\xC6\r\xE0\r", "\xD0\x96\n\xD0\xB0\n", k1251, false, TLineEnd::Cr},
        {"CR LF split over an eight-byte step", "1234567\r\n9", "1234567\n9", kUtf8, false, TLineEnd::CrLf},
        {"mixed ends: the first one is the file's", "a\r\n\r\nb\rc\n", "a\n\nb\nc\n", kUtf8, false,
         TLineEnd::CrLf},
        {"LF first, then CR LF", "a\nb\r\n", "a\nb\n", kUtf8, false, TLineEnd::Lf},
        {"a CR at the very end", "abcdefghijklmnop\r", "abcdefghijklmnop\n", kUtf8, false, TLineEnd::Cr},
        {"no end on the last line", "end.", "end.", kUtf8, false, TLineEnd::CrLf},
        {"empty", "", "", kUtf8, false, TLineEnd::CrLf},
    };
    for (const TCase& c : cases) {
        const TDecoded decoded = Decode(c.Bytes);
        EXPECT_EQ(decoded.Text, c.Text) << c.Name;
        EXPECT_EQ(decoded.Format.Encoding, c.Encoding) << c.Name;
        EXPECT_EQ(decoded.Format.ByteOrderMark, c.Mark) << c.Name;
        EXPECT_EQ(decoded.Format.LineEnd, c.LineEnd) << c.Name;
    }
}

// The reading takes eight bytes at a step: a CR, a letter or a bad byte at
// any place of a step, and a text of any length, read as one at a time.
TEST(TextFile, ReadsEveryPlaceOfAStepAlike)
{
    for (std::size_t length = 0; length < 20; ++length)
        for (std::size_t at = 0; at < length; ++at) {
            const std::string plain(length, 'a');
            for (const auto& [put, utf8, text] :
                 {std::tuple<std::string, bool, std::string>{"\r\n", true, "\n"},
                  {"\r", true, "\n"},
                  {"\xD0\x96", true, "\xD0\x96"},
                  {"\xC6", false, "\xD0\x96"},
                  {"\x7F", true, "\x7F"}}) {
                const std::string bytes = plain.substr(0, at) + put + plain.substr(at);
                const TDecoded decoded = Decode(bytes);
                EXPECT_EQ(decoded.Text, plain.substr(0, at) + text + plain.substr(at)) << length << " " << at;
                EXPECT_EQ(decoded.Format.Encoding, utf8 ? kUtf8 : k1251) << length << " " << at;
            }
        }
}

// What a save writes in each format, and reading it back gives the same
// text and format.
TEST(TextFile, EncodesInTheFormatItWasRead)
{
    struct TCase {
        const char* Name;
        TTextFormat Format;
        std::string Bytes;
    };
    const std::string text = "a\n'\xD0\x96\xD0\xB0\xE2\x84\x96'\n";  // a, 'Жа№'
    const TCase cases[] = {
        {"Windows-1251, CR LF", {k1251, false, TLineEnd::CrLf}, "a\r\n'\xC6\xE0\xB9'\r\n"},
        {"Windows-1251, LF", {k1251, false, TLineEnd::Lf}, "a\n'\xC6\xE0\xB9'\n"},
        {"Windows-1251, CR", {k1251, false, TLineEnd::Cr}, "a\r'\xC6\xE0\xB9'\r"},
        {"UTF-8, CR LF", {kUtf8, false, TLineEnd::CrLf}, "a\r\n'\xD0\x96\xD0\xB0\xE2\x84\x96'\r\n"},
        {"UTF-8, LF", {kUtf8, false, TLineEnd::Lf}, "a\n'\xD0\x96\xD0\xB0\xE2\x84\x96'\n"},
        {"UTF-8 with a mark, LF", {kUtf8, true, TLineEnd::Lf}, "\xEF\xBB\xBF" "a\n'\xD0\x96\xD0\xB0\xE2\x84\x96'\n"},
    };
    for (const TCase& c : cases) {
        const TEncodeResult encoded = EncodeTextFile(Utf16(text), c.Format);
        ASSERT_TRUE(encoded.Ok) << c.Name;
        EXPECT_EQ(encoded.Bytes, c.Bytes) << c.Name;
        const TDecoded back = Decode(encoded.Bytes);
        EXPECT_EQ(back.Text, text) << c.Name;
        EXPECT_EQ(back.Format, c.Format) << c.Name;
    }
}

TEST(TextFile, EveryLineBreakOfADocumentIsTheFormatsLineEnd)
{
    const TTextFormat lf{kUtf8, false, TLineEnd::Lf};
    EXPECT_EQ(EncodeTextFile(u"a\u2029b\u2028c\r\nd\re\nf", lf).Bytes, "a\nb\nc\nd\ne\nf");
    const TTextFormat crlf{k1251, false, TLineEnd::CrLf};
    EXPECT_EQ(EncodeTextFile(u"\u2029\u2029", crlf).Bytes, "\r\n\r\n");
    EXPECT_EQ(EncodeTextFile(u"", TTextFormat{kUtf8, true, TLineEnd::Lf}).Bytes, "\xEF\xBB\xBF");
}

TEST(TextFile, RefusesWhatTheEncodingCannotHold)
{
    struct TCase {
        const char* Name;
        std::u16string Text;
        TTextEncoding Encoding;
        char32_t Bad;
        std::size_t Line;
    };
    const TCase cases[] = {
        {"a lone high surrogate in UTF-8", u"a\u2029b\xD800", kUtf8, 0xD800, 2},
        {"a lone low surrogate in UTF-8", u"\xDC00", kUtf8, 0xDC00, 1},
        {"a lone surrogate in Windows-1251", u"a\n\n\xD83D", k1251, 0xD83D, 3},
        {"a smile in Windows-1251", u"a\r\n\u263A", k1251, 0x263A, 2},
        {"a pair outside the code page", u"\xD83D\xDE00", k1251, 0x1F600, 1},
    };
    for (const TCase& c : cases) {
        const TEncodeResult encoded = EncodeTextFile(c.Text, {c.Encoding, false, TLineEnd::CrLf});
        EXPECT_FALSE(encoded.Ok) << c.Name;
        EXPECT_EQ(encoded.BadCharacter, c.Bad) << c.Name;
        EXPECT_EQ(encoded.BadLine, c.Line) << c.Name;
        EXPECT_TRUE(encoded.Bytes.empty()) << c.Name;
    }
    // A pair is one character, which UTF-8 holds.
    EXPECT_EQ(EncodeTextFile(u"\xD83D\xDE00", {kUtf8, false, TLineEnd::CrLf}).Bytes, "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace kodrel
