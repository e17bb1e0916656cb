#include "PlainTextCodeView.h"

#include <algorithm>
#include <utility>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "CodeEditor.h"
#include "UndoBound.h"

QString CodeViewText(const QPlainTextEdit* view)
{
    // The raw text keeps every character as typed (a non-breaking space stays
    // one); paragraph and line separators are the view's line breaks.
    QString text = view->document()->toRawText();
    QString result;
    result.reserve(text.size() + text.size() / 16);
    for (const QChar c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            result += QLatin1String("\r\n");
        else
            result += c;
    }
    return result;
}

void ReplaceCodeViewText(QPlainTextEdit* view, const QString& text)
{
    QTextDocument* document = view->document();
    if (text.isEmpty() && document->isEmpty())
        return;
    // The caret waits at the start, as after setting a text, and stays there
    // while the text is replaced: the new text goes in after the old one,
    // which then goes. A caret carried along to the end of the new text
    // would have the view lay out two screens of lines only to find where
    // it had been.
    view->setTextCursor(QTextCursor(document));
    if (auto* editor = qobject_cast<TCodeEditor*>(view))
        editor->PrepareForLines(int(std::count(text.begin(), text.end(), QLatin1Char('\n'))) + 1);
    TBoundedReplacement bounded(document);
    QTextCursor edit(document);
    edit.beginEditBlock();
    edit.movePosition(QTextCursor::End);
    const int oldEnd = edit.position();
    edit.insertText(text);
    edit.setPosition(0);
    edit.setPosition(oldEnd, QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    bounded.Mark();
    edit.endEditBlock();
    bounded.Keep();
    view->setTextCursor(QTextCursor(document));
}

TPlainTextCodeView::~TPlainTextCodeView()
{
    Flush();
}

void TPlainTextCodeView::Clear()
{
    pending_.clear();
    replace_ = true;
}

void TPlainTextCodeView::AppendLine(std::string_view line)
{
    pending_.append(line);
    pending_ += '\n';
}

void TPlainTextCodeView::ShowFirstLine()
{
    Flush();
    QTextCursor cursor(view_->document()->firstBlock());
    cursor.movePosition(QTextCursor::EndOfBlock);
    view_->setTextCursor(cursor);
    view_->ensureCursorVisible();
}

void TPlainTextCodeView::Flush()
{
    if (pending_.empty() && !replace_)
        return;
    const QString text = QString::fromStdString(pending_);
    pending_.clear();
    if (std::exchange(replace_, false)) {
        ReplaceCodeViewText(view_, text);
    } else {
        QTextCursor end(view_->document());
        end.movePosition(QTextCursor::End);
        end.insertText(text);
    }
}
