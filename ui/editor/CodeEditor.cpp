#include "CodeEditor.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QtMath>

#include "PascalHighlighter.h"

namespace {

using THighlighter = TPascalHighlighter;

// The generated programs' indentation step.
const QString kIndent = QStringLiteral("  ");

// Blanks on either side of the numbers, in the width of a digit.
constexpr qreal kGutterPadding = 0.75;

// How long the zoom stays still before a gutter wider than needed narrows.
constexpr int kZoomRestMs = 400;

// Qt's layout takes time that grows with the square of a word's length to
// wrap a word longer than the line at a row's end; in a text with a line
// longer than this (a file of one line, say), lines wrap anywhere instead.
constexpr int kLongLine = 20000;

// The words after which the next line is indented one step more.
constexpr const char16_t* kIndentingWords[] = {u"begin", u"repeat", u"then", u"do", u"else", u"of", u"var"};

// The words that, typed at the start of an indented line, take it a step back.
constexpr const char16_t* kClosingWords[] = {u"end", u"until"};

template <std::size_t N>
bool OneOf(QStringView word, const char16_t* const (&words)[N])
{
    for (const char16_t* candidate : words)
        if (word.compare(QStringView(candidate), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The blanks and tabs a line starts with.
int IndentationOf(QStringView text)
{
    int blanks = 0;
    while (blanks < text.size() && IsBlank(text[blanks]))
        ++blanks;
    return blanks;
}

bool Opens(THighlighter::TTokenKind kind)
{
    switch (kind) {
    case THighlighter::kBegin:
    case THighlighter::kCase:
    case THighlighter::kRecord:
    case THighlighter::kRepeat:
    case THighlighter::kOpenParen:
    case THighlighter::kOpenBracket:
        return true;
    default:
        return false;
    }
}

bool IsWord(THighlighter::TTokenKind kind)
{
    return kind <= THighlighter::kUntil;
}

// Words match words, and a bracket its own kind.
bool SameFamily(THighlighter::TTokenKind a, THighlighter::TTokenKind b)
{
    if (IsWord(a) || IsWord(b))
        return IsWord(a) && IsWord(b);
    const auto paren = [](THighlighter::TTokenKind kind) {
        return kind == THighlighter::kOpenParen || kind == THighlighter::kCloseParen;
    };
    return paren(a) == paren(b);
}

bool Closes(THighlighter::TTokenKind closing, THighlighter::TTokenKind opening)
{
    switch (closing) {
    case THighlighter::kEnd:
        return opening == THighlighter::kBegin || opening == THighlighter::kCase || opening == THighlighter::kRecord;
    case THighlighter::kUntil:
        return opening == THighlighter::kRepeat;
    case THighlighter::kCloseParen:
        return opening == THighlighter::kOpenParen;
    case THighlighter::kCloseBracket:
        return opening == THighlighter::kOpenBracket;
    default:
        return false;
    }
}

QTextCursor Range(const QTextBlock& block, const THighlighter::TToken& token)
{
    QTextCursor range(block);
    range.setPosition(block.position() + token.Start);
    range.setPosition(block.position() + token.Start + token.Length, QTextCursor::KeepAnchor);
    return range;
}

}  // namespace

// The view's layout, told of a change only where the text changed or was
// coloured. The document joins the range a highlighter recolours to the
// edited one and then adds the removed length to both, which reaches into
// the next line and repaints the whole view for every key; the range in the
// new text is from `from` over `added` characters, a removal's own line
// when nothing was added.
//
// While a new font is set, the whole text is laid out anew once, for the
// new width of the text beside the gutter; the relayout that the font itself
// asks for would be the same work again and is left out.
//
// It lays out a line itself, as Qt's plain layout does, without that
// layout's search for the widest line: whenever the line that was the
// widest is laid out narrower (after every zoom step out, and after every
// change of the text's width), that search reads every line of the text and
// gives each one a layout object of its own, for the width of a horizontal
// scroll bar this view does not have.
class TCodeDocumentLayout : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    void SetWholeChangesCovered(bool covered) { wholeChangesCovered_ = covered; }
    void RelayOutAll() { QPlainTextDocumentLayout::documentChanged(0, 0, document()->characterCount()); }

    QRectF blockBoundingRect(const QTextBlock& block) const override
    {
        if (block.isValid() && block.layout()->lineCount() == 0)
            const_cast<TCodeDocumentLayout*>(this)->LayOut(block);
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    }

protected:
    void documentChanged(int from, int, int added) override
    {
        if (wholeChangesCovered_ && from == 0 && added >= document()->characterCount())
            return;
        const QTextDocument* text = document();
        const QTextBlock block = text->findBlock(from);
        // A change inside one line, as Qt's layout takes it, with the line
        // laid out here.
        if (block.isValid() && block.length() > 0 && block == text->findBlock(qMax(0, from + qMax(added, 1) - 1)) &&
            text->blockCount() == blockCount_) {
            const qreal height = blockBoundingRect(block).height();
            LayOut(block);
            if (blockBoundingRect(block).height() == height)
                emit updateBlock(block);
            else
                emit update(QRectF(0., -text->documentMargin(), 1000000000., 1000000000.));
            return;
        }
        QPlainTextDocumentLayout::documentChanged(from, 0, qMax(added, 1));
        blockCount_ = text->blockCount();
    }

private:
    void LayOut(const QTextBlock& block)
    {
        const QTextDocument* text = document();
        const qreal margin = text->documentMargin();
        QTextLayout* layout = block.layout();
        const QTextOption option = text->defaultTextOption();
        layout->setTextOption(option);
        qreal extra = 0;
        if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
            extra = QFontMetrics(block.charFormat().font()).horizontalAdvance(QChar(0x21B5));
        // The width Qt's layout was given, as long as no line is wider.
        qreal width = frameBoundingRect(nullptr).width();
        if (width <= 0)
            width = qreal(INT_MAX);
        width -= 2 * margin + extra;
        qreal height = 0;
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            line.setPosition(QPointF(margin, height));
            height += line.height();
            if (line.leading() < 0)
                height += qCeil(line.leading());
        }
        layout->endLayout();
        const int lines = text->lineCount();
        const_cast<QTextBlock&>(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
        if (text->lineCount() != lines)
            emit documentSizeChanged(documentSize());
    }

    bool wholeChangesCovered_ = false;
    int blockCount_ = 1;
};

// The strip on the code view's left that shows the line numbers.
class TCodeGutter : public QWidget {
public:
    explicit TCodeGutter(TCodeEditor* editor) : QWidget(editor), editor_(editor)
    {
        setObjectName(QStringLiteral("LineNumbers"));
        // It paints every pixel of its own: the frame and the group box
        // behind it are not painted again for it.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override { editor_->PaintGutter(event); }

private:
    TCodeEditor* editor_;
};

TCodeEditor::~TCodeEditor() = default;

TCodeEditor::TCodeEditor(QWidget* parent) : QPlainTextEdit(parent), gutter_(new TCodeGutter(this))
{
    auto* document = new QTextDocument(this);
    layout_ = new TCodeDocumentLayout(document);
    document->setDocumentLayout(layout_);
    setDocument(document);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &TCodeEditor::UpdateGutterWidth);
    gutterNarrowing_.setSingleShot(true);
    gutterNarrowing_.setInterval(kZoomRestMs);
    connect(&gutterNarrowing_, &QTimer::timeout, this, &TCodeEditor::UpdateGutterWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &TCodeEditor::UpdateGutter);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TCodeEditor::CaretMoved);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TCodeEditor::MatchLater);
    connect(document, &QTextDocument::contentsChanged, this, &TCodeEditor::MatchLater);
    // Before the layout sees the change.
    connect(document, &QTextDocument::contentsChange, this,
            [this](int from, int, int added) { FitWrapToLines(from, added); });
    UpdateGutterWidth();
}

void TCodeEditor::SetHighlighter(TPascalHighlighter* highlighter)
{
    highlighter_ = highlighter;
    MatchLater();
}

int TCodeEditor::GutterWidthFor(int lines) const
{
    int digits = 2;
    for (; lines >= 100; lines /= 10)
        ++digits;
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('9'));
    return digits * digit + qCeil(2 * kGutterPadding * digit);
}

void TCodeEditor::PrepareForLines(int lines)
{
    const int width = GutterWidthFor(lines);
    if (width > gutterWidth_) {
        gutterNarrowing_.stop();
        SetGutterWidth(width);
    }
}

void TCodeEditor::UpdateGutterWidth()
{
    SetGutterWidth(GutterWidth());
}

// Every change of the gutter's width changes the width of the text and has
// the whole text laid out anew. While the user zooms out step by step, the
// gutter keeps its width and narrows once the zoom has come to rest.
void TCodeEditor::FitGutterToZoom()
{
    const int width = GutterWidth();
    if (width >= gutterWidth_) {
        gutterNarrowing_.stop();
        SetGutterWidth(width);
    } else {
        gutterNarrowing_.start();
    }
}

void TCodeEditor::SetGutterWidth(int width)
{
    if (width == gutterWidth_)
        return;
    gutterWidth_ = width;
    setViewportMargins(width, 0, 0, 0);
    PlaceGutter();
}

// Along the frame's inner left edge, the view's height.
void TCodeEditor::PlaceGutter()
{
    const QRect contents = contentsRect();
    gutter_->setGeometry(contents.left(), contents.top(), gutterWidth_, contents.height());
}

// The numbers beside a part of the view change when it scrolls or when the
// whole view is painted anew, as it is when lines or rows come or go; a
// change inside one line that keeps its rows (a key typed, the caret
// blinking) leaves them as they are.
void TCodeEditor::UpdateGutter(const QRect& rect, int dy)
{
    if (dy != 0) {
        gutter_->scroll(0, dy);
        caretLine_.translate(0, dy);
    } else if (rect.contains(viewport()->rect())) {
        gutter_->update(0, rect.y(), gutter_->width(), rect.height());
    }
}

void TCodeEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    PlaceGutter();
}

// A zoom step lays the text out once: the gutter takes its new width, and
// the text is laid out for the new font and the new width in one pass.
void TCodeEditor::changeEvent(QEvent* event)
{
    if (event->type() != QEvent::FontChange) {
        QPlainTextEdit::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            gutter_->update();
        return;
    }
    numbers_.clear();
    const int textWidth = viewport()->width();
    layout_->SetWholeChangesCovered(true);
    document()->setDefaultFont(font());
    FitGutterToZoom();
    // The view's resize has laid the text out anew, with the new font, only
    // when it was shown and its text follows its width.
    const bool laidOut = viewport()->width() != textWidth && isVisible() &&
                         !viewport()->testAttribute(Qt::WA_PendingResizeEvent) && lineWrapMode() == WidgetWidth;
    QPlainTextEdit::changeEvent(event);
    layout_->SetWholeChangesCovered(false);
    if (!laidOut)
        layout_->RelayOutAll();
    gutter_->update();
}

QList<TCodeEditor::TLineNumber> TCodeEditor::LineNumbers(int top, int bottom) const
{
    QList<TLineNumber> numbers;
    QTextBlock block = firstVisibleBlock();
    qreal y = blockBoundingGeometry(block).translated(contentOffset()).top();
    // A wrapped line is numbered once, on its first row.
    while (block.isValid() && y <= bottom) {
        const qreal next = y + blockBoundingRect(block).height();
        if (block.isVisible() && next >= top)
            numbers.push_back({block.blockNumber() + 1, qRound(y)});
        block = block.next();
        y = next;
    }
    return numbers;
}

void TCodeEditor::PaintGutter(QPaintEvent* event)
{
    QPainter painter(gutter_);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.setFont(font());
    const QColor number = palette().color(QPalette::Disabled, QPalette::Text);
    const QColor caretNumber = palette().color(QPalette::Text);
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('9'));
    const int right = gutter_->width() - qCeil(kGutterPadding * digit);
    const int caret = textCursor().blockNumber() + 1;
    // Laid out once per number and font, as painting a text anew costs more
    // than the lines beside it.
    if (numbers_.size() > 2000)
        numbers_.clear();
    for (const TLineNumber& line : LineNumbers(event->rect().top(), event->rect().bottom())) {
        auto shown = numbers_.find(line.Line);
        if (shown == numbers_.end()) {
            shown = numbers_.insert(line.Line, QStaticText(QString::number(line.Line)));
            shown->setTextFormat(Qt::PlainText);
            shown->prepare(QTransform(), font());
        }
        painter.setPen(line.Line == caret ? caretNumber : number);
        painter.drawStaticText(right - qCeil(shown->size().width()), line.Top, *shown);
    }
}

QRect TCodeEditor::CaretLineRect() const
{
    const QTextBlock block = textCursor().block();
    if (!block.isValid())
        return {};
    const QRectF line = blockBoundingGeometry(block).translated(contentOffset());
    return QRect(0, qFloor(line.top()), viewport()->width(), qCeil(line.height()) + 1);
}

// The caret line's background and its number follow the caret; only the
// lines it left and entered are painted again. Where the new line lies is
// asked once the edit that moved the caret is done and the caret has come to
// rest: a replacement moves it to the end of the text and back to the start,
// and laying out a line in between would be wasted.
void TCodeEditor::CaretMoved()
{
    const int block = textCursor().blockNumber();
    if (block == caretBlock_ || caretLinePending_)
        return;
    caretLinePending_ = true;
    QMetaObject::invokeMethod(this, &TCodeEditor::RepaintCaretLine, Qt::QueuedConnection);
}

void TCodeEditor::RepaintCaretLine()
{
    caretLinePending_ = false;
    caretBlock_ = textCursor().blockNumber();
    const QRect line = CaretLineRect();
    if (line == caretLine_)
        return;
    for (const QRect& rect : {caretLine_, line}) {
        viewport()->update(rect);
        gutter_->update(0, rect.y(), gutter_->width(), rect.height());
    }
    caretLine_ = line;
}

void TCodeEditor::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(viewport());
        const QRect line = CaretLineRect().intersected(event->rect());
        if (!line.isEmpty())
            painter.fillRect(line, palette().color(QPalette::AlternateBase));
        if (!match_.Caret.isNull()) {
            // Shades that read on a light and on a dark base alike.
            const bool dark = palette().color(QPalette::Base).lightness() < 128;
            const QColor pair = dark ? QColor(0x2f, 0x4f, 0x7f) : QColor(0xc4, 0xdc, 0xff);
            const QColor alone = dark ? QColor(0x8a, 0x2a, 0x2a) : QColor(0xff, 0xb8, 0xb8);
            for (const QTextCursor* range : {&match_.Caret, &match_.Partner})
                if (!range->isNull())
                    for (const QRect& rect : RangeRects(*range))
                        if (rect.intersects(event->rect()))
                            painter.fillRect(rect, match_.Partner.isNull() ? alone : pair);
        }
    }
    QPlainTextEdit::paintEvent(event);
}

// Where a range of the text is shown, a rectangle per row it takes; none
// when it lies outside the view.
QList<QRect> TCodeEditor::RangeRects(const QTextCursor& range) const
{
    QList<QRect> rects;
    const QTextBlock block = document()->findBlock(range.selectionStart());
    if (!block.isValid() || !block.isVisible())
        return rects;
    const QRectF where = blockBoundingGeometry(block).translated(contentOffset());
    if (where.bottom() < 0 || where.top() > viewport()->height())
        return rects;
    const QTextLayout* layout = block.layout();
    const int start = range.selectionStart() - block.position();
    const int end = range.selectionEnd() - block.position();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const int from = qMax(start, line.textStart());
        const int to = qMin(end, line.textStart() + line.textLength());
        if (from >= to)
            continue;
        const qreal left = line.cursorToX(from);
        const qreal right = line.cursorToX(to);
        rects.push_back(QRectF(qMin(left, right), line.y(), qAbs(right - left), line.height())
                            .translated(where.topLeft())
                            .toAlignedRect());
    }
    return rects;
}

// Worked out once the caret has come to rest and the edit is done.
void TCodeEditor::MatchLater()
{
    if (!highlighter_ || matchPending_)
        return;
    matchPending_ = true;
    QMetaObject::invokeMethod(this, &TCodeEditor::UpdateMatch, Qt::QueuedConnection);
}

void TCodeEditor::UpdateMatch()
{
    matchPending_ = false;
    const TMatch match = textCursor().hasSelection() ? TMatch() : FindMatch(textCursor());
    if (match.Caret == match_.Caret && match.Partner == match_.Partner)
        return;
    RepaintMatch(match_);
    match_ = match;
    RepaintMatch(match_);
}

void TCodeEditor::RepaintMatch(const TMatch& match)
{
    for (const QTextCursor* range : {&match.Caret, &match.Partner})
        if (!range->isNull())
            for (const QRect& rect : RangeRects(*range))
                viewport()->update(rect);
}

// The token at the caret (the one it stands before or in, else the one it
// follows) and the partner that the scan finds, through the lines forward
// from an opening one, backward from a closing one. An opening word or
// bracket without a partner is being typed and shows nothing.
TCodeEditor::TMatch TCodeEditor::FindMatch(const QTextCursor& caret) const
{
    if (!highlighter_)
        return {};
    QTextBlock block = caret.block();
    const int column = caret.positionInBlock();
    THighlighter::TCode code;
    THighlighter::TState state =
        highlighter_->Scan(block.text(), highlighter_->StartState(block), nullptr, &code);
    int at = -1;
    for (int i = 0; i < code.Tokens.size(); ++i) {
        const THighlighter::TToken& token = code.Tokens[i];
        if (token.Start <= column && column < token.Start + token.Length) {
            at = i;
            break;
        }
        if (column == token.Start + token.Length)
            at = i;
    }
    if (at < 0)
        return {};
    const THighlighter::TToken origin = code.Tokens[at];
    TMatch match;
    match.Caret = Range(block, origin);
    QList<THighlighter::TTokenKind> open = {origin.Kind};
    if (Opens(origin.Kind)) {
        for (int i = at + 1;; ++i) {
            if (i == code.Tokens.size()) {
                block = block.next();
                if (!block.isValid())
                    return {};
                code = {};
                state = highlighter_->Scan(block.text(), state, nullptr, &code);
                i = -1;
                continue;
            }
            const THighlighter::TToken& token = code.Tokens[i];
            if (!SameFamily(origin.Kind, token.Kind))
                continue;
            if (Opens(token.Kind)) {
                open.push_back(token.Kind);
                continue;
            }
            const THighlighter::TTokenKind opened = open.takeLast();
            if (open.isEmpty()) {
                if (!Closes(token.Kind, opened))
                    return {};
                match.Partner = Range(block, token);
                return match;
            }
        }
    }
    for (int i = at - 1;; --i) {
        if (i < 0) {
            block = block.previous();
            if (!block.isValid())
                return match;  // unmatched
            code = {};
            highlighter_->Scan(block.text(), highlighter_->StartState(block), nullptr, &code);
            i = int(code.Tokens.size());
            continue;
        }
        const THighlighter::TToken& token = code.Tokens[i];
        if (!SameFamily(origin.Kind, token.Kind))
            continue;
        if (!Opens(token.Kind)) {
            open.push_back(token.Kind);
            continue;
        }
        const THighlighter::TTokenKind closed = open.takeLast();
        if (open.isEmpty()) {
            if (Closes(closed, token.Kind))
                match.Partner = Range(block, token);
            return match;
        }
    }
}

bool TCodeEditor::event(QEvent* event)
{
    // Ctrl+Tab is a shortcut nowhere else in the window: it is taken here,
    // before the window's shortcut map, to move the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            (key->modifiers() & Qt::ControlModifier)) {
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void TCodeEditor::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool tab = event->key() == Qt::Key_Tab;
    const bool backtab = event->key() == Qt::Key_Backtab || (tab && (modifiers & Qt::ShiftModifier));
    // Ctrl+Y redoes on every platform, beside the platform's own keys
    // (Ctrl+Shift+Z on X11, where Ctrl+Y is not one of them).
    if (event->key() == Qt::Key_Y && modifiers == Qt::ControlModifier && !isReadOnly()) {
        redo();
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && modifiers == Qt::NoModifier && !isReadOnly()) {
        InsertLineBreak();
        event->accept();
        return;
    }
    if (!tab && !backtab) {
        QPlainTextEdit::keyPressEvent(event);
        if (!isReadOnly() && !event->text().isEmpty() && event->text().back().isLetter())
            StepBackClosingWord();
        return;
    }
    if (modifiers & Qt::ControlModifier) {
        // The widget's own focus chain, not the editor's, which keeps Tab.
        QWidget::focusNextPrevChild(!backtab);
    } else if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) {
        event->ignore();
        return;
    } else if (backtab) {
        ShiftLines(false);
    } else if (textCursor().hasSelection()) {
        ShiftLines(true);
    } else {
        textCursor().insertText(kIndent);
        ensureCursorVisible();
    }
    event->accept();
}

// Whether the changed lines, or after a replacement of the whole text any
// line, are longer than kLongLine; the wrapping follows before they are
// laid out.
void TCodeEditor::FitWrapToLines(int from, int added)
{
    const QTextDocument* text = document();
    const bool whole = from == 0 && added >= text->characterCount() - 1;
    // Wrapping anywhere goes with the replacement that leaves no long line;
    // another change can only make a changed line long.
    if (wrapBeforeLongLine_.has_value() && !whole)
        return;
    bool longLine = false;
    const QTextBlock last = text->findBlock(from + added);
    for (QTextBlock block = text->findBlock(from); block.isValid() && !longLine; block = block.next()) {
        longLine = block.length() - 1 > kLongLine;  // its characters, without its end
        if (block == last)
            break;
    }
    if (longLine == wrapBeforeLongLine_.has_value())
        return;
    QTextOption option = text->defaultTextOption();
    if (longLine) {
        wrapBeforeLongLine_ = option.wrapMode();
        option.setWrapMode(QTextOption::WrapAnywhere);
    } else {
        option.setWrapMode(*wrapBeforeLongLine_);
        wrapBeforeLongLine_.reset();
    }
    // A replaced text is laid out whole after this anyway.
    layout_->SetWholeChangesCovered(whole);
    document()->setDefaultTextOption(option);
    layout_->SetWholeChangesCovered(false);
}

// A new line at the caret, indented as the caret's line, one step more when
// the code before the caret ends in a word that opens a block or a branch;
// one step of the undo stack.
void TCodeEditor::InsertLineBreak()
{
    QTextCursor caret = textCursor();
    const QTextBlock block = document()->findBlock(caret.selectionStart());
    const QString before = block.text().left(caret.selectionStart() - block.position());
    QString indentation = before.left(IndentationOf(before));
    if (highlighter_) {
        THighlighter::TCode code;
        highlighter_->Scan(before, highlighter_->StartState(block), nullptr, &code);
        if (code.LastWordStart >= 0 &&
            OneOf(QStringView(before).mid(code.LastWordStart, code.LastWordLength),
                  kIndentingWords))
            indentation += kIndent;
    }
    caret.beginEditBlock();
    caret.removeSelectedText();
    caret.insertBlock();
    caret.insertText(indentation);
    caret.endEditBlock();
    setTextCursor(caret);
    ensureCursorVisible();
}

// end or until just typed as the first word of an indented line, outside a
// comment, takes the line a step back, unless it already stands left of the
// line above it; one step of the undo stack of its own.
void TCodeEditor::StepBackClosingWord()
{
    const QTextCursor caret = textCursor();
    if (caret.hasSelection())
        return;
    const QTextBlock block = caret.block();
    const QString text = block.text();
    const int column = caret.positionInBlock();
    const int blanks = IndentationOf(text);
    if (blanks == 0 || column <= blanks)
        return;
    if (!OneOf(QStringView(text).mid(blanks, column - blanks), kClosingWords))
        return;
    if (column < text.size() && (text[column].isLetterOrNumber() || text[column] == QLatin1Char('_')))
        return;
    if (highlighter_ && highlighter_->StartState(block) != THighlighter::kNormal)
        return;
    for (QTextBlock above = block.previous(); above.isValid(); above = above.previous()) {
        const QString line = above.text();
        const int indentation = IndentationOf(line);
        if (indentation == line.size())
            continue;  // a blank line
        if (blanks < indentation)
            return;
        break;
    }
    const int step = text[0] == QLatin1Char('\t') ? 1 : qMin(blanks, int(kIndent.size()));
    QTextCursor edit(block);
    edit.beginEditBlock();
    edit.setPosition(block.position() + step, QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    edit.endEditBlock();
}

// Indents or unindents the lines that the selection touches, the caret's
// line without one, as one step of the undo stack; afterwards they are
// selected whole, so that the next Tab takes the same lines.
void TCodeEditor::ShiftLines(bool in)
{
    QTextCursor caret = textCursor();
    const int start = caret.selectionStart();
    int end = caret.selectionEnd();
    QTextBlock first = document()->findBlock(start);
    QTextBlock last = document()->findBlock(end);
    // A selection that ends at the start of a line does not take that line.
    if (caret.hasSelection() && last != first && end == last.position())
        last = last.previous();
    const bool hadSelection = caret.hasSelection();

    QTextCursor edit(document());
    edit.beginEditBlock();
    for (QTextBlock block = first;; block = block.next()) {
        if (in) {
            if (block.length() > 1) {  // an empty line stays empty
                edit.setPosition(block.position());
                edit.insertText(kIndent);
            }
        } else {
            const QString text = block.text();
            int blanks = 0;
            if (text.startsWith(QLatin1Char('\t')))
                blanks = 1;
            else
                while (blanks < kIndent.size() && blanks < text.size() && text[blanks] == QLatin1Char(' '))
                    ++blanks;
            if (blanks > 0) {
                edit.setPosition(block.position());
                edit.setPosition(block.position() + blanks, QTextCursor::KeepAnchor);
                edit.removeSelectedText();
            }
        }
        if (block == last)
            break;
    }
    edit.endEditBlock();

    if (hadSelection) {
        QTextCursor lines(document());
        lines.setPosition(first.position());
        lines.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        setTextCursor(lines);
    }
    ensureCursorVisible();
}
