#pragma once

#include <functional>
#include <optional>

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

    // What becomes of a box that no answer is set for: with no watch, or a
    // watch that gives nothing, it is shown to the user; a watch that gives a
    // button closes it with that button unseen. Tests watch so that a box
    // they did not expect fails them at once instead of waiting for a user.
    using TWatch = std::function<std::optional<QMessageBox::StandardButton>(QMessageBox&)>;
    static void SetUnansweredWatch(TWatch watch);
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

    // As for the boxes: a watch over a dialog that no file name is set for;
    // when it gives true the dialog is cancelled unseen.
    using TWatch = std::function<bool(QFileDialog&)>;
    static void SetUnansweredWatch(TWatch watch);
};
