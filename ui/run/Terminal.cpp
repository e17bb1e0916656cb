#include "Terminal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QStringList>

#include "CompilerLocation.h"

namespace {

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

}  // namespace

QString DefaultConsoleProgram()
{
#ifdef Q_OS_WIN
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kodrel-run.exe");
#else
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kodrel-run");
#endif
}

QString StartInTerminal(const QString& console, const QString& program, const QString& folder)
{
    if (!QFileInfo(console).isFile())
        return QStringLiteral("Не найдена программа %1, которая запускает программу в окне терминала. "
                              "Переустановите Kodrel.\n\nСкомпилированная программа: %2")
            .arg(Native(console), Native(program));
#ifdef Q_OS_WIN
    QProcess window;
    window.setProgram(console);
    window.setArguments({program});
    window.setWorkingDirectory(folder);
    window.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* arguments) {
        arguments->flags |= 0x00000010;  // CREATE_NEW_CONSOLE
    });
    if (window.startDetached())
        return {};
    return QStringLiteral("Не удалось открыть окно консоли для программы %1: %2").arg(Native(program), window.errorString());
#else
    struct TTerminal {
        QString Name;
        QStringList Arguments;  // before the command
    };
    QList<TTerminal> terminals;
    // TERMINAL may hold arguments of its own ("xterm -fa Mono"): split as a
    // command line is, without a shell.
    const QStringList named = QProcess::splitCommand(qEnvironmentVariable("TERMINAL"));
    if (!named.isEmpty())
        terminals.push_back({named.front(), named.mid(1) << QStringLiteral("-e")});
    // The command is always kodrel-run and the program, two arguments, which
    // Debian's xfce4-terminal.wrapper behind x-terminal-emulator passes as
    // they are (with one, it would split it at the blanks).
    terminals += {
        {QStringLiteral("x-terminal-emulator"), {QStringLiteral("-e")}},
        {QStringLiteral("gnome-terminal"), {QStringLiteral("--")}},
        {QStringLiteral("konsole"), {QStringLiteral("-e")}},
        {QStringLiteral("xfce4-terminal"), {QStringLiteral("-x")}},
        {QStringLiteral("xterm"), {QStringLiteral("-e")}},
    };
    QStringList tried;
    for (const TTerminal& terminal : terminals) {
        tried << terminal.Name;
        const QString path = FindExecutable(terminal.Name);
        if (path.isEmpty())
            continue;
        if (QProcess::startDetached(path, terminal.Arguments + QStringList{console, program}, folder))
            return {};
    }
    return QStringLiteral("Не найден эмулятор терминала, чтобы запустить программу. Проверены: %1.\n\n"
                          "Скомпилированная программа: %2")
        .arg(tried.join(QStringLiteral(", ")), Native(program));
#endif
}
