/*
 * Reads a file into decoded text, or gives a message and no text at the first check that fails.
 * The path's kind and size are checked before it is opened, the size again after reading. Only
 * bytes within the limit reach the decoder.
 */
#include "CodeFile.h"

#include <string>
#include <string_view>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Windows1251.h"

TCodeFile ReadCodeFile(const QString& path)
{
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    if (info.isDir())
        return {{}, QStringLiteral("\"%1\" — это папка, а не файл программы").arg(shown)};
    // A missing path passes, so that open() fails and its error string gives the reason.
    if (info.exists() && !info.isFile())
        return {{}, QStringLiteral("\"%1\" — не обычный файл, он не открывается как программа").arg(shown)};
    const QString tooLarge =
        QStringLiteral("Файл \"%1\" больше 10 МБ: это не программа, он не открыт").arg(shown);
    if (info.size() > kLargestCodeFile)
        return {{}, tooLarge};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(shown, file.errorString())};
    // A file that grew since it was looked at is still read no further.
    const QByteArray bytes = file.read(kLargestCodeFile + 1);
    if (file.error() != QFileDevice::NoError)
        return {{}, QStringLiteral("Не удалось прочитать файл \"%1\": %2").arg(shown, file.errorString())};
    // One byte over the limit was asked for: 10485761 bytes mean too large, 10485760 are taken.
    if (bytes.size() > kLargestCodeFile)
        return {{}, tooLarge};
    const std::string text = kodrel::DecodeTextFile(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    return {QString::fromStdString(text), {}};
}
