#include "ApplicationError.h"

#include <QApplication>
#include <QMessageBox>

void ShowApplicationError(QWidget* owner, const QString& message)
{
    QString text = message;
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok, owner);
    box.setObjectName(QStringLiteral("ApplicationError"));
    box.exec();
}
