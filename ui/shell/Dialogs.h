#pragma once

#include <functional>

#include <QMessageBox>
#include <QString>

class QFileDialog;

// Every modal box of the windows is shown through here. A test can answer the
// next boxes itself: an answer gets the box, made and ready to show, in place
// of the user, and gives the button it "pressed".
class TMessageBox {
public:
    using TAnswer = std::function<QMessageBox::StandardButton(QMessageBox&)>;

    static QMessageBox::StandardButton Exec(QMessageBox& box);

    static void SetNextAnswer(TAnswer answer);
    // The answers set and not yet used; dropped by ClearAnswers.
    static int PendingAnswers();
    static void ClearAnswers();
};

// The save and open dialogs are shown through here. A test can name the next
// files chosen, in order: each is taken as if the user had chosen it in the
// next dialog, which is not shown; an empty name stands for cancelling.
class TFileDialog {
public:
    // The chosen file, or an empty text when the user cancelled.
    static QString ExecSave(QFileDialog& dialog);
    static QString ExecOpen(QFileDialog& dialog);

    static void SetNextFileName(const QString& name);
    static bool HasNextFileName();
    static void ClearNextFileName();
};
