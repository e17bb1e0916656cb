// Windows-1251, the code page of saved files and of kodrel-gen's output.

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
    for (const std::string bad : {"\xFF", "\xC3", "\xE0\x80\x80", "\xED\xA0\x80"}) {
        const TEncodeResult result = EncodeWindows1251("a" + bad);
        EXPECT_FALSE(result.Ok);
        EXPECT_TRUE(result.InvalidUtf8);
    }
}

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
    EXPECT_EQ(DecodeTextFile("x\x98"), "x\xEF\xBF\xBD");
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
    EXPECT_EQ(DecodeTextFile("\xF4\x90\x80\x80"), "\xD1\x84\xD1\x92\xD0\x82\xD0\x82");
    EXPECT_EQ(DecodeTextFile("\xF4\x8F\xBF\xBF"), "\xF4\x8F\xBF\xBF");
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

// A saved or a foreign program, read back: the encoding told by the bytes.
TEST(TextFile, DecodesByEncodingAndLineEnds)
{
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::string Text;
    };
    const TCase cases[] = {
        {"UTF-8", "x := '\xD0\x96';\r\n", "x := '\xD0\x96';\n"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" "begin\n", "begin\n"},
        {"a byte-order mark only at the start", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
        {"Windows-1251", "x := '\xC6\xE0';\r\n", "x := '\xD0\x96\xD0\xB0';\n"},
        {"invalid UTF-8 with a mark is Windows-1251", "\xEF\xBB\xBF\xC6",
         "\xD0\xBF\xC2\xBB\xD1\x97\xD0\x96"},
        {"LF only", "a\nb\n", "a\nb\n"},
        {"CR only", "a\rb\r", "a\nb\n"},
        {"mixed ends, a blank line kept", "a\r\n\r\nb\rc\n", "a\n\nb\nc\n"},
        {"no end on the last line", "end.", "end."},
        {"empty", "", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DecodeTextFile(c.Bytes), c.Text) << c.Name;
}

}  // namespace
}  // namespace kodrel
