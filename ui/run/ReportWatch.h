#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QTimer;

// Reads the report that kodrel-run leaves beside the program it started:
// that the program runs, then how it ended. Told at once where the system
// can tell a change of the folder, and looked at a few times a second for
// the rest.
class TReportWatch : public QObject {
    Q_OBJECT

public:
    explicit TReportWatch(QObject* parent = nullptr);

    // Watches the report in `folder` of `program`, just given to a terminal,
    // which has `startLimit` milliseconds to start it. An earlier program's
    // report is no longer watched.
    void Watch(const QString& folder, const QString& program, int startLimit);

    // Asks kodrel-run to stop the program watched, which has started and
    // not ended; its end then comes as Ended ("Программа остановлена").
    // False when there is no such program, or nobody left to ask.
    bool Stop();
    // Whether the program watched has started and not ended.
    bool Running() const;

signals:
    // The program runs.
    void Started();
    // The program has ended; the sentence says how.
    void Ended(const QString& sentence);
    // The program could not be started, or the terminal did not start it in
    // time; the message says so for the error box.
    void Failed(const QString& message);

private:
    void Read();

    QTimer* poll_;
    QFileSystemWatcher* watcher_;
    QElapsedTimer watched_;
    QString report_;
    QString program_;
    int startLimit_ = 0;
    bool started_ = false;
    qint64 console_ = 0;  // kodrel-run's process, from the report
};
