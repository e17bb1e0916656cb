#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QWidget>

namespace kodrel::test {

// Runs a Qt Test object with an application whose configuration, cache and
// runtime folders lie in a temporary folder of its own, so that nothing the
// toolkit stores lands in the user's home.
int RunGuiTests(int argc, char** argv, QObject* test);

// Answers the next modal window from the event loop: once one other than
// `current` is up, `answer` runs with it and must close it. Gives up after a
// few seconds, so that a missing window fails the test rather than hangs it.
void AnswerNextModal(std::function<void(QWidget*)> answer, QWidget* current = nullptr);

// Waits until the modal windows armed with AnswerNextModal have been
// answered; false when one never appeared.
bool AllModalsAnswered();

}  // namespace kodrel::test
