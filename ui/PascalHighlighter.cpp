/*
 * Splits lines of Pascal into coloured ranges and puts them on the layouts of the document's
 * blocks. A change in the document leads to Highlight, which runs Scan on one block after another
 * and hands the ranges to Apply. The state that Scan returns is kept as the block's user state and
 * is where the next block starts, so an edit that opens or closes a comment spreads downwards.
 */
#include "PascalHighlighter.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Pascal's reserved words, Turbo and Free Pascal's included, in lower case
// and in order.
constexpr const char* kReservedWords[] = {
    "and",       "array",     "asm",         "begin",     "case",     "const",     "constructor",
    "destructor", "div",      "do",          "downto",    "else",     "end",       "file",
    "for",       "function",  "goto",        "if",        "implementation", "in", "inherited",
    "inline",    "interface", "label",       "mod",       "nil",      "not",       "object",
    "of",        "or",        "packed",      "procedure", "program",  "record",    "repeat",
    "set",       "shl",       "shr",         "string",    "then",     "to",        "type",
    "unit",      "until",     "uses",        "var",       "while",    "with",      "xor",
};

// Lowers the ASCII letters into a local buffer and searches by halves, which works only while
// kReservedWords stays in strcmp order.
bool IsReservedWord(const QString& text, int start, int length)
{
    // The longest word, "implementation", has 14 letters. The limit also keeps the word and its
    // closing zero inside the 16 characters of the buffer.
    if (length > 14)
        return false;
    char word[16];
    for (int i = 0; i < length; ++i) {
        const char16_t c = text[start + i].unicode();
        if (c >= 0x80)
            return false;
        word[i] = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    word[length] = '\0';
    return std::binary_search(std::begin(kReservedWords), std::end(kReservedWords), word,
                              [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
}

bool IsIdentifierStart(QChar c)
{
    // Only ASCII letters count, so a Cyrillic letter outside strings and comments starts no word
    // and is passed over uncoloured.
    return c == QLatin1Char('_') || (c.unicode() < 0x80 && c.isLetter());
}

bool IsIdentifierPart(QChar c)
{
    return IsIdentifierStart(c) || (c.unicode() < 0x80 && c.isDigit());
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsHexDigit(QChar c)
{
    return IsDigit(c) || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
}

QTextCharFormat Colored(const QColor& color)
{
    QTextCharFormat format;
    format.setForeground(color);
    return format;
}

}  // namespace

TPascalHighlighter::TPascalHighlighter(QTextDocument* document) : QObject(document), document_(document)
{
    // With colored_ still false this only picks the colours; they have to be there before the
    // first change is signalled.
    SetPalette(QPalette());
    connect(document, &QTextDocument::contentsChange, this, &TPascalHighlighter::ContentsChanged);
}

void TPascalHighlighter::SetPalette(const QPalette& palette)
{
    const bool dark = palette.color(QPalette::Base).lightness() < 128;
    // The colours depend on light or dark alone, so another palette of the same kind changes
    // nothing.
    if (colored_ && dark == dark_)
        return;
    dark_ = dark;
    // Each pair reads on a white and on a black base alike.
    keyword_ = Colored(dark ? QColor(0x82, 0xaa, 0xff) : QColor(0x00, 0x00, 0xa0));
    comment_ = Colored(dark ? QColor(0x7f, 0xc8, 0x7f) : QColor(0x00, 0x73, 0x00));
    string_ = Colored(dark ? QColor(0xe6, 0x9b, 0xd2) : QColor(0x8b, 0x00, 0x8b));
    number_ = Colored(dark ? QColor(0xf0, 0xb4, 0x64) : QColor(0x9c, 0x4a, 0x00));
    // The line states stay right when the colours change, but the ranges hold the old colours, so
    // every line is scanned again. The invalid last block is never reached; the true argument
    // carries the pass to the end. Apply marks nothing in such a pass, so the whole document is
    // marked once after it.
    if (colored_ && !document_->isEmpty()) {
        Highlight(document_->firstBlock(), QTextBlock(), true);
        document_->markContentsDirty(0, document_->characterCount());
    }
    colored_ = true;
}

void TPascalHighlighter::ContentsChanged(int from, int, int added)
{
    // Removed text needs no care of its own: what is left of its lines is in the block at from. If
    // no block is found at the far end, the pass runs to the last line.
    Highlight(document_->findBlock(from), document_->findBlock(from + added), false);
}

// The lines from block to lastChanged are coloured again, and the lines after
// them as long as the state they start in changes; with all, every line to
// the end. A changed line is laid out by the document after this, so only
// lines beyond the change are marked for laying out again.
void TPascalHighlighter::Highlight(QTextBlock block, const QTextBlock& lastChanged, bool all)
{
    TState state = kNormal;
    // A block that was never scanned has the user state -1 and counts as kNormal, as does a first
    // line with nothing before it.
    if (block.previous().isValid() && block.previous().userState() > 0)
        state = TState(block.previous().userState());
    QList<QTextLayout::FormatRange> ranges;
    bool pastChange = false;
    for (; block.isValid(); block = block.next()) {
        ranges.clear();
        const TState end = Scan(block.text(), state, ranges);
        // Compared before setUserState overwrites the old state.
        const bool sameEnd = block.userState() == end;
        Apply(block, ranges, !pastChange || all);
        block.setUserState(end);
        state = end;
        if (block == lastChanged)
            pastChange = true;
        if (pastChange && sameEnd && !all)
            break;
    }
}

void TPascalHighlighter::Apply(const QTextBlock& block, const QList<QTextLayout::FormatRange>& ranges, bool changed)
{
    QTextLayout* layout = block.layout();
    // Equal ranges leave the layout alone, so a line scanned only for its state costs no new
    // layout.
    if (layout->formats() == ranges)
        return;
    layout->setFormats(ranges);
    if (!changed)
        document_->markContentsDirty(block.position(), block.length());
}

// Walks the line once, with i at the next unread character. A comment left open above is finished
// first; then each turn takes a whole token, so a brace inside a string or a word inside a comment
// is not seen as a token of its own.
TPascalHighlighter::TState TPascalHighlighter::Scan(const QString& text, TState state,
                                                    QList<QTextLayout::FormatRange>& ranges) const
{
    // Every coloured range costs the layout a run of its own. Blanks look
    // the same in any colour, so blanks between two ranges of one colour,
    // and a line's leading blanks, join the range next to them.
    const auto blanks = [&text](int from, int to) {
        for (int k = from; k < to; ++k)
            if (text[k] != QLatin1Char(' '))
                return false;
        return true;
    };
    // Calls must come from left to right. For "begin end" the range 0 to 5 is followed by a start
    // at 6 in the same format, so it grows to 9 characters instead of a second range being added.
    const auto setFormat = [&](int start, int length, const QTextCharFormat& format) {
        if (!ranges.isEmpty()) {
            QTextLayout::FormatRange& last = ranges.back();
            const int end = last.start + last.length;
            if (last.format == format && blanks(end, start)) {
                last.length = start + length - last.start;
                return;
            }
        } else if (blanks(0, start)) {
            length += start;
            start = 0;
        }
        ranges.push_back({start, length, format});
    };
    const int length = int(text.size());
    int i = 0;
    // A comment that the line before left open.
    if (state != kNormal) {
        // Only the closing mark of the kind that was opened counts, so "*)" does not end a brace
        // comment.
        const int end = state == kBraceComment ? int(text.indexOf(QLatin1Char('}')))
                                               : int(text.indexOf(QLatin1String("*)")));
        if (end < 0) {
            setFormat(0, length, comment_);
            return state;
        }
        i = end + (state == kBraceComment ? 1 : 2);
        setFormat(0, i, comment_);
        state = kNormal;
    }
    while (i < length) {
        const QChar c = text[i];
        const QChar next = i + 1 < length ? text[i + 1] : QChar();
        if (c == QLatin1Char('{') || (c == QLatin1Char('(') && next == QLatin1Char('*'))) {
            const bool brace = c == QLatin1Char('{');
            // The search starts behind the whole opening mark, so in "(*)" the star is not used
            // twice and the comment stays open.
            const int from = i + (brace ? 1 : 2);
            const int end = brace ? int(text.indexOf(QLatin1Char('}'), from))
                                  : int(text.indexOf(QLatin1String("*)"), from));
            if (end < 0) {
                setFormat(i, length - i, comment_);
                state = brace ? kBraceComment : kParenComment;
                break;
            }
            const int stop = end + (brace ? 1 : 2);
            setFormat(i, stop - i, comment_);
            i = stop;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            setFormat(i, length - i, comment_);
            break;
        } else if (c == QLatin1Char('\'')) {
            // A doubled quote stands for one and goes on; a string ends at
            // its line's end at the latest.
            int j = i + 1;
            // In 'it''s' the pair at 3 moves j to 5, and the quote at 6 closes the string with j
            // at 7. Without a closing quote j stops at the line's length.
            while (j < length) {
                if (text[j] == QLatin1Char('\'')) {
                    if (j + 1 < length && text[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            setFormat(i, j - i, string_);
            i = j;
        } else if (IsIdentifierStart(c)) {
            // The whole word is taken even when it is not reserved, so the digit in "x2" is not
            // coloured as a number, nor the "end" in "endless" as a keyword.
            int j = i + 1;
            while (j < length && IsIdentifierPart(text[j]))
                ++j;
            if (IsReservedWord(text, i, j - i))
                setFormat(i, j - i, keyword_);
            i = j;
        } else if (IsDigit(c) || (c == QLatin1Char('$') && IsHexDigit(next))) {
            int j = i + 1;
            if (c == QLatin1Char('$')) {
                while (j < length && IsHexDigit(text[j]))
                    ++j;
            } else {
                while (j < length && IsDigit(text[j]))
                    ++j;
                // A fraction, but not the ".." of a range.
                if (j + 1 < length && text[j] == QLatin1Char('.') && IsDigit(text[j + 1])) {
                    j += 2;
                    while (j < length && IsDigit(text[j]))
                        ++j;
                }
                // An exponent counts only if a digit follows, so k looks ahead and j moves once
                // one is found. "1e-5" is one number; in "2em" the number ends at 2 and "em" is
                // read as a word.
                if (j < length && text[j].toLower() == QLatin1Char('e')) {
                    int k = j + 1;
                    if (k < length && (text[k] == QLatin1Char('+') || text[k] == QLatin1Char('-')))
                        ++k;
                    if (k < length && IsDigit(text[k])) {
                        j = k;
                        while (j < length && IsDigit(text[j]))
                            ++j;
                    }
                }
            }
            setFormat(i, j - i, number_);
            i = j;
        } else {
            ++i;
        }
    }
    return state;
}
