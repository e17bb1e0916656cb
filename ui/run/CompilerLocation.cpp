#include "CompilerLocation.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QVersionNumber>

namespace {

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

#ifdef Q_OS_WIN
// The Free Pascal installations' own folders for a version's compiler: the
// 64-bit one first, as Kodrel is.
const QStringList kTargets = {QStringLiteral("x86_64-win64"), QStringLiteral("i386-win32")};

// fpc.exe of every version under `root` (C:\FPC, C:\lazarus\fpc), the newest
// first.
QStringList InstalledCompilers(const QString& root)
{
    QStringList versions = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) {
        return QVersionNumber::fromString(b) < QVersionNumber::fromString(a);
    });
    QStringList compilers;
    for (const QString& version : versions)
        for (const QString& target : kTargets)
            compilers << QDir(root).filePath(version + QStringLiteral("/bin/") + target + QStringLiteral("/fpc.exe"));
    return compilers;
}
#endif

}  // namespace

QString FindExecutable(const QString& name)
{
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        const QFileInfo file(name);
        return file.isFile() ? file.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(name);
}

TCompilerSearch DefaultCompilerSearch()
{
    TCompilerSearch search;
    search.ApplicationFolder = QCoreApplication::applicationDirPath();
    search.SystemDrive = qEnvironmentVariable("SystemDrive", QStringLiteral("C:"));
    return search;
}

TFoundCompiler FindCompiler(const TCompilerSearch& search)
{
    const QString named = qEnvironmentVariable("KODREL_FPC");
    TFoundCompiler found;
#ifdef Q_OS_WIN
    const QString hint = QStringLiteral(
        "Компилятор входит в установку Kodrel (папка fpc рядом с kodrel.exe): переустановите Kodrel. Можно также "
        "установить Free Pascal для Windows с сайта https://www.freepascal.org в папку C:\\FPC или указать путь к "
        "другому компилятору (fpc.exe) в переменной окружения KODREL_FPC: «Изменение переменных среды текущего "
        "пользователя» в поиске меню «Пуск», затем перезапустите Kodrel.");
    if (!named.isEmpty()) {
        found.Path = FindExecutable(named);
        if (found.Path.isEmpty())
            found.Failure = QStringLiteral("Компилятор «%1», указанный в переменной окружения KODREL_FPC, не найден.\n\n")
                                .arg(Native(named)) +
                            hint;
        return found;
    }
    const QString shipped =
        QDir(search.ApplicationFolder).filePath(QStringLiteral("fpc/bin/x86_64-win64/ppcx64.exe"));
    const QString fpc = QDir(search.SystemDrive + QStringLiteral("/")).filePath(QStringLiteral("FPC"));
    const QString lazarus = QDir(search.SystemDrive + QStringLiteral("/")).filePath(QStringLiteral("lazarus/fpc"));
    QStringList candidates = {shipped};
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    if (!onPath.isEmpty())
        candidates << onPath;
    candidates << InstalledCompilers(fpc) << InstalledCompilers(lazarus);
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isFile()) {
            found.Path = QFileInfo(candidate).absoluteFilePath();
            return found;
        }
    QStringList places = {Native(shipped), QStringLiteral("fpc.exe в папках PATH")};
    for (const QString& root : {fpc, lazarus})
        for (const QString& target : kTargets)
            places << Native(root + QStringLiteral("/<версия>/bin/") + target + QStringLiteral("/fpc.exe"));
    found.Failure = QStringLiteral("Компилятор Free Pascal не найден. Проверены:\n") + places.join(QLatin1Char('\n')) +
                    QStringLiteral("\n\n") + hint;
#else
    const QString hint = QStringLiteral(
        "Установите Free Pascal: в Debian и Ubuntu командой «sudo apt install fp-compiler», в других системах с сайта "
        "https://www.freepascal.org. Путь к компилятору можно указать в переменной окружения KODREL_FPC");
    Q_UNUSED(search);
    found.Path = FindExecutable(named.isEmpty() ? QStringLiteral("fpc") : named);
    if (found.Path.isEmpty())
        found.Failure =
            named.isEmpty()
                ? QStringLiteral("Компилятор Free Pascal (fpc) не найден в папках PATH (%1).\n\n")
                          .arg(qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts).join(QStringLiteral(", "))) +
                      hint
                : QStringLiteral("Компилятор «%1», указанный в KODREL_FPC, не найден.\n\n").arg(named) + hint;
#endif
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
