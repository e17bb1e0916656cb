#pragma once

#include <string>

#include <QString>

#include "CodeView.h"

class QPlainTextEdit;

// The text of a code view as the clipboard and a saved file receive it: its
// lines separated by CR LF, everything typed kept as it is.
QString CodeViewText(const QPlainTextEdit* view);

// The generator's view of a QPlainTextEdit. Appended lines are gathered and
// put into the document in one step, when the first line is shown or when
// this object goes; no one can see the view in between.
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
};
