#include "ProgramRunner.h"

#include <algorithm>
#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QFileSystemWatcher>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include "Printable.h"
#include "RunReport.h"
#include "SystemText.h"

namespace {

const QString kSourceName = QStringLiteral("prog.pas");
const QString kFolderPrefix = QStringLiteral("kodrel-run-");
// The last lines of the compiler's output that a failure box shows.
constexpr int kLastLines = 8;
// A line longer than this is kept only in part.
constexpr int kLongestLine = 65536;
// How often the report of a started program is read.
constexpr int kStartingPoll = 100;
constexpr int kRunningPoll = 250;

// The compiled program beside the source.
QString ProgramName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("prog.exe");
#else
    return QStringLiteral("prog");
#endif
}

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// An executable named by a path, or found on PATH by its name.
QString FindExecutable(const QString& name)
{
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        const QFileInfo file(name);
        return file.isFile() ? file.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(name);
}

const QString kInstallHint = QStringLiteral(
    "Установите Free Pascal: в Debian и Ubuntu командой «sudo apt install fp-compiler», в других системах с сайта "
    "https://www.freepascal.org. Путь к компилятору можно указать в переменной окружения KODREL_FPC");

// Where the private folder may go, in the order tried: the user's runtime
// folder, the temporary folder, the system's temporary folder.
QStringList FolderParents()
{
    QStringList parents;
#ifndef Q_OS_WIN
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!runtime.isEmpty())
            parents << runtime;
    }
#endif
    // Qt gives an empty path for a TMPDIR that does not exist.
    const QString temp = QDir::tempPath();
    if (!temp.isEmpty() && QFileInfo(temp).isDir())
        parents << QDir::cleanPath(temp);
#ifndef Q_OS_WIN
    parents << QStringLiteral("/tmp");
#endif
    parents.removeDuplicates();
    return parents;
}

// Free Pascal's Russian message file, beside the compiler: in Debian's
// /usr/lib/<triplet>/fpc/<version>/msg, in /usr/local/lib/fpc/<version>/msg,
// or in the msg folder of a Windows installation (C:\FPC\<version>\msg, the
// compiler in bin\<target>).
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

}  // namespace

TProgramRunner::TProgramRunner(QObject* parent) : QObject(parent) {}

TProgramRunner::~TProgramRunner()
{
    if (process_)
        StopCompiler();
    if (!root_.isEmpty() &&
        kodrel::os::CheckPrivateFolder(SystemPath(root_), rootIdentity_) == kodrel::os::TFolderState::Same)
        QDir(root_).removeRecursively();
}

QString TProgramRunner::MessageFileFor(const QString& compiler)
{
    return FindMessageFile(compiler);
}

QStringList TProgramRunner::CompilerArguments(const QString& messageFile)
{
    // Range, overflow and input/output checks with line information, so that
    // a learner's mistake ends in a runtime error at its line instead of a
    // wrong number; the messages with their numbers, which tell the
    // program's errors from the compiler's own failures in any language.
    QStringList arguments = {QStringLiteral("-Cr"), QStringLiteral("-Co"), QStringLiteral("-Ci"), QStringLiteral("-gl"),
                             QStringLiteral("-vq")};
    if (!messageFile.isEmpty())
        arguments << QStringLiteral("-Fr") + messageFile;
    return arguments;
}

void TProgramRunner::RemoveLeftFolders()
{
    static const QRegularExpression name(QStringLiteral("^kodrel-run-(\\d+)-[0-9A-Za-z]{6}$"));
    const qint64 self = kodrel::os::CurrentProcess();
    for (const QString& parent : FolderParents()) {
        const QDir folder(parent);
        for (const QString& entry : folder.entryList({kFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden)) {
            const QRegularExpressionMatch match = name.match(entry);
            if (!match.hasMatch())
                continue;
            const qint64 owner = match.captured(1).toLongLong();
            const QString path = folder.filePath(entry);
            if (owner == self || kodrel::os::ProcessRuns(owner) || !kodrel::os::IsOwnFolder(SystemPath(path)))
                continue;
            QDir(path).removeRecursively();
        }
    }
}

// The compiler, and the message file and words of a compiler not used
// before.
TProgramRunner::TFailure TProgramRunner::FindCompiler()
{
    const QString named = qEnvironmentVariable("KODREL_FPC");
    compiler_ = FindExecutable(named.isEmpty() ? QStringLiteral("fpc") : named);
    if (compiler_.isEmpty())
        return named.isEmpty() ? QStringLiteral("Компилятор Free Pascal (fpc) не найден.\n\n") + kInstallHint
                               : QStringLiteral("Компилятор «%1», указанный в KODREL_FPC, не найден.\n\n").arg(named) +
                                     kInstallHint;
    if (compiler_ != messagesOf_) {
        messagesOf_ = compiler_;
        messageFile_ = FindMessageFile(compiler_);
        words_ = TCompilerKindWords();
        if (!messageFile_.isEmpty())
            words_.AddMessageFile(messageFile_);
    }
    return {};
}

// The run's own folder in the private folder: the one made before, or a new
// one where it has gone.
TProgramRunner::TFailure TProgramRunner::MakeRunFolder()
{
    if (!root_.isEmpty()) {
        switch (kodrel::os::CheckPrivateFolder(SystemPath(root_), rootIdentity_)) {
        case kodrel::os::TFolderState::Same:
            break;
        case kodrel::os::TFolderState::Missing:
            root_.clear();
            break;
        case kodrel::os::TFolderState::Replaced: {
            // Not ours any more: left as it is, and a new one next time.
            const QString path = root_;
            root_.clear();
            return QStringLiteral("Временная папка %1 подменена: это уже не та папка, которую создал Kodrel, или "
                                  "её могут изменять другие пользователи. Программа не запущена")
                .arg(Native(path));
        }
        }
    }
    if (root_.isEmpty()) {
        const TFailure failure = MakePrivateFolder();
        if (!failure.isEmpty())
            return failure;
    }
    folder_ = root_ + QStringLiteral("/run-%1").arg(++runs_);
    if (!QDir().mkdir(folder_) ||
        !QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QStringLiteral("Не удалось создать временную папку %1").arg(Native(folder_));
    return {};
}

TProgramRunner::TFailure TProgramRunner::WriteSource(const QByteArray& source) const
{
    QFile file(QDir(folder_).filePath(kSourceName));
    if (!file.open(QIODevice::WriteOnly) || file.write(source) != source.size() || !file.flush())
        return QStringLiteral("Не удалось записать программу в %1: %2").arg(Native(file.fileName()), file.errorString());
    return {};
}

// A new private folder in the first parent where one can be made and
// programs may run.
TProgramRunner::TFailure TProgramRunner::MakePrivateFolder()
{
    QStringList tried, noexec;
    const std::string prefix = (kFolderPrefix + QString::number(kodrel::os::CurrentProcess()) + QLatin1Char('-')).toStdString();
    for (const QString& parent : FolderParents()) {
        if (!QFileInfo(parent).isDir()) {
            tried << QStringLiteral("%1 (папки нет)").arg(Native(parent));
            continue;
        }
        if (!kodrel::os::AllowsPrograms(SystemPath(parent))) {
            noexec << Native(parent);
            continue;
        }
        std::string path, error;
        if (kodrel::os::MakePrivateFolder(SystemPath(parent), prefix, path, rootIdentity_, error)) {
            root_ = SystemText(path);
            return {};
        }
        tried << QStringLiteral("%1 (%2)").arg(Native(parent), SystemText(error));
    }
    if (tried.isEmpty() && !noexec.isEmpty())
        return QStringLiteral("Папка %1 смонтирована без права запуска программ (noexec), и скомпилированную "
                              "программу из неё запустить нельзя. Укажите другую временную папку в переменной "
                              "окружения TMPDIR")
            .arg(noexec.join(QStringLiteral(", ")));
    return QStringLiteral("Не удалось создать временную папку в %1").arg(tried.join(QStringLiteral(", ")));
}

void TProgramRunner::Run(const QByteArray& source)
{
    if (process_)
        return;
    TFailure failure = FindCompiler();
    if (failure.isEmpty())
        failure = MakeRunFolder();
    if (failure.isEmpty())
        failure = WriteSource(source);
    if (!failure.isEmpty()) {
        emit Failed(failure);
        return;
    }

    partial_.clear();
    messages_.clear();
    lastLines_.clear();
    toolFailure_ = false;
    failureNumber_ = 0;
    outputBytes_ = 0;

    group_ = std::make_unique<kodrel::os::TProcessGroup>();
    process_ = new QProcess(this);
    process_->setProgram(compiler_);
    process_->setArguments(CompilerArguments(messageFile_) << kSourceName);
    process_->setWorkingDirectory(folder_);
    process_->setProcessChannelMode(QProcess::MergedChannels);
#ifndef Q_OS_WIN
    process_->setChildProcessModifier([] { kodrel::os::LeadNewProcessGroup(); });
#endif
    connect(process_, &QProcess::readyRead, this, &TProgramRunner::ReadOutput);
    connect(process_, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        ReadOutput();
        if (process_)
            CompilerFinished(exitCode, status == QProcess::CrashExit);
    });
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            CompilerError();
    });
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &TProgramRunner::TimeUp);
    timer_->start(timeLimit_);
    emit CompilingStarted();
    process_->start();
    // Taken into the group at once, not when the start is told later: a
    // stop (the window closed right after the run began) finds it there.
    if (process_ && process_->processId() > 0)
        group_->Adopt(process_->processId());
}

// One line of the compiler's output, its line end left out.
void TProgramRunner::TakeLine(const QByteArray& bytes)
{
    QString line = QString::fromUtf8(bytes);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    if (!line.trimmed().isEmpty()) {
        lastLines_ << line;
        if (lastLines_.size() > kLastLines)
            lastLines_.removeFirst();
    }
    const TCompilerLine parsed = ParseCompilerLine(line, kSourceName, words_);
    if (parsed.Message)
        messages_.push_back(*parsed.Message);
    if (parsed.ToolFailure && !toolFailure_) {
        toolFailure_ = true;
        failureNumber_ = parsed.Number;
    }
}

// The output as it comes, a line at a time; what goes past the bounds stops
// the compiler.
void TProgramRunner::ReadOutput()
{
    while (process_ && process_->bytesAvailable() > 0) {
        const QByteArray chunk = process_->read(65536);
        outputBytes_ += chunk.size();
        partial_ += chunk;
        qsizetype end;
        qsizetype from = 0;
        while ((end = partial_.indexOf('\n', from)) >= 0) {
            TakeLine(partial_.mid(from, end - from));
            from = end + 1;
        }
        partial_.remove(0, from);
        if (partial_.size() > kLongestLine) {
            TakeLine(partial_.left(kLongestLine));
            partial_.clear();
        }
        if (outputBytes_ > kMaxOutputBytes || messages_.size() > kMaxMessages) {
            StopCompiler();
            emit Failed(QStringLiteral("Компилятор «%1» вывел слишком много (больше %2 МБ или %3 сообщений) и был "
                                       "остановлен. Последние строки его вывода:\n%4")
                            .arg(Native(compiler_))
                            .arg(kMaxOutputBytes / (1024 * 1024))
                            .arg(kMaxMessages)
                            .arg(LastLines()));
            return;
        }
    }
}

QString TProgramRunner::LastLines() const
{
    QStringList shown;
    for (const QString& line : lastLines_)
        shown << PrintableLine(line);
    return shown.join(QLatin1Char('\n'));
}

void TProgramRunner::CompilerFinished(int exitCode, bool crashed)
{
    End();
    if (!partial_.isEmpty()) {
        TakeLine(partial_);
        partial_.clear();
    }
    const QString last = LastLines();
    if (crashed) {
        emit Failed(QStringLiteral("Компилятор «%1» аварийно завершился (сигнал %2), программа не скомпилирована. "
                                   "Последние строки его вывода:\n%3")
                        .arg(Native(compiler_))
                        .arg(exitCode)
                        .arg(last.isEmpty() ? QStringLiteral("(нет)") : last));
        return;
    }
    if (toolFailure_) {
        // 9016: a tool (ld, as) not found; 9013: the linker failed; 9002 to
        // 9004, 9032 and 10013: a file that cannot be written.
        QString cause = QStringLiteral("Проверьте, что Free Pascal установлен полностью.");
        if (failureNumber_ == 9016 || failureNumber_ == 9013 || last.contains(QLatin1String("Util ld not found")) ||
            last.contains(QLatin1String("Error while linking")))
            cause = QStringLiteral("Вероятная причина: нет компоновщика ld или он не смог собрать программу; в Debian "
                                   "и Ubuntu он в пакете binutils («sudo apt install binutils»).");
        else if ((failureNumber_ >= 9002 && failureNumber_ <= 9004) || failureNumber_ == 9032 ||
                 failureNumber_ == 10013 || last.contains(QLatin1String("Disk full")) ||
                 last.contains(QLatin1String("Can't")))
            cause = QStringLiteral("Вероятная причина: диск заполнен или в папку %1 нельзя писать.").arg(Native(folder_));
        emit Failed(QStringLiteral("Ошибка не в программе: компилятор не смог собрать её. %1\n\nПоследние строки "
                                   "вывода компилятора:\n%2")
                        .arg(cause, last));
        return;
    }
    const bool errors = std::any_of(messages_.begin(), messages_.end(), [](const auto& m) { return m.IsError(); });
    if (errors) {
        emit CompileFailed(messages_);
        return;
    }
    // The program about to be started is the one just compiled, in the
    // folder made (looked at first, as what is found in a swapped folder is
    // not the compiler's): nobody has swapped the folder in between.
    if (kodrel::os::CheckPrivateFolder(SystemPath(root_), rootIdentity_) != kodrel::os::TFolderState::Same) {
        const QString path = root_;
        root_.clear();
        emit Failed(QStringLiteral("Временная папка %1 подменена после компиляции. Программа не запущена").arg(Native(path)));
        return;
    }
    const QString program = QDir(folder_).filePath(ProgramName());
    if (exitCode != 0 || !QFileInfo::exists(program)) {
        // A failure that names no place in the program.
        emit Failed(QStringLiteral("Компиляция не удалась (код завершения %1):\n%2").arg(exitCode).arg(last));
        return;
    }
    if (const TFailure failure = StartInTerminal(program); !failure.isEmpty()) {
        emit Failed(failure);
        return;
    }
    warnings_ = messages_;
    program_ = program;
    report_ = QDir(folder_).filePath(QString::fromLatin1(kodrel::run::kReportName));
    started_ = false;
    watched_.start();
    if (!watch_) {
        watch_ = new QTimer(this);
        connect(watch_, &QTimer::timeout, this, &TProgramRunner::WatchReport);
        // Told at once where the system can; the timer for the rest.
        watcher_ = new QFileSystemWatcher(this);
        connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &TProgramRunner::WatchReport);
    }
    if (!watcher_->directories().isEmpty())
        watcher_->removePaths(watcher_->directories());
    watcher_->addPath(folder_);
    watch_->start(kStartingPoll);
}

// What kodrel-run says of the program started last.
void TProgramRunner::WatchReport()
{
    if (!watch_->isActive())
        return;
    QFile file(report_);
    const kodrel::run::TReport report =
        file.open(QIODevice::ReadOnly) ? kodrel::run::ParseReport(file.read(4096).toStdString()) : kodrel::run::TReport();
    if (!started_) {
        if (report.End == kodrel::run::TEnd::StartFailed) {
            watch_->stop();
            emit Failed(report.NoExec ? QStringLiteral("Программа %1 не запущена: папка смонтирована без права запуска "
                                                       "программ (noexec). Укажите другую временную папку в "
                                                       "переменной окружения TMPDIR")
                                            .arg(Native(program_))
                                      : QStringLiteral("Программа %1 не запущена: %2")
                                            .arg(Native(program_), SystemText(std::strerror(int(report.Code)))));
            return;
        }
        if (!report.Started) {
            if (watched_.elapsed() >= startLimit_) {
                watch_->stop();
                emit Failed(QStringLiteral("Терминал не запустил программу за %1 с. Скомпилированная программа: %2")
                                .arg(startLimit_ / 1000.0, 0, 'g', 3)
                                .arg(Native(program_)));
            }
            return;
        }
        started_ = true;
        watch_->setInterval(kRunningPoll);
        emit Started(program_, warnings_);
    }
    if (report.End != kodrel::run::TEnd::None) {
        watch_->stop();
        emit Ended(QString::fromStdString(kodrel::run::EndSentence(report)));
    }
}

void TProgramRunner::CompilerError()
{
    if (!process_)
        return;
    const QString error = process_->errorString();
    End();
    emit Failed(QStringLiteral("Не удалось запустить компилятор «%1»: %2").arg(Native(compiler_), error));
}

void TProgramRunner::TimeUp()
{
    if (!process_)
        return;
    StopCompiler();
    emit Failed(QStringLiteral("Компилятор «%1» не завершил работу за %2 с и был остановлен")
                    .arg(Native(compiler_))
                    .arg(timeLimit_ / 1000.0, 0, 'g', 3));
}

// The compiler and all it started are stopped at once. Its process object
// goes once the system has told it so, without waiting for it here, and
// outlives this object: deleted with it while the compiler still ran, it
// would wait for the end on the window's thread.
void TProgramRunner::StopCompiler()
{
    QProcess* process = process_;
    process->disconnect(this);
    group_->Stop();
    process->setParent(nullptr);
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process_ = nullptr;
    End();
}

// The compiler has ended, one way or another.
void TProgramRunner::End()
{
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
    group_.reset();
}

TProgramRunner::TFailure TProgramRunner::StartInTerminal(const QString& program) const
{
    QString console = consoleProgram_;
    if (console.isEmpty()) {
#ifdef Q_OS_WIN
        console = QCoreApplication::applicationDirPath() + QStringLiteral("/kodrel-run.exe");
#else
        console = QCoreApplication::applicationDirPath() + QStringLiteral("/kodrel-run");
#endif
    }
    if (!QFileInfo(console).isFile())
        return QStringLiteral("Не найдена программа %1, которая запускает программу в окне терминала. "
                              "Переустановите Kodrel.\n\nСкомпилированная программа: %2")
            .arg(Native(console), Native(program));
#ifdef Q_OS_WIN
    QProcess window;
    window.setProgram(console);
    window.setArguments({program});
    window.setWorkingDirectory(folder_);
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
        if (QProcess::startDetached(path, terminal.Arguments + QStringList{console, program}, folder_))
            return {};
    }
    return QStringLiteral("Не найден эмулятор терминала, чтобы запустить программу. Проверены: %1.\n\n"
                          "Скомпилированная программа: %2")
        .arg(tried.join(QStringLiteral(", ")), Native(program));
#endif
}
