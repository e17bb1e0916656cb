#include "CompilerMarks.h"

#include <QPlainTextEdit>
#include <QTextBlock>

namespace {

const QColor kErrorColour(0xE0, 0x1B, 0x1B);
const QColor kWarningColour(0xD0, 0x8A, 0x00);

// From the column (counted from 1, a tab as one) to the end of its word;
// one character where no word starts there; without a column, the line
// from its first character that is not a blank.
QTextCursor MarkedRange(const QTextBlock& block, int column)
{
    QTextCursor range(block);
    const int length = block.length() - 1;  // without the paragraph's end
    const QString text = block.text();
    if (column <= 0) {
        int start = 0;
        while (start < length && text[start].isSpace())
            ++start;
        range.setPosition(block.position() + (start < length ? start : 0));
        range.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        return range;
    }
    const auto inWord = [&text](int i) { return text[i].isLetterOrNumber() || text[i] == QLatin1Char('_'); };
    int start = qMin(column - 1, length);
    // Free Pascal names an identifier by the column after it: the word that
    // ends there.
    if (start > 0 && inWord(start - 1) && (start == length || !inWord(start)))
        while (start > 0 && inWord(start - 1))
            --start;
    range.setPosition(block.position() + start);
    int end = start;
    while (end < length && inWord(end))
        ++end;
    if (end == start && start < length)
        ++end;  // a sign, a blank
    if (end == start && start > 0)
        range.setPosition(block.position() + start - 1);  // past the line's end: its last character
    range.setPosition(block.position() + qMax(end, start), QTextCursor::KeepAnchor);
    return range;
}

}  // namespace

TCompilerMarks::TCompilerMarks(QObject* parent) : QObject(parent) {}

void TCompilerMarks::SetView(QPlainTextEdit* view)
{
    view_ = view;
    connect(view->document(), &QTextDocument::contentsChange, this, &TCompilerMarks::ContentsChanged);
}

void TCompilerMarks::Show(const QList<TCompilerMessage>& messages)
{
    marks_.clear();
    for (const TCompilerMessage& message : messages) {
        const QTextBlock block = view_->document()->findBlockByNumber(message.Line - 1);
        if (block.isValid())
            marks_.push_back({MarkedRange(block, message.Column), message.IsError()});
    }
    Apply();
}

void TCompilerMarks::MarkLine(int line)
{
    marks_.clear();
    const QTextBlock block = view_->document()->findBlockByNumber(line - 1);
    if (block.isValid())
        marks_.push_back({MarkedRange(block, 0), true});
    Apply();
}

void TCompilerMarks::Clear()
{
    if (marks_.isEmpty())
        return;
    marks_.clear();
    Apply();
}

// The marks of every line that the change touched go.
void TCompilerMarks::ContentsChanged(int position, int removed, int added)
{
    if (marks_.isEmpty())
        return;
    (void)removed;
    const QTextDocument* document = view_->document();
    const int first = document->findBlock(position).blockNumber();
    const QTextBlock lastBlock = document->findBlock(position + added);
    const int last = lastBlock.isValid() ? lastBlock.blockNumber() : document->blockCount() - 1;
    const auto before = marks_.size();
    marks_.removeIf([&](const TMark& mark) {
        const int block = mark.Range.block().blockNumber();
        return block >= first && block <= last;
    });
    if (marks_.size() != before)
        Apply();
}

void TCompilerMarks::Apply()
{
    QList<QTextEdit::ExtraSelection> selections;
    for (const TMark& mark : marks_) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = mark.Range;
        selection.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        selection.format.setUnderlineColor(mark.Error ? kErrorColour : kWarningColour);
        selections.push_back(selection);
    }
    view_->setExtraSelections(selections);
}
