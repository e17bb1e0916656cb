/*
 * Converts text between the program's Windows-1251 bytes and the terminal's encoding, with UTF-8
 * as the step between where neither side can be copied as it is. The constructor settles a mode
 * from the codeset's name, and each conversion then switches on it: bytes pass unchanged, go
 * through the Windows-1251 table, or go through iconv as well. Typed input carries state from call
 * to call: a character cut at the end of one chunk waits in pending_, so chunks must reach the
 * same object in order.
 */
#include "TerminalText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <map>

#include "Windows1251.h"

#ifndef _WIN32
#include <iconv.h>
#endif

namespace kodrel::run {

namespace {

// The Windows-1251 byte of each character it has above ASCII.
const std::map<char32_t, char>& Windows1251Bytes()
{
    static const std::map<char32_t, char> bytes = [] {
        std::map<char32_t, char> table;
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            const std::string utf8 = DecodeWindows1251(std::string(1, static_cast<char>(byte)));
            std::size_t pos = 0;
            char32_t c = 0;
            // A byte that decodes to U+FFFD gets no entry, or a U+FFFD in the text would come out
            // as that byte instead of "?".
            if (DecodeUtf8(utf8, pos, c) && c != 0xFFFD)
                table.emplace(c, static_cast<char>(byte));
        }
        return table;
    }();
    return bytes;
}

// Whether `rest` is the start of a UTF-8 character that more bytes complete.
bool CutCharacter(std::string_view rest)
{
    const auto lead = static_cast<unsigned char>(rest[0]);
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                                              : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                                             : 0;
    // With enough bytes there and still no character, the sequence is malformed, and waiting would
    // not mend it.
    if (length == 0 || rest.size() >= length)
        return false;
    for (std::size_t i = 1; i < rest.size(); ++i)
        if ((static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80)
            return false;
    return true;
}

std::string Normalized(const std::string& codeset)
{
    std::string name;
    for (const char c : codeset)
        if (c != '-' && c != '_')
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

#ifndef _WIN32

// Converts `in` with `converter`; a byte sequence it cannot take becomes "?"
// and is skipped by `skip` bytes. With `keepCut`, an incomplete sequence at
// the end is left in `cut` instead.
std::string Convert(void* converter, std::string_view in, std::size_t (*skip)(std::string_view), bool keepCut,
                    std::string& cut)
{
    const auto handle = static_cast<iconv_t>(converter);
    std::string out;
    char buffer[1024];
    std::string source(in);
    char* from = source.data();
    std::size_t left = source.size();
    while (left > 0) {
        char* to = buffer;
        std::size_t room = sizeof buffer;
        // iconv moves all four values past what it converted even when it then stops with an
        // error, so the output is kept before the error is looked at.
        const std::size_t done = iconv(handle, &from, &left, &to, &room);
        out.append(buffer, static_cast<std::size_t>(to - buffer));
        if (done != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        if (errno == EINVAL && keepCut) {
            cut.assign(from, left);
            break;
        }
        // Not a character, or none the other side has.
        const std::size_t bytes = std::min(left, skip(std::string_view(from, left)));
        out += '?';
        from += bytes;
        left -= bytes;
    }
    // Back to the initial state, so that nothing of this text affects the next call.
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    return out;
}

std::size_t OneByte(std::string_view)
{
    return 1;
}

std::size_t OneUtf8Character(std::string_view text)
{
    std::size_t pos = 0;
    char32_t c = 0;
    // The whole character is skipped, so a three-byte "€" the terminal lacks gives one "?", not
    // three.
    return DecodeUtf8(text, pos, c) ? pos : 1;
}

#endif

}  // namespace

TTerminalText::TTerminalText(const std::string& codeset)
{
    const std::string name = Normalized(codeset);
    if (name == "CP1251" || name == "WINDOWS1251") {
        mode_ = TMode::Same;
    } else if (name == "UTF8" || name.empty() || name == "ANSIX3.41968" || name == "ASCII" || name == "USASCII") {
        mode_ = TMode::Utf8;
    } else {
        // Stays so unless both converters open; with only one, it is closed here, since the
        // destructor sees just the stored ones.
        mode_ = TMode::Utf8;
#ifndef _WIN32
        const iconv_t to = iconv_open(codeset.c_str(), "UTF-8");
        const iconv_t from = iconv_open("UTF-8", codeset.c_str());
        if (to != reinterpret_cast<iconv_t>(-1) && from != reinterpret_cast<iconv_t>(-1)) {
            mode_ = TMode::Other;
            toTerminal_ = to;
            fromTerminal_ = from;
        } else {
            if (to != reinterpret_cast<iconv_t>(-1))
                iconv_close(to);
            if (from != reinterpret_cast<iconv_t>(-1))
                iconv_close(from);
        }
#endif
    }
}

TTerminalText::~TTerminalText()
{
#ifndef _WIN32
    if (toTerminal_)
        iconv_close(static_cast<iconv_t>(toTerminal_));
    if (fromTerminal_)
        iconv_close(static_cast<iconv_t>(fromTerminal_));
#endif
}

std::string TTerminalText::Utf8ToProgram(std::string_view utf8, bool keepCut)
{
    const std::map<char32_t, char>& bytes = Windows1251Bytes();
    std::string out;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
            out += utf8[pos++];
            continue;
        }
        char32_t c = 0;
        // "Я" comes as D0 AF, decodes to U+042F and leaves as the single byte DF.
        if (DecodeUtf8(utf8, pos, c)) {
            const auto byte = bytes.find(c);
            out += byte == bytes.end() ? '?' : byte->second;
            continue;
        }
        if (keepCut && CutCharacter(utf8.substr(pos))) {
            // At most three bytes: D0 alone is kept here, and AF in the next chunk completes it.
            pending_ = std::string(utf8.substr(pos));
            break;
        }
        out += '?';
        ++pos;
    }
    return out;
}

std::string TTerminalText::ToTerminal(std::string_view program)
{
    switch (mode_) {
    case TMode::Same:
        return std::string(program);
    case TMode::Utf8:
        return DecodeWindows1251(program);
    case TMode::Other:
        return FromUtf8(DecodeWindows1251(program));
    }
    return {};
}

std::string TTerminalText::ToProgram(std::string_view terminal)
{
    std::string input = pending_ + std::string(terminal);
    // Emptied before converting, which may fill it again.
    pending_.clear();
    switch (mode_) {
    case TMode::Same:
        return input;
    case TMode::Utf8:
        return Utf8ToProgram(input, true);
    case TMode::Other:
#ifndef _WIN32
        // Here the cut bytes are kept in the terminal's encoding, as the next call puts them
        // before raw input; the second step therefore must not store UTF-8 there.
        return Utf8ToProgram(Convert(fromTerminal_, input, OneByte, true, pending_), false);
#else
        break;
#endif
    }
    return {};
}

std::string TTerminalText::FromUtf8(std::string_view text)
{
    switch (mode_) {
    case TMode::Same:
        // No cut is kept: pending_ belongs to typed input, and a message must not disturb it.
        return Utf8ToProgram(text, false);
    case TMode::Utf8:
        return std::string(text);
    case TMode::Other: {
#ifndef _WIN32
        std::string unused;
        return Convert(toTerminal_, text, OneUtf8Character, false, unused);
#else
        break;
#endif
    }
    }
    return {};
}

}  // namespace kodrel::run
