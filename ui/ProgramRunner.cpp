/*
 * Compiles a Pascal source with Free Pascal and opens the program in a terminal. Run writes the
 * source into a new folder, starts the compiler under a timer and returns; the outcome comes later
 * from the process or the timer. CompilerFinished, CompilerError and TimeUp call End before they
 * emit a result, so process_ is null again and a handler may call Run at once. A run that is not
 * cut short by the destructor reports Started, CompileFailed or Failed.
 */
#include "ProgramRunner.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// In milliseconds and shared by all runners; the timer takes it when a run starts.
int timeLimit = 60000;

const QString kSourceName = QStringLiteral("prog.pas");

// The compiled program beside the source.
QString ProgramName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("prog.exe");
#else
    return QStringLiteral("prog");
#endif
}

bool SameFileName(const QString& a, const QString& b)
{
#ifdef Q_OS_WIN
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}

// An executable named by a path, or found on PATH by its name.
QString FindExecutable(const QString& name)
{
    // A name with a slash is tried as a path only, relative to the current directory, and is not
    // looked up on PATH.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        const QFileInfo file(name);
        return file.isFile() ? file.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(name);
}

const QString kInstallHint = QStringLiteral(
    "Установите Free Pascal: в Debian и Ubuntu командой «sudo apt install fp-compiler», в других системах с сайта "
    "https://www.freepascal.org. Путь к компилятору можно указать в переменной окружения KODREL_FPC");

}  // namespace

QList<TCompilerMessage> ParseCompilerOutput(const QString& output, const QString& sourceName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(.+)\\((\\d+),(\\d+)\\) (Error|Fatal|Warning): .*$"));
    QList<TCompilerMessage> messages;
    for (QString line : output.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QRegularExpressionMatch match = pattern.match(line);
        if (!match.hasMatch() || !SameFileName(QFileInfo(match.captured(1)).fileName(), sourceName))
            continue;
        TCompilerMessage message;
        const QString kind = match.captured(4);
        // The pattern lets only three words through, so what is neither Fatal nor Warning is
        // Error.
        message.Kind = kind == QLatin1String("Fatal")     ? TCompilerMessage::Fatal
                       : kind == QLatin1String("Warning") ? TCompilerMessage::Warning
                                                          : TCompilerMessage::Error;
        message.Line = match.captured(2).toInt();
        message.Column = match.captured(3).toInt();
        message.Text = line;
        messages.push_back(message);
    }
    return messages;
}

TProgramRunner::TProgramRunner(QObject* parent) : QObject(parent) {}

TProgramRunner::~TProgramRunner()
{
    if (process_) {
        // Cut off first, so that the kill does not call back into an object being destroyed. The
        // wait lets the compiler leave the temporary folder before root_ removes it.
        process_->disconnect(this);
        process_->kill();
        process_->waitForFinished(2000);
    }
}

void TProgramRunner::SetTimeLimit(int milliseconds)
{
    timeLimit = milliseconds;
}

// A compiler named in KODREL_FPC is the only one tried, with no return to fpc if it is not found.
// An empty result means that failure has been set.
QString TProgramRunner::Compiler(QString& failure) const
{
    const QString named = qEnvironmentVariable("KODREL_FPC");
    const QString found = FindExecutable(named.isEmpty() ? QStringLiteral("fpc") : named);
    if (found.isEmpty())
        failure = named.isEmpty()
                      ? QStringLiteral("Компилятор Free Pascal (fpc) не найден.\n\n") + kInstallHint
                      : QStringLiteral("Компилятор «%1», указанный в KODREL_FPC, не найден.\n\n").arg(named) +
                            kInstallHint;
    return found;
}

void TProgramRunner::Run(const QByteArray& source)
{
    // A compilation is still going; the second call is dropped without a signal.
    if (process_)
        return;
    QString failure;
    compiler_ = Compiler(failure);
    if (compiler_.isEmpty()) {
        emit Failed(failure);
        return;
    }
    // The private folder, and in it a new one for this run.
    if (!root_) {
        root_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kodrel-run-XXXXXX"));
        if (!root_->isValid()) {
            // Copied before reset() destroys the object that holds it. The null root_ makes the
            // next Run try again.
            const QString error = root_->errorString();
            root_.reset();
            emit Failed(QStringLiteral("Не удалось создать временную папку: %1").arg(error));
            return;
        }
    }
    // The number grows even if this run fails. An earlier program may still be open in its
    // terminal, and its file in an older folder cannot pass for the result of this run.
    folder_ = root_->filePath(QStringLiteral("run-%1").arg(++runs_));
    if (!QDir().mkdir(folder_) ||
        !QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        emit Failed(QStringLiteral("Не удалось создать временную папку %1").arg(QDir::toNativeSeparators(folder_)));
        return;
    }
    QFile file(QDir(folder_).filePath(kSourceName));
    // QFile buffers its writes, so a full disk may show only at flush(), which is why it is
    // checked before the compiler starts.
    if (!file.open(QIODevice::WriteOnly) || file.write(source) != source.size() || !file.flush()) {
        emit Failed(QStringLiteral("Не удалось записать программу в %1: %2")
                        .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
        return;
    }
    file.close();

    process_ = new QProcess(this);
    process_->setProgram(compiler_);
    process_->setArguments({kSourceName});
    process_->setWorkingDirectory(folder_);
    // Both streams come as one text, so messages are found whichever stream they were written to.
    process_->setProcessChannelMode(QProcess::MergedChannels);
    connect(process_, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit)
            CompilerFinished(exitCode);
        else
            CompilerError();
    });
    // A process that failed to start sends no finished signal. A crash sends both signals and is
    // left to the handler above, so it is reported once.
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            CompilerError();
    });
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &TProgramRunner::TimeUp);
    timer_->start(timeLimit);
    // start() may report a failure before it returns, so this signal and the timer come first.
    emit CompilingStarted();
    process_->start();
}

void TProgramRunner::CompilerFinished(int exitCode)
{
    // Read before End(), which lets go of the process.
    const QString output = QString::fromLocal8Bit(process_->readAll());
    End();
    const QList<TCompilerMessage> messages = ParseCompilerOutput(output, kSourceName);
    // Warnings alone do not stop the program from being started.
    const bool errors = std::any_of(messages.begin(), messages.end(), [](const auto& m) { return m.IsError(); });
    if (errors) {
        emit CompileFailed(messages);
        return;
    }
    const QString program = QDir(folder_).filePath(ProgramName());
    if (exitCode != 0 || !QFileInfo::exists(program)) {
        // A failure that names no place in the program, such as the linker's.
        QStringList last = output.trimmed().split(QLatin1Char('\n'));
        // Of 20 lines the last 8 stay, 13 to 20, where the reason for the failure usually stands.
        while (last.size() > 8)
            last.removeFirst();
        // The output is put in last, so a "%1" inside it stays as printed.
        emit Failed(QStringLiteral("Компиляция не удалась (код завершения %1):\n%2")
                        .arg(exitCode)
                        .arg(last.join(QLatin1Char('\n')).trimmed()));
        return;
    }
    QString failure;
    if (!StartInTerminal(program, failure)) {
        emit Failed(failure);
        return;
    }
    emit Started(program);
}

void TProgramRunner::CompilerError()
{
    if (!process_)
        return;
    // Taken before End() clears process_; compiler_ stays for the message.
    const QString error = process_->errorString();
    End();
    emit Failed(QStringLiteral("Не удалось запустить компилятор «%1»: %2")
                    .arg(QDir::toNativeSeparators(compiler_), error));
}

void TProgramRunner::TimeUp()
{
    if (!process_)
        return;
    // Without this the kill would also reach CompilerError through the finished signal, and the
    // run would be reported as failed twice.
    process_->disconnect(this);
    process_->kill();
    process_->waitForFinished(2000);
    End();
    // The limit is shown in seconds: 60000 gives 60 and 1500 gives 1.5.
    emit Failed(QStringLiteral("Компилятор «%1» не завершил работу за %2 с и был остановлен")
                    .arg(QDir::toNativeSeparators(compiler_))
                    .arg(timeLimit / 1000.0, 0, 'g', 3));
}

// The compiler has ended, one way or another.
void TProgramRunner::End()
{
    // End can run inside a signal of the timer or the process, so they are deleted later, from the
    // event loop, and not under their own call. The pointers are cleared at once, which tells the
    // other handlers that the run is over.
    if (timer_) {
        timer_->stop();
        timer_->deleteLater();
        timer_ = nullptr;
    }
    if (process_) {
        process_->disconnect(this);
        process_->deleteLater();
        process_ = nullptr;
    }
}

bool TProgramRunner::StartInTerminal(const QString& program, QString& failure) const
{
#ifdef Q_OS_WIN
    QProcess console;
    console.setProgram(program);
    console.setWorkingDirectory(folder_);
    // Gives the program a console window of its own for its input and output.
    console.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* arguments) {
        arguments->flags |= 0x00000010;  // CREATE_NEW_CONSOLE
    });
    if (console.startDetached())
        return true;
    failure = QStringLiteral("Не удалось открыть окно консоли для программы %1: %2")
                  .arg(QDir::toNativeSeparators(program), console.errorString());
    return false;
#else
    struct TTerminal {
        QString Name;
        QStringList Arguments;  // before the program
    };
    QList<TTerminal> terminals;
    const QString named = qEnvironmentVariable("TERMINAL");
    // The user's choice goes first; the known terminals follow in order, each with the option
    // after which it takes a command.
    if (!named.isEmpty())
        terminals.push_back({named, {QStringLiteral("-e")}});
    terminals += {
        {QStringLiteral("x-terminal-emulator"), {QStringLiteral("-e")}},
        {QStringLiteral("gnome-terminal"), {QStringLiteral("--")}},
        {QStringLiteral("konsole"), {QStringLiteral("-e")}},
        {QStringLiteral("xfce4-terminal"), {QStringLiteral("-x")}},
        {QStringLiteral("xterm"), {QStringLiteral("-e")}},
    };
    QStringList tried;
    for (const TTerminal& terminal : terminals) {
        // Noted before the search, so the message also lists the terminals that are not installed.
        tried << terminal.Name;
        const QString path = FindExecutable(terminal.Name);
        if (path.isEmpty())
            continue;
        // A terminal that is found but does not start leaves the turn to the next. True means that
        // the terminal was started; how the program itself fares is not seen here.
        if (QProcess::startDetached(path, terminal.Arguments + QStringList{program}, folder_))
            return true;
    }
    failure = QStringLiteral("Не найден эмулятор терминала, чтобы запустить программу. Проверены: %1.\n\n"
                             "Скомпилированная программа: %2")
                  .arg(tried.join(QStringLiteral(", ")), program);
    return false;
#endif
}
