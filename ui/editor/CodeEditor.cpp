#include "CodeEditor.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QtMath>

namespace {

// The generated programs' indentation step.
const QString kIndent = QStringLiteral("  ");

// Blanks on either side of the numbers, in the width of a digit.
constexpr qreal kGutterPadding = 0.75;

// How long the zoom stays still before a gutter wider than needed narrows.
constexpr int kZoomRestMs = 400;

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
class TCodeDocumentLayout : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    void SetWholeChangesCovered(bool covered) { wholeChangesCovered_ = covered; }
    void RelayOutAll() { QPlainTextDocumentLayout::documentChanged(0, 0, document()->characterCount()); }

protected:
    void documentChanged(int from, int, int added) override
    {
        if (wholeChangesCovered_ && from == 0 && added >= document()->characterCount())
            return;
        QPlainTextDocumentLayout::documentChanged(from, 0, qMax(added, 1));
    }

private:
    bool wholeChangesCovered_ = false;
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
    UpdateGutterWidth();
}

int TCodeEditor::GutterWidth() const
{
    int digits = 2;
    for (int lines = blockCount(); lines >= 100; lines /= 10)
        ++digits;
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('9'));
    return digits * digit + qCeil(2 * kGutterPadding * digit);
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

void TCodeEditor::UpdateGutter(const QRect& rect, int dy)
{
    if (dy != 0) {
        gutter_->scroll(0, dy);
        caretLine_.translate(0, dy);
    } else {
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
    }
    QPlainTextEdit::paintEvent(event);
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
    if (!tab && !backtab) {
        QPlainTextEdit::keyPressEvent(event);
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
