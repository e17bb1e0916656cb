/*
 * Lets a message box or file dialog be settled from a queue or a watch before it is shown to the
 * user. A queued entry is used first, oldest first; the watch is asked only when the queue is
 * empty, and the dialog's own exec runs only when the watch declines. Queues and watches are
 * function-local statics, so what one caller sets stays for later ones until it is used, cleared
 * or replaced.
 */
#include "Dialogs.h"

#include <deque>

#include <QFileDialog>

namespace {

std::deque<TMessageBox::TAnswer>& Answers()
{
    static std::deque<TMessageBox::TAnswer> answers;
    return answers;
}

std::deque<QString>& NextFileNames()
{
    static std::deque<QString> names;
    return names;
}

TMessageBox::TWatch& BoxWatch()
{
    static TMessageBox::TWatch watch;
    return watch;
}

TFileDialog::TWatch& DialogWatch()
{
    static TFileDialog::TWatch watch;
    return watch;
}

}  // namespace

QMessageBox::StandardButton TMessageBox::Exec(QMessageBox& box)
{
    if (Answers().empty()) {
        if (BoxWatch())
            if (const std::optional<QMessageBox::StandardButton> closedWith = BoxWatch()(box))
                return *closedWith;
        return QMessageBox::StandardButton(box.exec());
    }
    // Taken off the queue before it is called, so a box opened from inside an answer gets the next
    // one instead of the same one again.
    const TAnswer answer = std::move(Answers().front());
    Answers().pop_front();
    return answer(box);
}

void TMessageBox::SetNextAnswer(TAnswer answer)
{
    Answers().push_back(std::move(answer));
}

int TMessageBox::PendingAnswers()
{
    return int(Answers().size());
}

void TMessageBox::ClearAnswers()
{
    Answers().clear();
}

void TMessageBox::SetUnansweredWatch(TWatch watch)
{
    BoxWatch() = std::move(watch);
}

namespace {

QString ChosenFile(QFileDialog& dialog)
{
    // Save and open dialogs draw on this one queue, so names have to be set in the order the
    // dialogs come, whichever kind each is.
    if (!NextFileNames().empty()) {
        const QString name = NextFileNames().front();
        NextFileNames().pop_front();
        return name;
    }
    if (DialogWatch() && DialogWatch()(dialog))
        return {};
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

}  // namespace

QString TFileDialog::ExecSave(QFileDialog& dialog)
{
    return ChosenFile(dialog);
}

QString TFileDialog::ExecOpen(QFileDialog& dialog)
{
    return ChosenFile(dialog);
}

void TFileDialog::SetNextFileName(const QString& name)
{
    NextFileNames().push_back(name);
}

bool TFileDialog::HasNextFileName()
{
    return !NextFileNames().empty();
}

void TFileDialog::ClearNextFileName()
{
    NextFileNames().clear();
}

void TFileDialog::SetUnansweredWatch(TWatch watch)
{
    DialogWatch() = std::move(watch);
}
