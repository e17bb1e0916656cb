/*
 * Ends the message with a full stop if it lacks one and shows it in an error box, which
 * TMessageBox::Exec runs or answers.
 */
#include "ApplicationError.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "Dialogs.h"

void ShowApplicationError(QWidget* owner, const QString& message)
{
    QString text = message;
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, owner);
    box.setObjectName(QStringLiteral("ApplicationError"));
    TMessageBox::Exec(box);
}
