/*
 * Runs message boxes and file dialogs, or answers them with what was set beforehand. Answers to
 * boxes wait in a queue and go one to each Exec, oldest first. File names have a single slot that
 * saving and opening share, so a later SetNextFileName replaces an unused name.
 */
#include "Dialogs.h"

#include <deque>
#include <optional>

#include <QFileDialog>

namespace {

std::deque<TMessageBox::TAnswer>& Answers()
{
    static std::deque<TMessageBox::TAnswer> answers;
    return answers;
}

std::optional<QString>& NextFileName()
{
    static std::optional<QString> name;
    return name;
}

}  // namespace

QMessageBox::StandardButton TMessageBox::Exec(QMessageBox& box)
{
    if (Answers().empty())
        return QMessageBox::StandardButton(box.exec());
    // Taken off the queue before it is called, so an answer that opens another box gets the next
    // one, not itself.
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

namespace {

QString ChosenFile(QFileDialog& dialog)
{
    // The exchange empties the slot, so a name serves one dialog; a set but empty name still skips
    // the dialog.
    if (std::optional<QString> name = std::exchange(NextFileName(), std::nullopt))
        return *name;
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
    NextFileName() = name;
}

bool TFileDialog::HasNextFileName()
{
    return NextFileName().has_value();
}

void TFileDialog::ClearNextFileName()
{
    NextFileName().reset();
}
