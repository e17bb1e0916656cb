#include "CaretStatus.h"

#include <utility>

#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBlock>

TCaretStatus::TCaretStatus(QStatusBar* bar, QPlainTextEdit* view)
    : QObject(bar), bar_(bar), view_(view), caret_(new QLabel(bar))
{
    caret_->setObjectName(QStringLiteral("CaretPosition"));
    // It paints its own background, in the status bar's colour, so that a
    // new place paints the label alone, and it keeps the width of the
    // widest place it has shown, so that the status bar is not laid out
    // again at every key.
    caret_->setAutoFillBackground(true);
    bar->addWidget(caret_);
    // Told once the caret has come to rest: a replacement moves it more than
    // once.
    connect(view, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!std::exchange(pending_, true))
            QMetaObject::invokeMethod(this, &TCaretStatus::ShowCaret, Qt::QueuedConnection);
    });
    ShowCaret();
}

void TCaretStatus::ShowCaret()
{
    pending_ = false;
    const QTextCursor caret = view_->textCursor();
    const QString text =
        QStringLiteral("Строка %1, столбец %2").arg(caret.blockNumber() + 1).arg(caret.positionInBlock() + 1);
    caret_->setText(text);
    // A label of a fixed size does not ask its status bar for a new layout;
    // it grows with the number of its characters (digits are alike wide).
    if (text.size() > widest_) {
        widest_ = int(text.size());
        const QSize size = caret_->sizeHint();
        caret_->setFixedSize(qMax(size.width(), caret_->minimumWidth()), size.height());
    }
}

void TCaretStatus::Show(const QString& message, int ms)
{
    bar_->showMessage(message, ms);
}

void TCaretStatus::Clear()
{
    bar_->clearMessage();
}
