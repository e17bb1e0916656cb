#include "CompilerLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kInstallHint = QStringLiteral(
    "Установите Free Pascal: в Debian и Ubuntu командой «sudo apt install fp-compiler», в других системах с сайта "
    "https://www.freepascal.org. Путь к компилятору можно указать в переменной окружения KODREL_FPC");

}  // namespace

QString FindExecutable(const QString& name)
{
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        const QFileInfo file(name);
        return file.isFile() ? file.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(name);
}

TFoundCompiler FindCompiler()
{
    const QString named = qEnvironmentVariable("KODREL_FPC");
    TFoundCompiler found;
    found.Path = FindExecutable(named.isEmpty() ? QStringLiteral("fpc") : named);
    if (found.Path.isEmpty())
        found.Failure = named.isEmpty()
                            ? QStringLiteral("Компилятор Free Pascal (fpc) не найден.\n\n") + kInstallHint
                            : QStringLiteral("Компилятор «%1», указанный в KODREL_FPC, не найден.\n\n").arg(named) +
                                  kInstallHint;
    return found;
}

// In Debian's /usr/lib/<triplet>/fpc/<version>/msg, in
// /usr/local/lib/fpc/<version>/msg, or in the msg folder of a Windows
// installation (C:\FPC\<version>\msg, the compiler in bin\<target>).
QString FindMessageFile(const QString& compiler)
{
    const QString name = QStringLiteral("errorru.msg");
    QStringList folders = {QFileInfo(compiler).absolutePath()};
    const QString real = QFileInfo(compiler).canonicalFilePath();
    if (!real.isEmpty())
        folders << QFileInfo(real).absolutePath();
    folders.removeDuplicates();
    QStringList found;
    for (const QString& folder : folders) {
        const QDir bin(folder);
        for (const QString& path : {bin.filePath(QStringLiteral("msg/") + name),
                                    bin.filePath(QStringLiteral("../msg/") + name),
                                    bin.filePath(QStringLiteral("../../msg/") + name)})
            if (QFileInfo(path).isFile())
                found << QDir::cleanPath(path);
        const QDir lib(bin.filePath(QStringLiteral("../lib")));
        QStringList fpcFolders = {lib.filePath(QStringLiteral("fpc"))};
        for (const QString& triplet : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            fpcFolders << lib.filePath(triplet + QStringLiteral("/fpc"));
        for (const QString& fpc : fpcFolders) {
            const QDir versions(fpc);
            for (const QString& version : versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed)) {
                const QString path = versions.filePath(version + QStringLiteral("/msg/") + name);
                if (QFileInfo(path).isFile())
                    found << QDir::cleanPath(path);
            }
        }
    }
    // Where several versions are installed, the compiler's own (its name
    // ends in the version, as Debian's x86_64-linux-gnu-fpc-3.2.2 does).
    for (const QString& path : found)
        if (!real.isEmpty() && real.endsWith(QStringLiteral("-") + QFileInfo(QFileInfo(path).absolutePath()).dir().dirName()))
            return path;
    return found.value(0);
}

QStringList CompilerArguments(const QString& messageFile)
{
    // So that a learner's mistake ends in a runtime error at its line
    // instead of a wrong number; the numbers tell the program's errors from
    // the compiler's own failures in any language.
    QStringList arguments = {QStringLiteral("-Cr"), QStringLiteral("-Co"), QStringLiteral("-Ci"), QStringLiteral("-gl"),
                             QStringLiteral("-vq")};
    if (!messageFile.isEmpty())
        arguments << QStringLiteral("-Fr") + messageFile;
    return arguments;
}
