#include "BackgroundWrite.h"

#include <atomic>
#include <optional>
#include <thread>

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "CodeFile.h"
#include "FileWrite.h"
#include "SystemText.h"

namespace {

// Why the loop below ended: the write is done, or slow; anything else means
// that the application ends.
enum TWake { kSlow = 1, kDone = 2 };

// The box of a slow write: "Отмена" (Escape, the box's one button) gives
// the write up, and the box stays until the writer has stopped; closing it
// is "Отмена" too.
class TWriteBox : public QMessageBox {
public:
    TWriteBox(QWidget* owner, const QString& path, std::atomic<bool>& cancel)
        : QMessageBox(QMessageBox::Information, QGuiApplication::applicationDisplayName(),
                      QStringLiteral("Запись в файл \"%1\"…").arg(ShownPath(path)), QMessageBox::Cancel, owner),
          cancel_(cancel)
    {
        setObjectName(QStringLiteral("WriteBox"));
        setWindowModality(Qt::ApplicationModal);
        stop_ = qobject_cast<QPushButton*>(button(QMessageBox::Cancel));
        stop_->setText(QStringLiteral("Отмена"));
        stop_->disconnect();  // not the box's own closing
        connect(stop_, &QPushButton::clicked, this, &TWriteBox::Stop);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        Stop();
    }

private:
    void Stop()
    {
        cancel_ = true;
        stop_->setEnabled(false);
        setText(QStringLiteral("Запись прерывается…"));
    }

    std::atomic<bool>& cancel_;
    QPushButton* stop_;
};

}  // namespace

TBackgroundWrite WriteInBackground(QWidget* owner, const QString& path, const std::string& bytes)
{
    const std::string target = SystemPath(path);
    std::atomic<bool> cancel{false};
    std::optional<kodrel::os::TWriteError> failure;
    QEventLoop loop;
    bool finished = false;  // told on this thread
    std::thread writer([&] {
        try {
            kodrel::os::WriteFileAtomically(target, bytes, {false, &cancel});
        } catch (const kodrel::os::TWriteError& error) {
            failure = error;
        }
        QMetaObject::invokeMethod(
            &loop,
            [&] {
                finished = true;
                loop.exit(kDone);
            },
            Qt::QueuedConnection);
    });

    // A moment without the user's input, which a write usually needs no
    // more than; then the box, which keeps the input to itself.
    QTimer slow;
    slow.setSingleShot(true);
    QObject::connect(&slow, &QTimer::timeout, &loop, [&] {
        if (!finished)
            loop.exit(kSlow);
    });
    slow.start(kWriteBoxDelayMs);
    if (loop.exec(QEventLoop::ExcludeUserInputEvents) == kSlow && !finished) {
        TWriteBox box(owner, path, cancel);
        box.show();
        loop.exec();
    }
    // Not finished: the application ends, and the write is given up; its
    // thread ends before this does.
    if (!finished)
        cancel = true;
    writer.join();

    if (!failure)
        return {TBackgroundWrite::Written, {}};
    if (failure->Cancelled)
        return {TBackgroundWrite::Cancelled, {}};
    if (failure->NoReader)
        return {TBackgroundWrite::Failed,
                QStringLiteral("Никто не читает \"%1\": программа туда не записана").arg(ShownPath(path))};
    return {TBackgroundWrite::Failed, SystemText(failure->Message())};
}
