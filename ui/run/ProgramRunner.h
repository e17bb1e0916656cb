#pragma once

#include <memory>

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "CompilerOutput.h"
#include "RunSupport.h"

class QFileSystemWatcher;
class QProcess;
class QTimer;

// Compiles a program with Free Pascal and starts it in a terminal window of
// its own, through kodrel-run, which holds the terminal open until the
// learner has read how the program ended and reports that end back.
//
// Each run writes the program into a new folder inside a private folder
// (only the user may enter it) in the user's runtime folder, else in the
// temporary folder. The private folder is checked before every run and
// before every start: one that another user swapped is refused, one that is
// gone is made again. It goes with this object, so a program still running
// from an earlier run is never overwritten. The compiler runs in the
// background in a process group of its own, which is stopped whole; its
// output is read as it comes and bounded. Every outside program is started
// with an argument list, never through a shell.
//
// The compiler is the executable that KODREL_FPC names, else "fpc" on PATH,
// called with range, overflow and input/output checks and line information,
// and with Free Pascal's Russian messages where its message file is found
// beside the compiler. The terminal is the one TERMINAL names (a program and
// its arguments, called with "-e"), else the first found of
// x-terminal-emulator, gnome-terminal, konsole, xfce4-terminal and xterm; on
// Windows, a new console window.
class TProgramRunner : public QObject {
    Q_OBJECT

public:
    explicit TProgramRunner(QObject* parent = nullptr);
    ~TProgramRunner() override;

    // Starts a run with the program's bytes, as a save would write them.
    // What comes of it is told by the signals below, each run ending in
    // exactly one of CompileFailed, Failed and Started; a started program
    // later tells its end by Ended.
    void Run(const QByteArray& source);

    // How long the compiler may take before it is stopped (60 s), and how
    // long the terminal may take to start the program (30 s), for the runs
    // that start from now on.
    void SetTimeLimit(int milliseconds) { timeLimit_ = milliseconds; }
    void SetStartLimit(int milliseconds) { startLimit_ = milliseconds; }
    // The console program that holds the terminal: kodrel-run beside the
    // application unless another is named.
    void SetConsoleProgram(const QString& path) { consoleProgram_ = path; }

    // Free Pascal's Russian message file beside a compiler, empty when none.
    static QString MessageFileFor(const QString& compiler);
    // The compiler's switches besides the source's name.
    static QStringList CompilerArguments(const QString& messageFile);

    // Removes the private folders that an instance of this user which no
    // longer runs has left (one ended by SIGKILL, say).
    static void RemoveLeftFolders();

    // The most output a compiler may print, and the most messages kept.
    static constexpr qint64 kMaxOutputBytes = 4 * 1024 * 1024;
    static constexpr int kMaxMessages = 5000;

signals:
    void CompilingStarted();
    // The program has errors; the messages that concern it, warnings too.
    void CompileFailed(const QList<TCompilerMessage>& messages);
    // Something outside the program failed; the message says what, in
    // Russian, for the error box.
    void Failed(const QString& message);
    // The program runs in a terminal; the compiler's warnings, notes and
    // hints about it, if any.
    void Started(const QString& program, const QList<TCompilerMessage>& warnings);
    // The program started last has ended; the sentence says how.
    void Ended(const QString& sentence);

private:
    void ReadOutput();
    void TakeLine(const QByteArray& bytes);
    void CompilerFinished(int exitCode, bool crashed);
    void CompilerError();
    void TimeUp();
    void StopCompiler();
    void End();
    void WatchReport();
    // Each step that can fail gives its failure, the message for the error
    // box, or an empty text when it went well.
    using TFailure = QString;
    TFailure FindCompiler();
    TFailure MakeRunFolder();
    TFailure MakePrivateFolder();
    TFailure WriteSource(const QByteArray& source) const;
    TFailure StartInTerminal(const QString& program) const;
    QString LastLines() const;

    int timeLimit_ = 60000;
    int startLimit_ = 30000;
    QString consoleProgram_;

    QString root_;  // the private folder, empty until made
    kodrel::os::TFolderIdentity rootIdentity_;
    int runs_ = 0;
    QString folder_;
    QString compiler_;
    QProcess* process_ = nullptr;
    std::unique_ptr<kodrel::os::TProcessGroup> group_;
    QTimer* timer_ = nullptr;

    // The compiler's message words; its output as it comes: the line not yet
    // ended, the messages, the last lines for a failure box, and how much
    // came.
    QString messagesOf_;   // the compiler that messageFile_ and words_ are of
    QString messageFile_;  // its Russian message file, empty when none
    TCompilerKindWords words_;
    QByteArray partial_;
    QList<TCompilerMessage> messages_;
    QStringList lastLines_;
    bool toolFailure_ = false;
    int failureNumber_ = 0;
    qint64 outputBytes_ = 0;

    // The report of the program started last.
    QTimer* watch_ = nullptr;
    QString report_;
    QFileSystemWatcher* watcher_ = nullptr;
    QElapsedTimer watched_;
    bool started_ = false;
    QList<TCompilerMessage> warnings_;
    QString program_;
};
