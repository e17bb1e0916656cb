#pragma once

#include <functional>

#include <QByteArray>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QWidget>

class QPlainTextEdit;

namespace kodrel::test {

// Runs a Qt Test object with an application set up as the program sets up
// its own, whose configuration (the application's settings included), cache
// and runtime folders lie in a temporary folder of its own, so that nothing
// the toolkit or Kodrel stores lands in the user's home, and with no session
// bus, so that none is started for it. A message box or file dialog that the
// test has not answered (nor armed AnswerNextModal for) fails the test at
// once and is closed unseen; any other modal window that opens so fails it
// and is closed once up.
int RunGuiTests(int argc, char** argv, QObject* test);

// That watch over boxes, dialogs and modal windows, set again (RunGuiTests
// sets it).
void WatchForUnexpectedWindows();

// The child of a window under its designer name; a renamed or missing
// control ends the test run with its name rather than a crash later.
template <typename T>
T* FindControl(const QObject* window, const char* name)
{
    T* child = window->findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("no control %s", name);
    return child;
}

// What a message box would have shown.
struct TBoxSeen {
    bool Shown = false;
    QString Caption;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    int Buttons = 0;
    QWidget* Owner = nullptr;
    QString ViewWhileShown;  // the view's text while the box was up
};

// Answers the next message box with OK in the user's place, without showing
// it, and records what it would have shown.
void ExpectMessageBox(TBoxSeen& seen, QPlainTextEdit* view = nullptr);

// A file's bytes, "<missing>" when it cannot be read; and a file written.
QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);

// Answers the next modal window that really opens, from the event loop: once
// one other than `current` is up, `answer` runs with it and must close it.
// A window still open `grace` milliseconds after its answer (a moment, unless
// the window is to stay while its work ends) is closed by force, and a
// window that never comes is given up after a few seconds: either way the
// wait below fails instead of hanging the test.
void AnswerNextModal(std::function<void(QWidget*)> answer, QWidget* current = nullptr, int grace = 500);

// Waits until the modal windows armed with AnswerNextModal have come and been
// closed by their answers; false when one never came or had to be closed.
bool AllModalsAnswered();

// After a test: what it armed and was never used, dropped so that the next
// test starts clean; empty when every box, answer and file name came.
QString UnusedAnswers();

}  // namespace kodrel::test
