/*
 * Takes a program from source text to a finished run: finds the compiler, writes the source into a
 * new run folder, compiles it in the background, starts the result in a terminal and watches its
 * report. Each stage goes on from the signal of the one before, so Run returns while the compiler
 * still works. Until the terminal has started, the folder belongs to the current compile; then it
 * joins runs_, and Tidy removes it when both its terminal and its program are done. Only the
 * newest run is watched, and it is the last in runs_.
 */
#include "ProgramRunner.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "CompilerFailure.h"
#include "CompilerLocation.h"
#include "ReportWatch.h"
#include "RunFolders.h"
#include "RunReport.h"
#include "Terminal.h"

namespace {

// The same name goes to the compiler and to the reader of its messages, which drops those about
// other files. ProgramName and the object file removed after compiling follow from it.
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

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// How often the kept runs are looked at for their end.
constexpr int kTidyEvery = 500;

}  // namespace

TProgramRunner::TProgramRunner(QObject* parent)
    : QObject(parent),
      folders_(std::make_unique<TRunFolders>()),
      compiler_(new TCompilerProcess(this)),
      tidy_(new QTimer(this))
{
    connect(compiler_, &TCompilerProcess::Finished, this, &TProgramRunner::CompilerFinished);
    connect(compiler_, &TCompilerProcess::Failed, this, &TProgramRunner::Fail);
    tidy_->setInterval(kTidyEvery);
    connect(tidy_, &QTimer::timeout, this, &TProgramRunner::Tidy);
}

// The compiler is stopped before the folder it works in goes.
TProgramRunner::~TProgramRunner()
{
    // As a child it would otherwise be deleted by QObject's destructor, which runs after folders_
    // has been destroyed.
    delete compiler_;
}

void TProgramRunner::Run(const QByteArray& source)
{
    // A call during a compile is ignored without a signal. Running turns false just before the end
    // is told, so a slot for that end may call Run again.
    if (compiler_->Running())
        return;
    const TFoundCompiler found = FindCompiler();
    if (found.Path.isEmpty()) {
        emit Failed(found.Failure);
        return;
    }
    compilerPath_ = found.Path;
    // The message file is looked for and read again only when the compiler's path changes. The
    // words start afresh then, so those of the former compiler do not stay; without a message file
    // the English ones remain.
    if (compilerPath_ != messagesOf_) {
        messagesOf_ = compilerPath_;
        messageFile_ = FindMessageFile(compilerPath_);
        words_ = TCompilerKindWords();
        if (!messageFile_.isEmpty())
            words_.AddMessageFile(messageFile_);
    }
    // Room for this run's folder among those kept.
    Tidy();
    // Runs that have ended went in Tidy. If there are still too many, the oldest goes even though
    // its terminal may be open.
    while (runs_.size() >= kKeptRuns)
        RemoveRun(0);
    TRunFolders::TFailure failure = folders_->MakeRunFolder();
    if (!failure.isEmpty()) {
        // There is no folder to remove yet, so the signal is sent directly; once the folder is
        // made, Fail removes it as well.
        emit Failed(failure);
        return;
    }
    failure = folders_->WriteFile(kSourceName, source);
    if (!failure.isEmpty()) {
        Fail(failure);
        return;
    }
    // Sent before Start, whose outcome comes only from the event loop, so a listener hears of the
    // start before the end.
    emit CompilingStarted();
    compiler_->Start(compilerPath_, CompilerArguments(messageFile_) << kSourceName, folders_->Folder(), kSourceName,
                     words_, timeLimit_);
}

// Fits only a run whose folder is not yet in runs_; a later failure goes through WatchFailed,
// which leaves the folder to Tidy.
void TProgramRunner::Fail(const QString& message)
{
    folders_->RemoveRunFolder(folders_->Folder());
    emit Failed(message);
}

QString TProgramRunner::FullDiskMessage(const QString& lastLines) const
{
    return QStringLiteral("Ошибка не в программе: диск заполнен, в папке %1 не осталось места (или исчерпана "
                          "дисковая квота), и компилятор не смог записать программу. Освободите место на диске "
                          "или укажите другую временную папку в переменной окружения TMPDIR.\n\nПоследние строки "
                          "вывода компилятора:\n%2")
        .arg(Native(folders_->Folder()), lastLines);
}

QString TProgramRunner::ToolFailureMessage(const TCompilerProcess::TResult& result) const
{
    QString cause;
    // The number is that of the first tool failure, or 0 when the compiler showed none; the last
    // lines are passed along with it.
    switch (kodrel::compiler::ClassifyToolFailure(result.FailureNumber, result.LastLines.toStdString())) {
    case kodrel::compiler::TToolFailure::DiskFull:
        return FullDiskMessage(result.LastLines);
    case kodrel::compiler::TToolFailure::Linker:
        cause = QStringLiteral("Вероятная причина: нет компоновщика ld или он не смог собрать программу; в Debian "
                               "и Ubuntu он в пакете binutils («sudo apt install binutils»).");
        break;
    case kodrel::compiler::TToolFailure::CannotWrite:
        cause = QStringLiteral("Вероятная причина: в папку %1 нельзя писать.")
                    .arg(Native(folders_->Folder()));
        break;
    case kodrel::compiler::TToolFailure::Other:
        cause = QStringLiteral("Проверьте, что Free Pascal установлен полностью.");
        break;
    }
    return QStringLiteral("Ошибка не в программе: компилятор не смог собрать её. %1\n\nПоследние строки вывода "
                          "компилятора:\n%2")
        .arg(cause, result.LastLines);
}

void TProgramRunner::CompilerFinished(const TCompilerProcess::TResult& result)
{
    // The order of the checks decides what the user is told. After a crash or a tool failure the
    // list of messages is not shown, even if it holds errors in the program.
    if (result.Crashed) {
        Fail(QStringLiteral("Компилятор «%1» аварийно завершился (сигнал %2), программа не скомпилирована. "
                            "Последние строки его вывода:\n%3")
                 .arg(Native(compilerPath_))
                 .arg(result.ExitCode)
                 .arg(result.LastLines.isEmpty() ? QStringLiteral("(нет)") : result.LastLines));
        return;
    }
    if (result.ToolFailure) {
        Fail(ToolFailureMessage(result));
        return;
    }
    // Warnings, notes and hints do not end the run here; they are kept for later.
    if (std::any_of(result.Messages.begin(), result.Messages.end(), [](const auto& m) { return m.IsError(); })) {
        folders_->RemoveRunFolder(folders_->Folder());
        emit CompileFailed(result.Messages);
        return;
    }
    if (const TRunFolders::TFailure failure = folders_->CheckBeforeStart(); !failure.isEmpty()) {
        emit Failed(failure);
        return;
    }
    const QString folder = folders_->Folder();
    const QString program = QDir(folder).filePath(ProgramName());
    // Both are needed: exit code 0 without a program file is a failure too.
    if (result.ExitCode != 0 || !QFileInfo::exists(program)) {
        // A failure that names no place in the program.
        Fail(kodrel::compiler::SaysDiskFull(result.LastLines.toStdString())
                 ? FullDiskMessage(result.LastLines)
                 : QStringLiteral("Компиляция не удалась (код завершения %1):\n%2")
                       .arg(result.ExitCode)
                       .arg(result.LastLines));
        return;
    }
    // The object file is not needed to run the program.
    QFile::remove(QDir(folder).filePath(QStringLiteral("prog.o")));
    const QString console = consoleProgram_.isEmpty() ? DefaultConsoleProgram() : consoleProgram_;
    const TTerminalStart terminal = StartInTerminal(folders_->TerminalPath(console), program, folder);
    if (!terminal.Failure.isEmpty()) {
        Fail(terminal.Failure);
        return;
    }
    // No errors are left among these. They are sent with Started, and the warnings are counted
    // when the program ends.
    warnings_ = result.Messages;
    program_ = program;
    // The watch moves to the new run, so Tidy may now judge the older ones by their own reports
    // and terminals.
    for (TRun& run : runs_)
        run.Watched = false;
    // Added before Watch is called, because WatchEnded and WatchFailed take the last entry for the
    // watched run.
    runs_.push_back({folder, terminal.Process, true, false});
    tidy_->start();
    // Made at the first start and used again for later runs. The slot for Started reads program_
    // and warnings_ when the signal comes, so both must be set before Watch.
    if (!report_) {
        report_ = new TReportWatch(this);
        connect(report_, &TReportWatch::Started, this, [this] { emit Started(program_, warnings_); });
        connect(report_, &TReportWatch::Ended, this, &TProgramRunner::WatchEnded);
        connect(report_, &TReportWatch::Failed, this, &TProgramRunner::WatchFailed);
    }
    emit Starting();
    report_->Watch(folder, program, startLimit_, terminal);
}

void TProgramRunner::WatchEnded(const kodrel::run::TReport& report)
{
    // The list may be empty if the run has been removed meanwhile.
    if (!runs_.isEmpty())
        runs_.back().Watched = false;
    Tidy();
    QString sentence = QString::fromStdString(kodrel::run::EndSentence(report));
    // Notes and hints are not counted as warnings.
    const auto warnings = std::count_if(warnings_.begin(), warnings_.end(),
                                        [](const TCompilerMessage& m) { return m.Kind == TCompilerMessage::Warning; });
    if (warnings > 0)
        sentence += QStringLiteral(". Предупреждений компилятора: %1").arg(warnings);
    emit Ended(sentence, report.End == kodrel::run::TEnd::RuntimeError ? report.Line : 0);
}

// The program will not start: its folder goes once its terminal is gone.
void TProgramRunner::WatchFailed(const QString& message)
{
    if (!runs_.isEmpty()) {
        runs_.back().Watched = false;
        // No end can be expected in this run's report, so the mark takes its place in Tidy's test.
        runs_.back().Abandoned = true;
    }
    Tidy();
    emit Failed(message);
}

// Called by the timer, before a new run and after a watch is over. A run stays while it is
// watched, while its terminal is open or while its report shows no end, unless it was abandoned.
void TProgramRunner::Tidy()
{
    for (int i = 0; i < runs_.size();) {
        const TRun& run = runs_[i];
        // A run without a terminal process to ask counts as having none open.
        const bool terminalGone = !run.Terminal || run.Terminal->Ended();
        // The report is read last, only when the cheaper tests have passed. After a removal the
        // index stays, since the next run moves into its place.
        if (!run.Watched && terminalGone &&
            (run.Abandoned || ReadReport(run.Folder).End != kodrel::run::TEnd::None))
            RemoveRun(i);
        else
            ++i;
    }
    unreaped_.erase(std::remove_if(unreaped_.begin(), unreaped_.end(), [](const auto& t) { return t->Ended(); }),
                    unreaped_.end());
    // Terminals whose folders are already gone keep the timer going until they end. The next
    // successful start sets it running again.
    if (runs_.isEmpty() && unreaped_.isEmpty())
        tidy_->stop();
}

void TProgramRunner::RemoveRun(int index)
{
    // Taken out as a copy, which keeps the terminal at hand after the entry is gone. One still
    // open moves to unreaped_, where Tidy goes on asking whether it has ended.
    const TRun run = runs_.takeAt(index);
    folders_->RemoveRunFolder(run.Folder);
    if (run.Terminal && !run.Terminal->Ended())
        unreaped_.push_back(run.Terminal);
}

bool TProgramRunner::StopProgram()
{
    // There is no watch before the first program has started, and the answer is then false.
    return report_ && report_->Stop();
}

bool TProgramRunner::ProgramRuns() const
{
    return report_ && report_->Running();
}
