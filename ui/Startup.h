#pragma once

// What the application gets before any window is made: the designed font for
// every window, menu, box and dialog, Qt's own texts in Russian where Qt's
// catalogue is installed, the icon and the desktop id. The application object
// must exist.
void SetUpApplication();

// Creates the three windows in their order: the main window Form1, then the
// hidden help window Form2 and the hidden about window Form3, which belong to
// the main window and are handed to it. The application object must exist.
void CreateForms();

// Destroys the windows that CreateForms made.
void DestroyForms();

// The program: application object, windows, event loop until the main window
// closes. Returns the exit status, 0.
int RunKodrel(int argc, char** argv);
