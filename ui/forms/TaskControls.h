#pragma once

#include <vector>

#include "Tasks.h"

class QCheckBox;
class QLineEdit;
class QWidget;

// The controls of one row of the task table.
struct TTaskControls {
    const kodrel::TTask* Task;
    QCheckBox* Box;
    QLineEdit* Edit;  // null when the task has no text
};

// The form's task controls, row by row in the table's order. A check box
// names its row by the property "task", a text task's field by "taskText",
// each holding the row's option. A row without its controls, or a control
// naming no row or a row already bound, is a fault of the form, found at
// start-up.
std::vector<TTaskControls> BindTaskControls(QWidget* form);
