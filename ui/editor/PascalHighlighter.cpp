#include "PascalHighlighter.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <limits>

#include <QPalette>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include "CodeEditor.h"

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

bool IsReservedWord(QStringView text, int start, int length)
{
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

namespace {

// A line's user state: the state it ends in for each state it may start in
// (two bits each, as its text gives them), the state it was last taken to
// start in, and whether its colours are set for that one (kPainted);
// kWaiting while its text has not been read since it changed,
// kWaitingPainted when its colours were set before it changed. A line
// whose text is known needs no reading when only the state it starts in
// changes, unless it is to be coloured.
constexpr int kStartShift = 6;
constexpr int kPainted = 1 << 8;
constexpr int kWaiting = -1;
constexpr int kWaitingPainted = 1 << 9;

int Packed(int ends, TPascalHighlighter::TState start, bool painted)
{
    return ends | int(start) << kStartShift | (painted ? kPainted : 0);
}

bool Known(int packed)
{
    return packed >= 0 && packed < kWaitingPainted;
}

bool Painted(int packed)
{
    return packed >= 0 && (packed & (kPainted | kWaitingPainted)) != 0;
}

TPascalHighlighter::TState StartOf(int packed)
{
    return TPascalHighlighter::TState((packed >> kStartShift) & 3);
}

TPascalHighlighter::TState EndFor(int packed, TPascalHighlighter::TState start)
{
    return TPascalHighlighter::TState((packed >> (2 * int(start))) & 3);
}

TPascalHighlighter::TState EndOf(int packed)
{
    return EndFor(packed, StartOf(packed));
}

int EndsOf(int packed)
{
    return packed & ((1 << kStartShift) - 1);
}

int Waiting(int packed)
{
    return Painted(packed) ? kWaitingPainted : kWaiting;
}

// The lines a view does not show wait until the application has been idle
// for a moment, so that a new text is shown as soon as its first screen is
// coloured; then they get their state in steps of at most kStepMs each.
constexpr int kIdleMs = 20;
constexpr qint64 kStepMs = 8;

}  // namespace

TPascalHighlighter::TPascalHighlighter(QTextDocument* document) : QObject(document), document_(document)
{
    continuation_.setSingleShot(true);
    continuation_.setInterval(kIdleMs);
    connect(&continuation_, &QTimer::timeout, this, &TPascalHighlighter::Continue);
    SetPalette(QPalette());
    // A document tells its changes only once it has a layout, which one not
    // shown in a view gets here.
    document->documentLayout();
    connect(document, &QTextDocument::contentsChange, this, &TPascalHighlighter::ContentsChanged);
}

void TPascalHighlighter::SetView(QPlainTextEdit* view)
{
    view_ = view;
    // The code editor matches words and indents from this scan.
    if (auto* editor = qobject_cast<TCodeEditor*>(view))
        editor->SetHighlighter(this);
    // Scrolled, by its scroll bar or by the view itself to show the caret.
    connect(view, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int dy) {
        if (dy != 0)
            ColourShown();
    });
    // More lines come into view with a larger view or a smaller font; they
    // are coloured before they are laid out.
    SetPalette(view->palette());
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    ColourShown();
}

bool TPascalHighlighter::eventFilter(QObject* watched, QEvent* event)
{
    // A dark or light palette picks the colours again.
    if (watched == view_ && event->type() == QEvent::PaletteChange)
        SetPalette(view_->palette());
    if ((watched == view_ && event->type() == QEvent::FontChange) ||
        (view_ && watched == view_->viewport() && event->type() == QEvent::Resize))
        ColourShown();
    return QObject::eventFilter(watched, event);
}

TPascalHighlighter::TShown TPascalHighlighter::Shown() const
{
    if (!view_)
        return {0, std::numeric_limits<int>::max()};
    // The first line shown, from the lines counted so far, without laying
    // any out.
    const QTextBlock top = document_->findBlockByLineNumber(view_->verticalScrollBar()->value());
    const int first = top.isValid() ? top.blockNumber() : 0;
    return {first, first + ShownLines()};
}

void TPascalHighlighter::SetPalette(const QPalette& palette)
{
    const bool dark = palette.color(QPalette::Base).lightness() < 128;
    if (colored_ && dark == dark_)
        return;
    dark_ = dark;
    // Each pair reads on a white and on a black base alike.
    keyword_ = Colored(dark ? QColor(0x82, 0xaa, 0xff) : QColor(0x00, 0x00, 0xa0));
    comment_ = Colored(dark ? QColor(0x7f, 0xc8, 0x7f) : QColor(0x00, 0x73, 0x00));
    string_ = Colored(dark ? QColor(0xe6, 0x9b, 0xd2) : QColor(0x8b, 0x00, 0x8b));
    number_ = Colored(dark ? QColor(0xf0, 0xb4, 0x64) : QColor(0x9c, 0x4a, 0x00));
    if (colored_ && !document_->isEmpty()) {
        for (QTextBlock block = document_->firstBlock(); block.isValid(); block = block.next())
            block.setUserState(Waiting(block.userState()));
        pendingFrom_ = 0;
        continuation_.start();
        ColourShown();
        if (!view_)
            Finish();
    }
    colored_ = true;
}

void TPascalHighlighter::Finish()
{
    while (Pending())
        Continue();
}

TPascalHighlighter::TState TPascalHighlighter::StartState(const QTextBlock& block)
{
    const QTextBlock previous = block.previous();
    if (!previous.isValid())
        return kNormal;
    // The lines up to it get their state, none its colours.
    const int number = previous.blockNumber();
    if (pendingFrom_ >= 0 && pendingFrom_ <= number)
        Colour(document_->findBlockByNumber(pendingFrom_), -1, -1, TShown{number + 1, number});
    return Known(previous.userState()) ? EndOf(previous.userState()) : kNormal;
}

int TPascalHighlighter::ShownLines() const
{
    // Every line takes one row at least.
    return view_->viewport()->height() / qMax(1, view_->fontMetrics().lineSpacing()) + 2;
}

// The changed lines and those after them that a view can show are coloured
// before the document lays them out. When lines before the change still wait
// for their colours, the colouring starts there, so that what is shown has
// the right colours at once.
void TPascalHighlighter::ContentsChanged(int from, int, int added)
{
    const QTextBlock first = document_->findBlock(from);
    if (!first.isValid())
        return;
    QTextBlock lastChanged = document_->findBlock(from + added);
    if (!lastChanged.isValid())
        lastChanged = document_->lastBlock();
    const int changedFrom = first.blockNumber();
    const int changedTo = lastChanged.blockNumber();
    if (pendingFrom_ > changedTo + 1)
        pendingFrom_ = changedTo + 1;  // lines shifted; the waiting ones lie after the change
    QTextBlock start = first;
    if (pendingFrom_ >= 0 && pendingFrom_ < changedFrom)
        start = document_->findBlockByNumber(pendingFrom_);
    // What the view shows, as far as it is known before the text is laid
    // out; a change outside it is about to be scrolled to.
    TShown shown = Shown();
    if (view_ && (changedFrom < shown.First || changedFrom > shown.Last))
        shown = {changedFrom, changedFrom + ShownLines()};
    const QScopedValueRollback<bool> inChange(inChange_, true);
    Colour(start, changedTo, -1, shown);
}

void TPascalHighlighter::Continue()
{
    if (pendingFrom_ < 0)
        return;
    const QTextBlock block = document_->findBlockByNumber(pendingFrom_);
    if (!block.isValid()) {
        pendingFrom_ = -1;
        return;
    }
    Colour(block, -1, kStepMs, Shown());
}

// The lines that come into view get their colours now: those whose state
// is known, and those that wait, with the lines before them.
void TPascalHighlighter::ColourShown()
{
    if (!view_)
        return;
    const TShown shown = Shown();
    const int from = pendingFrom_ >= 0 ? qMin(pendingFrom_, shown.First) : shown.First;
    Colour(document_->findBlockByNumber(from), -1, -1, shown);
}

void TPascalHighlighter::Colour(QTextBlock block, int forcedUntil, qint64 budgetMs, TShown shown)
{
    QElapsedTimer timer;
    if (budgetMs >= 0)
        timer.start();
    // A step goes on to the end of the text; a change or a scroll to the
    // last line shown.
    const int limit = budgetMs >= 0 ? std::numeric_limits<int>::max() : shown.Last;
    int number = block.blockNumber();
    TState state = kNormal;
    const QTextBlock previous = block.previous();
    if (previous.isValid() && Known(previous.userState()))
        state = EndOf(previous.userState());
    QList<QTextLayout::FormatRange> ranges;
    bool stopped = false;
    for (; block.isValid(); block = block.next(), ++number) {
        if (number > limit || (budgetMs >= 0 && (number & 63) == 0 && timer.elapsed() >= budgetMs)) {
            stopped = true;
            break;
        }
        const int stored = block.userState();
        const bool inView = number >= shown.First && number <= shown.Last;
        const bool known = number > forcedUntil && Known(stored);
        const bool follows = known && StartOf(stored) == state;
        if (follows && (Painted(stored) || !inView)) {
            // The line follows from the one before it, and so do the ones
            // after it, up to the first that waits or is shown uncoloured.
            if ((pendingFrom_ < 0 || pendingFrom_ > number) && number > shown.Last)
                break;
            state = EndOf(stored);
            continue;
        }
        // Only lines that are shown or were coloured before get their
        // colours; the others their state, which the next lines need and
        // which a line whose text is known gives without reading it.
        const bool paint = inView || Painted(stored);
        if (known && !paint) {
            block.setUserState(Packed(EndsOf(stored), state, false));
            state = EndFor(stored, state);
            continue;
        }
        const QString text = block.text();
        TState end;
        if (paint) {
            ranges.clear();
            end = Scan(text, state, &ranges, nullptr);
            Apply(block, ranges);
        } else {
            end = Scan(text, state, nullptr, nullptr);
        }
        int ends = known ? EndsOf(stored) : 0;
        if (!known)
            for (const TState start : {kNormal, kBraceComment, kParenComment})
                ends |= int(start == state ? end : Scan(text, start, nullptr, nullptr)) << (2 * int(start));
        block.setUserState(Packed(ends, state, paint));
        state = end;
    }
    if (stopped) {
        // The colouring goes on from here later, unless this line follows
        // from the one before it and nothing waits before the next lines
        // that wait.
        const int stored = block.userState();
        const bool settled = number > forcedUntil && Known(stored) && StartOf(stored) == state;
        if (!settled || (pendingFrom_ >= 0 && pendingFrom_ <= number))
            pendingFrom_ = number;
        // Changed lines not reached wait for their state.
        int rest = number;
        for (QTextBlock waiting = block; waiting.isValid() && rest <= forcedUntil; waiting = waiting.next(), ++rest)
            waiting.setUserState(Waiting(waiting.userState()));
    } else if (!block.isValid()) {
        pendingFrom_ = -1;  // coloured to the end
    }
    // A change or a scroll starts the idle wait again; a step is followed by
    // the next one at once.
    if (pendingFrom_ >= 0)
        continuation_.start(budgetMs >= 0 ? 0 : kIdleMs);
    // Outside a change the layout is told of the recoloured lines here.
    if (!inChange_ && recolouredFrom_ >= 0) {
        document_->markContentsDirty(recolouredFrom_, recolouredTo_ - recolouredFrom_);
        recolouredFrom_ = recolouredTo_ = -1;
    }
}

void TPascalHighlighter::Apply(const QTextBlock& block, const QList<QTextLayout::FormatRange>& ranges)
{
    QTextLayout* layout = block.layout();
    if (layout->formats() == ranges)
        return;
    layout->setFormats(ranges);
    if (!inChange_) {
        if (recolouredFrom_ < 0)
            recolouredFrom_ = block.position();
        recolouredTo_ = block.position() + block.length();
    }
}

namespace {

// Where the "*)" that closes a comment starts, from a place on; -1 for none.
// A search for one character is what the string class does fastest.
qsizetype FindParenCommentEnd(QStringView text, qsizetype from)
{
    for (qsizetype star = text.indexOf(u'*', from); star >= 0; star = text.indexOf(u'*', star + 1))
        if (star + 1 < text.size() && text[star + 1] == u')')
            return star;
    return -1;
}

// The state a line leaves, without its colours: only what opens or closes a
// comment or a string matters.
TPascalHighlighter::TState EndState(QStringView text, TPascalHighlighter::TState state)
{
    using TState = TPascalHighlighter::TState;
    const qsizetype length = text.size();
    qsizetype i = 0;
    while (i < length) {
        if (state == TState::kBraceComment) {
            const qsizetype end = text.indexOf(u'}', i);
            if (end < 0)
                return state;
            i = end + 1;
            state = TState::kNormal;
            continue;
        }
        if (state == TState::kParenComment) {
            const qsizetype end = FindParenCommentEnd(text, i);
            if (end < 0)
                return state;
            i = end + 2;
            state = TState::kNormal;
            continue;
        }
        const char16_t c = text[i].unicode();
        if (c == u'{') {
            state = TState::kBraceComment;
            ++i;
        } else if (c == u'(' && i + 1 < length && text[i + 1] == u'*') {
            state = TState::kParenComment;
            i += 2;
        } else if (c == u'/' && i + 1 < length && text[i + 1] == u'/') {
            return TState::kNormal;
        } else if (c == u'\'') {
            // A doubled quote is two strings side by side here.
            const qsizetype end = text.indexOf(u'\'', i + 1);
            if (end < 0)
                return TState::kNormal;
            i = end + 1;
        } else {
            ++i;
        }
    }
    return state;
}

// The kind of a reserved word that opens or closes a block; -1 for others.
int BlockWordKind(QStringView word)
{
    using T = TPascalHighlighter;
    static constexpr struct {
        const char16_t* Word;
        T::TTokenKind Kind;
    } kWords[] = {{u"begin", T::kBegin}, {u"case", T::kCase},   {u"record", T::kRecord},
                  {u"repeat", T::kRepeat}, {u"end", T::kEnd}, {u"until", T::kUntil}};
    for (const auto& entry : kWords)
        if (word.compare(QStringView(entry.Word), Qt::CaseInsensitive) == 0)
            return entry.Kind;
    return -1;
}

}  // namespace

TPascalHighlighter::TState TPascalHighlighter::Scan(QStringView text, TState state,
                                                    QList<QTextLayout::FormatRange>* ranges, TCode* code) const
{
    if (!ranges && !code)
        return EndState(text, state);
    // Every coloured range costs the layout a run of its own. Blanks look
    // the same in any colour, so blanks between two ranges of one colour,
    // and a line's leading blanks, join the range next to them.
    const auto blanks = [&text](int from, int to) {
        for (int k = from; k < to; ++k)
            if (text[k] != QLatin1Char(' '))
                return false;
        return true;
    };
    const auto setFormat = [&](int start, int length, const QTextCharFormat& format) {
        if (!ranges)
            return;
        if (!ranges->isEmpty()) {
            QTextLayout::FormatRange& last = ranges->back();
            const int end = last.start + last.length;
            if (last.format == format && blanks(end, start)) {
                last.length = start + length - last.start;
                return;
            }
        } else if (blanks(0, start)) {
            length += start;
            start = 0;
        }
        ranges->push_back({start, length, format});
    };
    // Code that is not a word ends the line's last word.
    const auto notAWord = [code] {
        if (code)
            code->LastWordStart = -1;
    };
    const auto token = [code](int start, int length, int kind) {
        if (code && kind >= 0)
            code->Tokens.push_back({start, length, TTokenKind(kind)});
    };
    const int length = int(text.size());
    int i = 0;
    // A comment that the line before left open.
    if (state != kNormal) {
        const int end = state == kBraceComment ? int(text.indexOf(QLatin1Char('}')))
                                               : int(FindParenCommentEnd(text, 0));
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
            const int from = i + (brace ? 1 : 2);
            const int end = brace ? int(text.indexOf(QLatin1Char('}'), from))
                                  : int(FindParenCommentEnd(text, from));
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
            notAWord();
            i = j;
        } else if (IsIdentifierStart(c)) {
            int j = i + 1;
            while (j < length && IsIdentifierPart(text[j]))
                ++j;
            if (IsReservedWord(text, i, j - i)) {
                setFormat(i, j - i, keyword_);
                token(i, j - i, BlockWordKind(text.mid(i, j - i)));
            }
            if (code) {
                code->LastWordStart = i;
                code->LastWordLength = j - i;
            }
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
            notAWord();
            i = j;
        } else {
            if (c == QLatin1Char('('))
                token(i, 1, kOpenParen);
            else if (c == QLatin1Char(')'))
                token(i, 1, kCloseParen);
            else if (c == QLatin1Char('['))
                token(i, 1, kOpenBracket);
            else if (c == QLatin1Char(']'))
                token(i, 1, kCloseBracket);
            if (!c.isSpace())
                notAWord();
            ++i;
        }
    }
    return state;
}
