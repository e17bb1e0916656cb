#pragma once

#include <QList>
#include <QObject>
#include <QTextCursor>

#include "CompilerOutput.h"

class QPlainTextEdit;

// The places of the compiler's messages, marked in the code view with a
// wavy underline from the compiler's column to the end of the word: errors
// in red, warnings, notes and hints in a milder colour; and the line of a
// runtime error, marked as an error from its first character that is not a
// blank. A mark goes when the text of its line changes. The marks are the
// view's extra selections: they change neither the text nor its undo stack.
class TCompilerMarks : public QObject {
    Q_OBJECT

public:
    explicit TCompilerMarks(QObject* parent = nullptr);
    void SetView(QPlainTextEdit* view);
    void Show(const QList<TCompilerMessage>& messages);
    // Only this line (counted from 1), as an error.
    void MarkLine(int line);
    void Clear();

private:
    void ContentsChanged(int position, int removed, int added);
    void Apply();

    struct TMark {
        QTextCursor Range;
        bool Error;
    };
    QPlainTextEdit* view_ = nullptr;
    QList<TMark> marks_;
};
