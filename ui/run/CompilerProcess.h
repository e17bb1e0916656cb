#pragma once

#include <memory>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "CompilerOutput.h"
#include "RunSupport.h"

class QProcess;
class QTimer;

// One run of the compiler, in the background: in a process group of its own
// (a job object on Windows) that is stopped whole, with a time limit, and
// its output read as it comes, a line at a time, and bounded. Its input is
// the null device, and what it leaves running in its group when it ends is
// stopped then.
//
// Its end is told by exactly one of Finished and Failed, always from the
// event loop after the process's own signals have returned: a box opened
// over it, with its own event loop, never runs while the process object is
// still on the stack.
class TCompilerProcess : public QObject {
    Q_OBJECT

public:
    // What the compiler left, once it ended by itself.
    struct TResult {
        int ExitCode = 0;
        bool Crashed = false;
        QList<TCompilerMessage> Messages;  // about the program
        QString LastLines;                 // its last lines, printable, for a box
        bool ToolFailure = false;          // one of the compiler's own failures
        int FailureNumber = 0;             // the first one's number, 0 when none
    };

    // The most output a compiler may print, and the most messages kept.
    static constexpr qint64 kMaxOutputBytes = 4 * 1024 * 1024;
    static constexpr int kMaxMessages = 5000;

    explicit TCompilerProcess(QObject* parent = nullptr);
    // A compiler still running is stopped with all it started.
    ~TCompilerProcess() override;

    // Compiles `sourceName` in `folder`; the compiler is stopped after
    // `timeLimit` milliseconds.
    void Start(const QString& compiler, const QStringList& arguments, const QString& folder, const QString& sourceName,
               const TCompilerKindWords& words, int timeLimit);

    // A compile has started and its end has not been told yet.
    bool Running() const { return running_; }

signals:
    void Finished(const TCompilerProcess::TResult& result);
    // The compiler could not start, took too long or printed too much; the
    // message says so for the error box.
    void Failed(const QString& message);

private:
    void ReadOutput();
    void TakeLine(const QByteArray& bytes);
    void ProcessFinished(int exitCode, bool crashed);
    void ProcessError();
    void TimeUp();
    void Stop();
    void Release();
    void TellFailed(const QString& message);
    QString LastLines() const;

    bool running_ = false;
    QString compiler_;
    int timeLimit_ = 0;
    QString sourceName_;
    TCompilerKindWords words_;
    QProcess* process_ = nullptr;
    std::unique_ptr<kodrel::os::TProcessGroup> group_;
    QTimer* timer_ = nullptr;

    // The line not yet ended, the messages, the last lines for a failure
    // box, and how much came.
    QByteArray partial_;
    bool dropping_ = false;  // the rest of a line taken in part
    TResult result_;
    QStringList lastLines_;
    qint64 outputBytes_ = 0;
};
