/*
 * Asks the Qt-free search for a Free Pascal compiler and prepares what a compile needs from it:
 * the path, the message file and the switches. Strings pass through SystemPath on the way into
 * that search and through SystemText on the way back. A failed search is not an empty answer
 * alone: FindCompiler then builds the text of the error box, which differs between Windows and
 * other systems and depends on whether KODREL_FPC is set.
 */
#include "CompilerLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "CompilerSwitches.h"
#include "SystemText.h"

#ifdef Q_OS_WIN
namespace {

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

}  // namespace
#endif

QString FindExecutable(const QString& name)
{
    // A name with a separator is a path and is not looked up on PATH. A relative one is taken from
    // the current folder, and a folder of that name does not count.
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
    // The fallback serves only an unset variable. The value has no slash at its end; FindCompiler
    // adds it.
    search.SystemDrive = qEnvironmentVariable("SystemDrive", QStringLiteral("C:"));
    return search;
}

TFoundCompiler FindCompiler(const TCompilerSearch& search)
{
    TFoundCompiler found;
    const std::string path =
        kodrel::os::FindCompiler({SystemPath(search.ApplicationFolder), SystemPath(search.SystemDrive)});
    if (!path.empty()) {
        // Made absolute here because the compiler is started with the run's folder as its working
        // folder, where a relative path could lead elsewhere.
        found.Path = QFileInfo(SystemText(path)).absoluteFilePath();
        return found;
    }
    // Read here only to word the failure. An empty value is treated like an unset one.
    const QString named = qEnvironmentVariable("KODREL_FPC");
#ifdef Q_OS_WIN
    const QString hint = QStringLiteral(
        "Компилятор входит в установку Kodrel (папка fpc рядом с kodrel.exe): переустановите Kodrel. Можно также "
        "установить Free Pascal для Windows с сайта https://www.freepascal.org в папку C:\\FPC или указать путь к "
        "другому компилятору (fpc.exe) в переменной окружения KODREL_FPC: «Изменение переменных среды текущего "
        "пользователя» в поиске меню «Пуск», затем перезапустите Kodrel.");
    if (!named.isEmpty()) {
        found.Failure = QStringLiteral("Компилятор «%1», указанный в переменной окружения KODREL_FPC, не найден.\n\n")
                            .arg(Native(named)) +
                        hint;
        return found;
    }
    QStringList places = {Native(SystemText(kodrel::os::ShippedCompiler(SystemPath(search.ApplicationFolder)))),
                          QStringLiteral("fpc.exe в папках PATH")};
    // Without the slash "C:" would mean the current folder of that drive. With it the places
    // become "C:\FPC\<версия>\bin\...", one line for each root and target.
    const QString drive = search.SystemDrive + QStringLiteral("/");
    for (const QString& root : {QDir(drive).filePath(QStringLiteral("FPC")), QDir(drive).filePath(QStringLiteral("lazarus/fpc"))})
        for (const char* target : kodrel::os::kCompilerTargets)
            places << Native(root + QStringLiteral("/<версия>/bin/") + QLatin1String(target) + QStringLiteral("/fpc.exe"));
    found.Failure = QStringLiteral("Компилятор Free Pascal не найден. Проверены:\n") + places.join(QLatin1Char('\n')) +
                    QStringLiteral("\n\n") + hint;
#else
    const QString hint = QStringLiteral(
        "Установите Free Pascal: в Debian и Ubuntu командой «sudo apt install fp-compiler», в других системах с сайта "
        "https://www.freepascal.org. Путь к компилятору можно указать в переменной окружения KODREL_FPC");
    // Empty entries of PATH are left out, so "/usr/bin::/bin" is shown as "/usr/bin, /bin".
    found.Failure =
        named.isEmpty()
            ? QStringLiteral("Компилятор Free Pascal (fpc) не найден в папках PATH (%1).\n\n")
                      .arg(qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts).join(QStringLiteral(", "))) +
                  hint
            : QStringLiteral("Компилятор «%1», указанный в KODREL_FPC, не найден.\n\n").arg(named) + hint;
#endif
    return found;
}

QString FindMessageFile(const QString& compiler)
{
    return QDir::fromNativeSeparators(SystemText(kodrel::os::FindMessageFile(SystemPath(compiler))));
}

QStringList CompilerArguments(const QString& messageFile)
{
    // Each switch stays an element of its own, so a message file's path with spaces needs no
    // quoting. The caller appends the source's name.
    QStringList arguments;
    for (const std::string& piece : kodrel::os::CompilerSwitches(SystemPath(messageFile)))
        arguments << SystemText(piece);
    return arguments;
}
