#include "ReportWatch.h"

#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QTimer>

#include "RunReport.h"
#include "StopRequest.h"
#include "SystemText.h"

namespace {

// How often the report is read while the program starts, and while it runs.
constexpr int kStartingPoll = 100;
constexpr int kRunningPoll = 250;

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

}  // namespace

TReportWatch::TReportWatch(QObject* parent)
    : QObject(parent), poll_(new QTimer(this)), watcher_(new QFileSystemWatcher(this))
{
    connect(poll_, &QTimer::timeout, this, &TReportWatch::Read);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &TReportWatch::Read);
}

void TReportWatch::Watch(const QString& folder, const QString& program, int startLimit)
{
    program_ = program;
    report_ = QDir(folder).filePath(QString::fromLatin1(kodrel::run::kReportName));
    startLimit_ = startLimit;
    started_ = false;
    console_ = 0;
    watched_.start();
    if (!watcher_->directories().isEmpty())
        watcher_->removePaths(watcher_->directories());
    watcher_->addPath(folder);
    poll_->start(kStartingPoll);
}

void TReportWatch::Read()
{
    if (!poll_->isActive())
        return;
    QFile file(report_);
    const kodrel::run::TReport report =
        file.open(QIODevice::ReadOnly) ? kodrel::run::ParseReport(file.read(4096).toStdString()) : kodrel::run::TReport();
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
            if (watched_.elapsed() >= startLimit_) {
                poll_->stop();
                emit Failed(QStringLiteral("Терминал не запустил программу за %1 с. Скомпилированная программа: %2")
                                .arg(startLimit_ / 1000.0, 0, 'g', 3)
                                .arg(Native(program_)));
            }
            return;
        }
        started_ = true;
        console_ = report.Console;
        poll_->setInterval(kRunningPoll);
        emit Started();
    }
    if (report.End != kodrel::run::TEnd::None) {
        poll_->stop();
        emit Ended(QString::fromStdString(kodrel::run::EndSentence(report)));
    }
}

bool TReportWatch::Running() const
{
    return started_ && poll_->isActive();
}

bool TReportWatch::Stop()
{
    return Running() && kodrel::run::RequestStop(console_);
}
