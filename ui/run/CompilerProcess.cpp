#include "CompilerProcess.h"

#include <QDir>
#include <QProcess>
#include <QTimer>

#include "Printable.h"

namespace {

// The last lines of the compiler's output that a failure box shows.
constexpr int kLastLines = 8;
// A line longer than this is kept only in part.
constexpr int kLongestLine = 65536;

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

}  // namespace

TCompilerProcess::TCompilerProcess(QObject* parent) : QObject(parent) {}

TCompilerProcess::~TCompilerProcess()
{
    if (process_)
        Stop();
}

void TCompilerProcess::Start(const QString& compiler, const QStringList& arguments, const QString& folder,
                             const QString& sourceName, const TCompilerKindWords& words, int timeLimit)
{
    running_ = true;
    compiler_ = compiler;
    timeLimit_ = timeLimit;
    sourceName_ = sourceName;
    words_ = words;
    partial_.clear();
    dropping_ = false;
    result_ = TResult();
    lastLines_.clear();
    outputBytes_ = 0;

    group_ = std::make_unique<kodrel::os::TProcessGroup>();
    process_ = new QProcess(this);
    process_->setProgram(compiler);
    process_->setArguments(arguments);
    process_->setWorkingDirectory(folder);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    // Nothing to read: a compiler that reads its input ends at once.
    process_->setStandardInputFile(QProcess::nullDevice());
#ifndef Q_OS_WIN
    process_->setChildProcessModifier([] { kodrel::os::LeadNewProcessGroup(); });
#endif
    connect(process_, &QProcess::readyRead, this, &TCompilerProcess::ReadOutput);
    connect(process_, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        ReadOutput();
        if (process_)
            ProcessFinished(exitCode, status == QProcess::CrashExit);
    });
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ProcessError();
    });
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &TCompilerProcess::TimeUp);
    timer_->start(timeLimit);
    process_->start();
    // Taken into the group at once, not when the start is told later: a
    // stop (the window closed right after the run began) finds it there.
    if (process_ && process_->processId() > 0)
        group_->Adopt(process_->processId());
}

// One line of the output, its line end left out.
void TCompilerProcess::TakeLine(const QByteArray& bytes)
{
    QString line = DecodeCompilerLine(bytes);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    if (!line.trimmed().isEmpty()) {
        lastLines_ << line;
        if (lastLines_.size() > kLastLines)
            lastLines_.removeFirst();
    }
    const TCompilerLine parsed = ParseCompilerLine(line, sourceName_, words_);
    if (parsed.Message)
        result_.Messages.push_back(*parsed.Message);
    if (parsed.ToolFailure && !result_.ToolFailure) {
        result_.ToolFailure = true;
        result_.FailureNumber = parsed.Number;
    }
}

// The output as it comes, a line at a time; what goes past the bounds stops
// the compiler.
void TCompilerProcess::ReadOutput()
{
    while (process_ && process_->bytesAvailable() > 0) {
        const QByteArray chunk = process_->read(65536);
        outputBytes_ += chunk.size();
        qsizetype from = 0;
        qsizetype end;
        while ((end = chunk.indexOf('\n', from)) >= 0) {
            if (!dropping_) {
                partial_ += chunk.mid(from, end - from);
                TakeLine(partial_.left(kLongestLine));
            }
            partial_.clear();
            dropping_ = false;
            from = end + 1;
        }
        if (!dropping_)
            partial_ += chunk.mid(from);
        // A line without end is kept only in part: its start is taken, the
        // rest of it dropped as it comes.
        if (partial_.size() > kLongestLine) {
            TakeLine(partial_.left(kLongestLine));
            partial_.clear();
            dropping_ = true;
        }
        if (outputBytes_ > kMaxOutputBytes || result_.Messages.size() > kMaxMessages) {
            Stop();
            TellFailed(QStringLiteral("Компилятор «%1» вывел слишком много (больше %2 МБ или %3 сообщений) и был "
                                      "остановлен. Последние строки его вывода:\n%4")
                           .arg(Native(compiler_))
                           .arg(kMaxOutputBytes / (1024 * 1024))
                           .arg(kMaxMessages)
                           .arg(LastLines()));
            return;
        }
    }
}

QString TCompilerProcess::LastLines() const
{
    QStringList shown;
    for (const QString& line : lastLines_)
        shown << PrintableLine(line);
    return shown.join(QLatin1Char('\n'));
}

void TCompilerProcess::ProcessFinished(int exitCode, bool crashed)
{
    // What the compiler left running in its group goes with it.
    group_->Stop();
    Release();
    if (!partial_.isEmpty()) {
        TakeLine(partial_);
        partial_.clear();
    }
    result_.ExitCode = exitCode;
    result_.Crashed = crashed;
    result_.LastLines = LastLines();
    QMetaObject::invokeMethod(
        this,
        [this, result = result_] {
            running_ = false;
            emit Finished(result);
        },
        Qt::QueuedConnection);
}

void TCompilerProcess::ProcessError()
{
    if (!process_)
        return;
    const QString error = process_->errorString();
    Release();
    TellFailed(QStringLiteral("Не удалось запустить компилятор «%1»: %2").arg(Native(compiler_), error));
}

void TCompilerProcess::TimeUp()
{
    if (!process_)
        return;
    Stop();
    TellFailed(QStringLiteral("Компилятор «%1» не завершил работу за %2 с и был остановлен")
                   .arg(Native(compiler_))
                   .arg(timeLimit_ / 1000.0, 0, 'g', 3));
}

void TCompilerProcess::TellFailed(const QString& message)
{
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            running_ = false;
            emit Failed(message);
        },
        Qt::QueuedConnection);
}

// The compiler and all it started are stopped at once. Its process object
// goes once the system has told it so, without waiting for it here, and
// outlives this object: deleted with it while the compiler still ran, it
// would wait for the end on the window's thread.
void TCompilerProcess::Stop()
{
    QProcess* process = process_;
    process->disconnect(this);
    group_->Stop();
    process->setParent(nullptr);
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process_ = nullptr;
    Release();
}

// The compiler has ended, one way or another.
void TCompilerProcess::Release()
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
