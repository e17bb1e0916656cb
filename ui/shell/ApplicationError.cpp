#include "ApplicationError.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "Dialogs.h"
#include "Printable.h"

void ShowApplicationError(QWidget* owner, const QString& message)
{
    // Outside text in it (the compiler's lines, paths) shown escaped, and
    // cut, so that the box stays readable and on the screen.
    QString text = PrintableText(message);
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, owner);
    box.setObjectName(QStringLiteral("ApplicationError"));
    TMessageBox::Exec(box);
}
