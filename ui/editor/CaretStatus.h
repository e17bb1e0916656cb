#pragma once

#include <QObject>

class QLabel;
class QPlainTextEdit;
class QStatusBar;

// The status bar of the main window: the caret's line and column in the code
// view, as the compiler counts them ("Строка 3, столбец 5", a tab one
// column), and over them for a while what a command did.
class TCaretStatus : public QObject {
public:
    // How long a command's message stays before the caret's place comes
    // back, and how long the message of how the program ended stays: long
    // enough to be read on coming back from the terminal.
    static constexpr int kMessageMs = 5000;
    static constexpr int kRunEndMs = 30000;

    TCaretStatus(QStatusBar* bar, QPlainTextEdit* view);

    // 0 keeps the message until the next one.
    void Show(const QString& message, int ms = kMessageMs);
    void Clear();

private:
    void ShowCaret();

    QStatusBar* bar_;
    QPlainTextEdit* view_;
    QLabel* caret_;  // "CaretPosition"
    bool pending_ = false;
    int widest_ = 0;  // the most characters the caret's place has had
};
