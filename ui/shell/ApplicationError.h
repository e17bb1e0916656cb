#pragma once

class QString;
class QWidget;

// The application's error box for failed platform operations: the message,
// with a full stop added unless it ends with one, under the application's
// title, with the stop icon and an OK button. Returns once it is closed.
void ShowApplicationError(QWidget* owner, const QString& message);
