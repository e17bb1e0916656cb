#include "ProgramRunner.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include "CompilerFailure.h"
#include "CompilerLocation.h"
#include "ReportWatch.h"
#include "RunFolders.h"
#include "Terminal.h"

namespace {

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

}  // namespace

TProgramRunner::TProgramRunner(QObject* parent)
    : QObject(parent), folders_(std::make_unique<TRunFolders>()), compiler_(new TCompilerProcess(this))
{
    connect(compiler_, &TCompilerProcess::Finished, this, &TProgramRunner::CompilerFinished);
    connect(compiler_, &TCompilerProcess::Failed, this, &TProgramRunner::Failed);
}

// The compiler is stopped before the folder it works in goes.
TProgramRunner::~TProgramRunner()
{
    delete compiler_;
}

void TProgramRunner::Run(const QByteArray& source)
{
    if (compiler_->Running())
        return;
    const TFoundCompiler found = FindCompiler();
    if (found.Path.isEmpty()) {
        emit Failed(found.Failure);
        return;
    }
    compilerPath_ = found.Path;
    if (compilerPath_ != messagesOf_) {
        messagesOf_ = compilerPath_;
        messageFile_ = FindMessageFile(compilerPath_);
        words_ = TCompilerKindWords();
        if (!messageFile_.isEmpty())
            words_.AddMessageFile(messageFile_);
    }
    TRunFolders::TFailure failure = folders_->MakeRunFolder();
    if (failure.isEmpty())
        failure = folders_->WriteFile(kSourceName, source);
    if (!failure.isEmpty()) {
        emit Failed(failure);
        return;
    }
    emit CompilingStarted();
    compiler_->Start(compilerPath_, CompilerArguments(messageFile_) << kSourceName, folders_->Folder(), kSourceName,
                     words_, timeLimit_);
}

QString TProgramRunner::ToolFailureMessage(const TCompilerProcess::TResult& result) const
{
    QString cause;
    switch (kodrel::compiler::ClassifyToolFailure(result.FailureNumber, result.LastLines.toStdString())) {
    case kodrel::compiler::TToolFailure::Linker:
        cause = QStringLiteral("Вероятная причина: нет компоновщика ld или он не смог собрать программу; в Debian "
                               "и Ubuntu он в пакете binutils («sudo apt install binutils»).");
        break;
    case kodrel::compiler::TToolFailure::CannotWrite:
        cause = QStringLiteral("Вероятная причина: диск заполнен или в папку %1 нельзя писать.")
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
    if (result.Crashed) {
        emit Failed(QStringLiteral("Компилятор «%1» аварийно завершился (сигнал %2), программа не скомпилирована. "
                                   "Последние строки его вывода:\n%3")
                        .arg(Native(compilerPath_))
                        .arg(result.ExitCode)
                        .arg(result.LastLines.isEmpty() ? QStringLiteral("(нет)") : result.LastLines));
        return;
    }
    if (result.ToolFailure) {
        emit Failed(ToolFailureMessage(result));
        return;
    }
    if (std::any_of(result.Messages.begin(), result.Messages.end(), [](const auto& m) { return m.IsError(); })) {
        emit CompileFailed(result.Messages);
        return;
    }
    if (const TRunFolders::TFailure failure = folders_->CheckBeforeStart(); !failure.isEmpty()) {
        emit Failed(failure);
        return;
    }
    const QString program = QDir(folders_->Folder()).filePath(ProgramName());
    if (result.ExitCode != 0 || !QFileInfo::exists(program)) {
        // A failure that names no place in the program.
        emit Failed(QStringLiteral("Компиляция не удалась (код завершения %1):\n%2")
                        .arg(result.ExitCode)
                        .arg(result.LastLines));
        return;
    }
    const QString console = consoleProgram_.isEmpty() ? DefaultConsoleProgram() : consoleProgram_;
    if (const QString failure = StartInTerminal(console, program, folders_->Folder()); !failure.isEmpty()) {
        emit Failed(failure);
        return;
    }
    warnings_ = result.Messages;
    program_ = program;
    if (!report_) {
        report_ = new TReportWatch(this);
        connect(report_, &TReportWatch::Started, this, [this] { emit Started(program_, warnings_); });
        connect(report_, &TReportWatch::Ended, this, &TProgramRunner::Ended);
        connect(report_, &TReportWatch::Failed, this, &TProgramRunner::Failed);
    }
    report_->Watch(folders_->Folder(), program, startLimit_);
}

bool TProgramRunner::StopProgram()
{
    return report_ && report_->Stop();
}

bool TProgramRunner::ProgramRuns() const
{
    return report_ && report_->Running();
}
