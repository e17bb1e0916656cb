/*
 * Moves text between lines of UTF-8 and a QPlainTextEdit. AppendLine only gathers in pending_;
 * Flush converts it all and puts it into the document, so the view shows nothing of it before
 * ShowFirstLine or the destructor runs. CodeViewText goes the other way and reads only the
 * document.
 */
#include "PlainTextCodeView.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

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

// Writes to the view, which must therefore outlive this object.
TPlainTextCodeView::~TPlainTextCodeView()
{
    Flush();
}

void TPlainTextCodeView::Clear()
{
    // Lines still waiting go too, or the next flush would bring them back.
    pending_.clear();
    view_->clear();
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
    if (pending_.empty())
        return;
    const QString text = QString::fromStdString(pending_);
    pending_.clear();
    if (view_->document()->isEmpty()) {
        view_->setPlainText(text);
    } else {
        QTextCursor end(view_->document());
        end.movePosition(QTextCursor::End);
        // Inserting at the end keeps the text already there, which setPlainText would replace.
        end.insertText(text);
    }
}
