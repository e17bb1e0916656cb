// How long the autosave of a 10 MB program holds the window's thread: the
// longest gap between the ticks of a 1 ms timer from the edit until the
// recovery file is written, in the shown main window, beside the longest gap
// in an equally long stretch of the same window with nothing to keep, in the
// same run. Goal: under a frame (16 ms). The data folder is a temporary one.

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "Recovery.h"
#include "Startup.h"
#include "Unit1.h"

namespace {

// The longest gap between ticks while `done` is false, or for `ms`.
qint64 LongestGap(const std::function<bool()>& done, qint64 ms)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QEventLoop loop;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        if ((ms > 0 && now >= ms) || (ms == 0 && done()) || now > 60000)
            loop.quit();
    });
    tick.start(1);
    loop.exec();
    return longest;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QApplication application(argc, argv);
    SetUpApplication();
    TForm1 window;
    window.show();
    auto* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    QString text;
    for (int line = 0; text.size() < 10 * 1024 * 1024; ++line)
        text += QStringLiteral("  writeln('строка %1');\n").arg(line);
    memo->setPlainText(text);
    QCoreApplication::processEvents();

    // Nothing unsaved: the window as it idles.
    const qint64 idle = LongestGap({}, kAutosaveDelayMs + 2000);
    // One keystroke, then the autosave to its end.
    memo->moveCursor(QTextCursor::End);
    memo->insertPlainText(QStringLiteral("end."));
    const QString path = window.Autosave()->Path();
    const qint64 autosave = LongestGap([&] { return QFileInfo::exists(path); }, 0);
    const bool written = QFileInfo::exists(path);
    memo->document()->setModified(false);
    std::printf("autosave of 10 MB%s: the window's thread held for %lld ms at most (goal: under a frame, 16 ms); "
                "%lld ms at most while idle\n",
                written ? "" : " (NOT WRITTEN)", static_cast<long long>(autosave), static_cast<long long>(idle));
    return written ? 0 : 1;
}
