#pragma once

#include <memory>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;
class QTemporaryDir;
class QTimer;

// One message of the compiler that concerns the program: its line as the
// compiler printed it, and the line and column it names.
struct TCompilerMessage {
    enum TKind { Error, Fatal, Warning };
    TKind Kind = Error;
    int Line = 0;
    int Column = 0;
    QString Text;
    bool IsError() const { return Kind != Warning; }
};

// The messages of Free Pascal's output that name a place in the source file,
// in the compiler's order: "prog.pas(12,9) Error: Illegal expression".
QList<TCompilerMessage> ParseCompilerOutput(const QString& output, const QString& sourceName);

// Compiles a program with Free Pascal and starts it in a terminal window of
// its own. Each run writes the program into a new folder inside a private
// temporary folder (only the user may enter it), which goes with this object,
// so a program still running from an earlier run is never overwritten. The
// compiler runs in the background; every outside program is started with an
// argument list, never through a shell.
//
// The compiler is the executable that KODREL_FPC names, else "fpc" on PATH.
// The terminal is the one TERMINAL names (called as "$TERMINAL -e PROGRAM"),
// else the first found of x-terminal-emulator, gnome-terminal, konsole,
// xfce4-terminal and xterm; on Windows, a new console window.
class TProgramRunner : public QObject {
    Q_OBJECT

public:
    explicit TProgramRunner(QObject* parent = nullptr);
    ~TProgramRunner() override;

    // Starts a run with the program's bytes, as a save would write them.
    // What comes of it is told by the signals below, each run ending in
    // exactly one of CompileFailed, Failed and Started.
    void Run(const QByteArray& source);

    // How long the compiler may take before it is stopped: 60 s unless a
    // test shortens it.
    static void SetTimeLimit(int milliseconds);

signals:
    void CompilingStarted();
    // The program has errors; the messages that concern it, warnings too.
    void CompileFailed(const QList<TCompilerMessage>& messages);
    // Something outside the program failed; the message says what, in
    // Russian, for the error box.
    void Failed(const QString& message);
    // The program has been started in a terminal.
    void Started(const QString& program);

private:
    void CompilerFinished(int exitCode);
    void CompilerError();
    void TimeUp();
    void End();
    QString Compiler(QString& failure) const;
    bool StartInTerminal(const QString& program, QString& failure) const;

    std::unique_ptr<QTemporaryDir> root_;
    int runs_ = 0;
    QString folder_;
    QString compiler_;
    QProcess* process_ = nullptr;
    QTimer* timer_ = nullptr;
};
