#pragma once

#include <string>

#include <QString>

class QWidget;

// How a write of the window went.
struct TBackgroundWrite {
    enum TOutcome { Written, Failed, Cancelled };
    TOutcome Outcome = Written;
    QString Error;  // for the error box, when Failed
};

// Writes the bytes to the file as kodrel::os::WriteFileAtomically does, on a
// thread of its own, so that the window is never held by the file: a FIFO
// that nobody reads is refused at once ("Никто не читает …"), and a write
// that is not done within a moment (a FIFO read slowly, a device, a slow
// disk) shows the box "Запись в файл …" over the owner, with "Отмена", which
// gives the write up (the old file stays); the window meanwhile goes on
// drawing itself. The user's input waits until the write is done or given
// up. When the application is told to end meanwhile, the write is given up
// and waited for.
TBackgroundWrite WriteInBackground(QWidget* owner, const QString& path, const std::string& bytes);

// How long a write may take before its box comes up.
constexpr int kWriteBoxDelayMs = 400;
