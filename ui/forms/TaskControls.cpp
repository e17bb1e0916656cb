/*
 * Ties the form's check boxes and line edits to the rows of kTasks through a dynamic property on
 * each control. BindTaskControls first makes an entry for each row with null controls, then fills
 * in the pointers from the form, and last looks for gaps. A mismatch ends the program through
 * qFatal, so a returned entry has its box, and its field where the task has text.
 */
#include "TaskControls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QString>

namespace {

const char kTaskProperty[] = "task";
const char kTaskTextProperty[] = "taskText";

// The row whose option the control's property holds; null when it holds none.
const kodrel::TTask* NamedTask(const QObject* control, const char* property)
{
    const QVariant value = control->property(property);
    // An unset property marks a control outside the table, which is passed over; one set to an
    // empty string still goes to the lookup.
    if (!value.isValid())
        return nullptr;
    const QByteArray option = value.toString().toUtf8();
    for (const kodrel::TTask& task : kodrel::kTasks)
        if (option == task.Option)
            return &task;
    qFatal("%s names the task %s, which the table does not have", qPrintable(control->objectName()),
           option.constData());
}

}  // namespace

std::vector<TTaskControls> BindTaskControls(QWidget* form)
{
    std::vector<TTaskControls> bound;
    for (const kodrel::TTask& task : kodrel::kTasks)
        bound.push_back({&task, nullptr, nullptr});
    // NamedTask returns a pointer into kTasks itself, so its distance from the start is the index
    // in bound: the third row gives 2.
    const auto row = [&](const kodrel::TTask* task) -> TTaskControls& { return bound[std::size_t(task - kodrel::kTasks)]; };

    for (QCheckBox* box : form->findChildren<QCheckBox*>())
        if (const kodrel::TTask* task = NamedTask(box, kTaskProperty)) {
            if (row(task).Box)
                qFatal("%s and %s both choose the task %s", qPrintable(row(task).Box->objectName()),
                       qPrintable(box->objectName()), task->Option);
            row(task).Box = box;
        }
    for (QLineEdit* edit : form->findChildren<QLineEdit*>())
        if (const kodrel::TTask* task = NamedTask(edit, kTaskTextProperty)) {
            if (!task->Text || row(task).Edit)
                qFatal("%s is a field the task %s has no room for", qPrintable(edit->objectName()), task->Option);
            row(task).Edit = edit;
        }
    // Gaps show only after both loops; with both controls missing, the check box is the one
    // reported.
    for (const TTaskControls& controls : bound)
        if (!controls.Box || (controls.Task->Text && !controls.Edit))
            qFatal("The form has no %s of the task %s", controls.Box ? "field" : "check box", controls.Task->Option);
    return bound;
}
