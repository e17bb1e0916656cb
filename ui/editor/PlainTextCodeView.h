#pragma once

#include <string>

#include <QString>

#include "CodeView.h"

class QPlainTextEdit;

// The text of a code view as the clipboard and a saved file receive it: its
// lines separated by CR LF, everything typed kept as it is.
QString CodeViewText(const QPlainTextEdit* view);

// Replaces the whole text of a view as one step of its undo stack, so that
// undo gives back the text as it was, hand edits included; the history
// these steps leave is bounded (UndoBound.h).
void ReplaceCodeViewText(QPlainTextEdit* view, const QString& text);

// The generator's view of a QPlainTextEdit. Clearing and the appended lines
// are gathered and put into the document as one replacement, one step of
// its undo stack, when the first line is shown or when this object goes;
// no one can see the view in between.
class TPlainTextCodeView : public kodrel::ICodeView {
public:
    explicit TPlainTextCodeView(QPlainTextEdit* view) : view_(view) {}
    ~TPlainTextCodeView() override;

    void Clear() override;
    void AppendLine(std::string_view line) override;
    void ShowFirstLine() override;

private:
    void Flush();

    QPlainTextEdit* view_;
    std::string pending_;
    bool replace_ = false;  // cleared since the last flush
};
