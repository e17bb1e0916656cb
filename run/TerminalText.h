#pragma once

#include <string>
#include <string_view>

// The learner's program keeps one byte per letter: its text is Windows-1251,
// as Kodrel saves and compiles it, so that `length` and indexing count
// letters as the learner's textbook does. The terminal holds text in its own
// encoding (the locale's, UTF-8 nearly everywhere). This converts between
// the two, both ways, for kodrel-run to stand between them.
namespace kodrel::run {

class TTerminalText {
public:
    // For a terminal whose encoding is `codeset`, as nl_langinfo(CODESET)
    // names it ("UTF-8", "KOI8-R", "CP1251"). The C locale's ASCII is taken
    // as UTF-8, which the terminals of today hold; an encoding the system
    // cannot convert too.
    explicit TTerminalText(const std::string& codeset);
    ~TTerminalText();
    TTerminalText(const TTerminalText&) = delete;
    TTerminalText& operator=(const TTerminalText&) = delete;

    // What the program printed (Windows-1251), for the terminal. ASCII and so
    // the terminal's control sequences pass as they are.
    std::string ToTerminal(std::string_view program);

    // What the terminal sent (typed keys, its answers), for the program: a
    // character that Windows-1251 has no byte for, or bytes that are not a
    // character, become "?"; a character cut at the end waits for the rest.
    std::string ToProgram(std::string_view terminal);

    // kodrel-run's own UTF-8 text, for the terminal.
    std::string FromUtf8(std::string_view text);

private:
    enum class TMode { Same, Utf8, Other } mode_;
    std::string pending_;  // the start of a character the terminal has not sent whole
    void* toTerminal_ = nullptr;    // Other: iconv from UTF-8 to the terminal's encoding
    void* fromTerminal_ = nullptr;  // Other: iconv from the terminal's encoding to UTF-8
    std::string Utf8ToProgram(std::string_view utf8, bool keepCut);
};

}  // namespace kodrel::run
