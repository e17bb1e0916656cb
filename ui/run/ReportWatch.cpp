/*
 * Follows one compiled program from the moment a terminal is given it until its end, by reading
 * the report in the run's folder again and again. Watch resets the state and starts the timer; the
 * timer and the folder watcher both lead to Read, which moves from waiting for the start to
 * waiting for the end. The running timer is itself part of the state: it is stopped before Failed
 * or Ended goes out, and Running and Stop rely on that. Watch has to come first, as it supplies
 * the folder, the terminal and the limit that Read uses.
 */
#include "ReportWatch.h"

#include <cstring>

#include <QDir>
#include <QFileSystemWatcher>
#include <QStringList>
#include <QTimer>

#include "Printable.h"
#include "RunReport.h"
#include "StopRequest.h"
#include "SystemText.h"

namespace {

// How often the report is read while the program starts, and while it runs.
constexpr int kStartingPoll = 100;
constexpr int kRunningPoll = 250;
// The most of a report read, and of the terminal's output shown.
constexpr std::size_t kMostReport = 4096;
constexpr std::size_t kMostOutput = 4096;
constexpr int kOutputLines = 8;

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

}  // namespace

kodrel::run::TReport ReadReport(const QString& folder)
{
    std::string bytes;
    if (!kodrel::os::ReadRegularFile(SystemPath(QDir(folder).filePath(QString::fromLatin1(kodrel::run::kReportName))),
                                     kMostReport, bytes))
        return {};
    return kodrel::run::ParseReport(bytes);
}

TReportWatch::TReportWatch(QObject* parent)
    : QObject(parent), poll_(new QTimer(this)), watcher_(new QFileSystemWatcher(this))
{
    connect(poll_, &QTimer::timeout, this, &TReportWatch::Read);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &TReportWatch::Read);
}

void TReportWatch::Watch(const QString& folder, const QString& program, int startLimit, const TTerminalStart& terminal)
{
    folder_ = folder;
    program_ = program;
    terminal_ = terminal;
    startLimit_ = startLimit;
    started_ = false;
    console_ = 0;
    // Both clocks belong to this watch alone: the start limit counts from here, and terminalGone_
    // stays invalid until Read first sees the terminal ended.
    watched_.start();
    terminalGone_.invalidate();
    // Qt warns when removePaths is given an empty list, as it would be on the first watch.
    if (!watcher_->directories().isEmpty())
        watcher_->removePaths(watcher_->directories());
    watcher_->addPath(folder);
    poll_->start(kStartingPoll);
}

// The box's text for a terminal that ended without starting the program.
QString TReportWatch::TerminalEnded() const
{
    // Needs a terminal with a process; Read calls this only after seeing that process ended.
    const kodrel::os::TChildProcess& process = *terminal_.Process;
    std::string bytes;
    kodrel::os::ReadRegularFile(SystemPath(terminal_.Output), kMostOutput, bytes, true);
    QStringList lines;
    for (const QString& line : QString::fromLocal8Bit(bytes.data(), qsizetype(bytes.size())).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << PrintableLine(line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line);
    // Blank lines are already dropped, so with 11 lines left the first 3 go and the last 8 are
    // shown.
    if (lines.size() > kOutputLines)
        lines = lines.mid(lines.size() - kOutputLines);
    // The texts go in with one arg call, so a "%1" in the terminal's output or in a path is not
    // taken for a placeholder.
    return QStringLiteral("Терминал %1 завершил работу (%2), не запустив программу.\n\n%3\n\nСкомпилированная "
                          "программа: %4")
        .arg(Native(terminal_.Name),
             process.Signalled() ? QStringLiteral("сигнал %1").arg(process.Status())
                                 : QStringLiteral("код завершения %1").arg(process.Status()),
             lines.isEmpty() ? QStringLiteral("Терминал ничего не вывел.")
                             : QStringLiteral("Последние строки его вывода:\n") + lines.join(QLatin1Char('\n')),
             Native(program_));
}

void TReportWatch::Read()
{
    // A folder change can still arrive after the outcome was told; without this the same end would
    // be emitted twice.
    if (!poll_->isActive())
        return;
    // The terminal's end is looked at before the report, so that a report
    // written just before the end is not missed.
    const bool terminalEnded = !started_ && terminal_.Process && terminal_.Process->Ended();
    const kodrel::run::TReport report = ReadReport(folder_);
    if (!started_) {
        if (report.End == kodrel::run::TEnd::StartFailed) {
            poll_->stop();
            emit Failed(report.NoExec ? QStringLiteral("Программа %1 не запущена: папка смонтирована без права запуска "
                                                       "программ (noexec). Укажите другую временную папку в "
                                                       "переменной окружения TMPDIR")
                                            .arg(Native(program_))
                                      : QStringLiteral("Программа %1 не запущена: %2")
                                            .arg(Native(program_), SystemText(std::strerror(int(report.Code)))));
            return;
        }
        if (!report.Started) {
            if (terminalEnded) {
                const kodrel::os::TChildProcess& process = *terminal_.Process;
                const bool endedWell = !process.Signalled() && process.Status() == 0;
                // Started only once, so later readings measure from the first sight of the end.
                if (!terminalGone_.isValid())
                    terminalGone_.start();
                // One that may have handed the command over waits as long
                // as a terminal that still runs.
                const bool mayHaveHandedOver =
                    endedWell && (terminal_.Kind ? terminal_.Kind->HandsOver : terminalGone_.elapsed() < kHandOverGrace);
                // With exit status 0, an unknown terminal fails at the first reading 1000 ms or
                // more after its end was seen, and a known one that does not hand over fails at
                // once. A signal or another status fails at once for either.
                if (!mayHaveHandedOver) {
                    poll_->stop();
                    emit Failed(TerminalEnded());
                    return;
                }
            }
            if (watched_.elapsed() >= startLimit_) {
                poll_->stop();
                emit Failed(QStringLiteral("Терминал не запустил программу за %1 с. Скомпилированная программа: %2")
                                .arg(startLimit_ / 1000.0, 0, 'g', 3)
                                .arg(Native(program_)));
            }
            return;
        }
        // There is no return after this branch: a program that started and ended between two
        // readings gives Started and then Ended in one call.
        started_ = true;
        console_ = report.Console;
        poll_->setInterval(kRunningPoll);
        emit Started();
    }
    if (report.End != kodrel::run::TEnd::None) {
        // Stopped before the signal, so that a slot that calls Watch again keeps its newly started
        // timer.
        poll_->stop();
        emit Ended(report);
    }
}

bool TReportWatch::Running() const
{
    return started_ && poll_->isActive();
}

bool TReportWatch::Stop()
{
    // Running is tested first, since console_ is 0 until a report has told of the start.
    return Running() && kodrel::run::RequestStop(console_);
}
