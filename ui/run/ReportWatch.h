#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include "RunReport.h"
#include "Terminal.h"

class QFileSystemWatcher;
class QTimer;

// kodrel-run's report in a run's folder, read only where it is a regular
// file, opened without following a link and without waiting: a FIFO, a link
// or a folder in its place is taken for no report.
kodrel::run::TReport ReadReport(const QString& folder);

// Reads the report that kodrel-run leaves beside the program it started:
// that the program runs, then how it ended. Told at once where the system
// can tell a change of the folder, and looked at a few times a second for
// the rest. The terminal is looked after too: one that ends before the
// program has started is told at once, with its exit status and its last
// lines (one that may hand the command over to an instance already running
// and end, when it ended well, only at the start limit; one not known, a
// second later).
class TReportWatch : public QObject {
    Q_OBJECT

public:
    // How long a terminal not known may take to start the program after it
    // has ended well: it may have handed the command over.
    static constexpr int kHandOverGrace = 1000;

    explicit TReportWatch(QObject* parent = nullptr);

    // Watches the report in `folder` of `program`, just given to a terminal,
    // which has `startLimit` milliseconds to start it. An earlier program's
    // report is no longer watched.
    void Watch(const QString& folder, const QString& program, int startLimit, const TTerminalStart& terminal);

    // Asks kodrel-run to stop the program watched, which has started and
    // not ended; its end then comes as Ended ("Программа остановлена").
    // False when there is no such program, or nobody left to ask.
    bool Stop();
    // Whether the program watched has started and not ended.
    bool Running() const;

signals:
    // The program runs.
    void Started();
    // The program has ended: the report.
    void Ended(const kodrel::run::TReport& report);
    // The program could not be started, or the terminal did not start it in
    // time; the message says so for the error box.
    void Failed(const QString& message);

private:
    void Read();
    QString TerminalEnded() const;

    QTimer* poll_;
    QFileSystemWatcher* watcher_;
    QElapsedTimer watched_;
    QElapsedTimer terminalGone_;  // since the terminal was seen ended
    QString folder_;
    QString program_;
    TTerminalStart terminal_;
    int startLimit_ = 0;
    bool started_ = false;
    qint64 console_ = 0;  // kodrel-run's process, from the report
};
