#include "SystemText.h"

#include <QDir>
#include <QFile>

std::string SystemPath(const QString& path)
{
#ifdef Q_OS_WIN
    // The file dialogs give forward slashes; the system's own are shown in
    // its messages.
    return QDir::toNativeSeparators(path).toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

QString SystemText(const std::string& text)
{
#ifdef Q_OS_WIN
    return QString::fromStdString(text);
#else
    return QFile::decodeName(QByteArray::fromStdString(text));
#endif
}
