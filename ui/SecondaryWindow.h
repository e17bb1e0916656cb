#pragma once

class QDialog;

// What the help and the about window share: the designed 8-point font, a
// fixed size with only the close button in the title bar, and geometry grown
// where the font at hand needs more room than designed.
void SetUpSecondaryWindow(QDialog* window);
