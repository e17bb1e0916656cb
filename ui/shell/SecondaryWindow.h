#pragma once

class QDialog;

// What the help and the about window share, besides the 8-point font their
// forms give them: a fixed size with only the close button in the title bar,
// and geometry grown where the font at hand needs more room than designed.
void SetUpSecondaryWindow(QDialog* window);
