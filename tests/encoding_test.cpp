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
    for (const std::string bad : {"\xFF", "\xC3", "\x80", "\xBF", "\xE0\x80\x80", "\xED\xA0\x80"}) {
        const TEncodeResult result = EncodeWindows1251("a" + bad);
        EXPECT_FALSE(result.Ok);
        EXPECT_TRUE(result.InvalidUtf8);
    }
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
