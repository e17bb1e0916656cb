#include "Terminal.h"

#include <iterator>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>

#include "CompilerLocation.h"
#include "SystemText.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// As each terminal of Debian 12 takes a command with its arguments, tried
// under X: the word before the command's words; whether a second call while
// one runs hands the command over and ends at once; whether the window
// stays once the command has ended. The wrappers are Debian's own, behind
// x-terminal-emulator.
constexpr TTerminalKind kTerminals[] = {
    {"xterm", "-e", false, false},
    {"uxterm", "-e", false, false},
    {"lxterm", "-e", false, false},
    {"koi8rxterm", "-e", false, false},
    {"xfce4-terminal", "-x", true, false},
    {"xfce4-terminal.wrapper", "-e", true, false},
    {"gnome-terminal", "--", true, false},
    {"gnome-terminal.wrapper", "-e", false, false},  // waits (--wait)
    {"mate-terminal", "-x", true, false},
    {"mate-terminal.wrapper", "-e", true, false},
    {"konsole", "-e", false, false},
    {"lxterminal", "-e", true, false},
    {"terminator", "-x", true, false},
    {"tilix", "-e", true, false},
    {"tilix.wrapper", "-e", true, false},
    {"qterminal", "-e", false, false},
    {"kitty", "", false, false},
    {"alacritty", "-e", false, false},
    {"urxvt", "-e", false, false},
    {"rxvt-unicode", "-e", false, false},
    {"urxvtc", "-e", true, false},
    {"sakura", "-e", false, false},
    {"terminology", "-e", false, false},
    {"st", "-e", false, false},
    {"stterm", "-e", false, false},
    {"mlterm", "-e", false, false},
    {"kgx", "--", true, true},
    {"deepin-terminal", "-e", true, false},
    {"zutty", "-e", false, false},
    {"foot", "", false, false},
    {"footclient", "", true, false},
};

const TTerminalKind* KindNamed(const QString& name)
{
    for (const TTerminalKind& kind : kTerminals)
        if (name == QLatin1String(kind.Name))
            return &kind;
    return nullptr;
}

}  // namespace

const TTerminalKind* KnownTerminals(int& count)
{
    count = int(std::size(kTerminals));
    return kTerminals;
}

const TTerminalKind* TerminalKindOf(const QString& path)
{
    const QFileInfo file(path);
    if (const TTerminalKind* kind = KindNamed(file.fileName()))
        return kind;
    // x-terminal-emulator and other links: what they lead to.
    const QString real = file.canonicalFilePath();
    return real.isEmpty() ? nullptr : KindNamed(QFileInfo(real).fileName());
}

QString DefaultConsoleProgram()
{
#ifdef Q_OS_WIN
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kodrel-run.exe");
#else
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kodrel-run");
#endif
}

QStringList TerminalArguments(const TTerminalKind* kind, const QStringList& own, const QString& console,
                              const QString& program)
{
    QStringList arguments = own;
    const QString before = QLatin1String(kind ? kind->Before : "-e");
    if (!before.isEmpty())
        arguments << before;
    arguments << console;
    if (kind && kind->KeepsWindow)
        arguments << QStringLiteral("--window-stays");
    return arguments << program;
}

TTerminalStart StartInTerminal(const QString& console, const QString& program, const QString& folder)
{
    TTerminalStart start;
    if (!QFileInfo(console).isFile()) {
        start.Failure = QStringLiteral("Не найдена программа %1, которая запускает программу в окне терминала. "
                                       "Переустановите Kodrel.\n\nСкомпилированная программа: %2")
                            .arg(Native(console), Native(program));
        return start;
    }
#ifdef Q_OS_WIN
    QProcess window;
    window.setProgram(console);
    window.setArguments({program});
    window.setWorkingDirectory(folder);
    // A console of its own, with its own input and output, whatever Kodrel's
    // standard handles are (none from the Start menu, a console or a file
    // when started from one): Qt passes its own on unless told otherwise.
    window.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* arguments) {
        arguments->flags |= CREATE_NEW_CONSOLE;
        arguments->inheritHandles = false;
        arguments->startupInfo->dwFlags &= ~STARTF_USESTDHANDLES;
        arguments->startupInfo->hStdInput = nullptr;
        arguments->startupInfo->hStdOutput = nullptr;
        arguments->startupInfo->hStdError = nullptr;
    });
    if (window.startDetached())
        return start;
    start.Failure =
        QStringLiteral("Не удалось открыть окно консоли для программы %1: %2").arg(Native(program), window.errorString());
    return start;
#else
    struct TCandidate {
        QString Name;
        QStringList Own;  // its own arguments, before the command
    };
    QList<TCandidate> candidates;
    // TERMINAL may hold arguments of its own ("xterm -fa Mono"): split as a
    // command line is, without a shell.
    const QStringList named = QProcess::splitCommand(qEnvironmentVariable("TERMINAL"));
    if (!named.isEmpty())
        candidates.push_back({named.front(), named.mid(1)});
    for (const char* name : {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "xterm"})
        candidates.push_back({QLatin1String(name), {}});
    QStringList tried;
    const QString output = QDir(folder).filePath(QStringLiteral("terminal-output"));
    for (const TCandidate& candidate : candidates) {
        tried << candidate.Name;
        const QString path = FindExecutable(candidate.Name);
        if (path.isEmpty())
            continue;
        const TTerminalKind* kind = TerminalKindOf(path);
        std::vector<std::string> arguments = {SystemPath(path)};
        for (const QString& argument : TerminalArguments(kind, candidate.Own, console, program))
            arguments.push_back(SystemPath(argument));
        auto process = std::make_shared<kodrel::os::TChildProcess>();
        std::string error;
        QFile::remove(output);  // left by a terminal tried before
        if (process->Start(arguments, SystemPath(folder), SystemPath(output), error)) {
            start.Name = path;
            start.Kind = kind;
            start.Process = process;
            start.Output = output;
            return start;
        }
    }
    start.Failure = QStringLiteral("Не найден эмулятор терминала, чтобы запустить программу. Проверены: %1.\n\n"
                                   "Скомпилированная программа: %2")
                        .arg(tried.join(QStringLiteral(", ")), Native(program));
    return start;
#endif
}
