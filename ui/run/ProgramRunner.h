#pragma once

#include <memory>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "CompilerOutput.h"
#include "CompilerProcess.h"
#include "RunReport.h"

class QTimer;
class TReportWatch;
class TRunFolders;
namespace kodrel::os {
class TChildProcess;
}

// Compiles a program with Free Pascal and starts it in a terminal window of
// its own, through kodrel-run, which holds the terminal open until the
// learner has read how the program ended and reports that end back.
//
// Its pieces: the compiler found (CompilerLocation), the run's folder
// (RunFolders), the compiler's process with its bounds (CompilerProcess),
// the cause of a failure that is not the program's (CompilerFailure), the
// terminal (Terminal) and the report of the started program (ReportWatch).
class TProgramRunner : public QObject {
    Q_OBJECT

public:
    explicit TProgramRunner(QObject* parent = nullptr);
    ~TProgramRunner() override;

    // Starts a run with the program's bytes, as a save would write them.
    // What comes of it is told by the signals below, each run ending in
    // exactly one of CompileFailed, Failed and Started (Starting before
    // these two once the terminal has been given the program); a started
    // program later tells its end by Ended.
    void Run(const QByteArray& source);

    // Stops the program started last while it runs, with all it started;
    // its end comes as Ended. False when no program of it runs any more.
    bool StopProgram();
    // Whether the program started last runs.
    bool ProgramRuns() const;

    // The most run folders kept at once: those of programs that may still
    // run, the oldest going first. A run's folder goes as soon as its
    // program has ended and its terminal is gone.
    static constexpr int kKeptRuns = 3;

    // How long the compiler may take before it is stopped (60 s), and how
    // long the terminal may take to start the program (30 s), for the runs
    // that start from now on.
    void SetTimeLimit(int milliseconds) { timeLimit_ = milliseconds; }
    void SetStartLimit(int milliseconds) { startLimit_ = milliseconds; }
    // The console program that holds the terminal: kodrel-run beside the
    // application unless another is named.
    void SetConsoleProgram(const QString& path) { consoleProgram_ = path; }

signals:
    void CompilingStarted();
    // The program has errors; the messages that concern it, warnings too.
    void CompileFailed(const QList<TCompilerMessage>& messages);
    // Something outside the program failed; the message says what, in
    // Russian, for the error box.
    void Failed(const QString& message);
    // The compiler has made the program and a terminal has been given it;
    // the terminal has yet to start it.
    void Starting();
    // The program runs in a terminal; the compiler's warnings, notes and
    // hints about it, if any.
    void Started(const QString& program, const QList<TCompilerMessage>& warnings);
    // The program started last has ended; the sentence says how (with the
    // number of the compiler's warnings where there were any), and `line`
    // is the line of the program its runtime error names, 0 when none.
    void Ended(const QString& sentence, int line);

private:
    void CompilerFinished(const TCompilerProcess::TResult& result);
    QString ToolFailureMessage(const TCompilerProcess::TResult& result) const;
    QString FullDiskMessage(const QString& lastLines) const;
    // A run's end: its folder goes, and the failure goes to the box.
    void Fail(const QString& message);
    void WatchEnded(const kodrel::run::TReport& report);
    void WatchFailed(const QString& message);
    // Removes the folders of the runs that are over, and the oldest beyond
    // the most kept.
    void Tidy();
    void RemoveRun(int index);

    int timeLimit_ = 60000;
    int startLimit_ = 30000;
    QString consoleProgram_;

    std::unique_ptr<TRunFolders> folders_;
    TCompilerProcess* compiler_;
    QString compilerPath_;
    // The message words of the compiler used last, and its message file.
    QString messagesOf_;
    QString messageFile_;
    TCompilerKindWords words_;

    // The program started last: its report, made on the first start.
    TReportWatch* report_ = nullptr;
    QString program_;
    QList<TCompilerMessage> warnings_;

    // The runs whose folders are kept, oldest first: their terminals, and
    // whether the run is still watched (its folder then stays until the
    // watch has told its end) or its program will never start.
    struct TRun {
        QString Folder;
        std::shared_ptr<kodrel::os::TChildProcess> Terminal;
        bool Watched = false;
        bool Abandoned = false;
    };
    QList<TRun> runs_;
    // Terminals of runs whose folders went while they still ran: waited for
    // without blocking, so that none is left a zombie.
    QList<std::shared_ptr<kodrel::os::TChildProcess>> unreaped_;
    QTimer* tidy_;
};
