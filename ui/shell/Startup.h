#pragma once

#include <functional>

// What the application gets before any window is made: the designed font for
// every window, menu, box and dialog, Qt's own texts in Russian where Qt's
// catalogue is installed, the icon and the desktop id. The application object
// must exist.
void SetUpApplication();

// Creates the main window Form1. The help window Form2 and the about window
// Form3 belong to it and are made on their first showing, which start-up
// does not wait for. The application object must exist.
void CreateForms();

// Destroys the main window, and with it the help and about windows.
void DestroyForms();

// The program: application object, windows, event loop until the main window
// closes. Returns the exit status, 0.
int RunKodrel(int argc, char** argv);

// A session manager's request before the session ends (Qt's
// commitDataRequest), answered through the main window: where the manager
// lets it ask (`mayAsk`, the manager's allowsInteraction), the close
// question, after which `release` gives the interaction back; elsewhere the
// unsaved text is kept for recovery. `cancel` when the user keeps the
// session ("Отмена").
void AnswerSessionEnd(bool mayAsk, const std::function<void()>& release, const std::function<void()>& cancel);
