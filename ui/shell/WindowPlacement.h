#pragma once

class QWidget;

// Each window is placed at the centre of the desktop the first time it is
// shown and keeps its last position on later showings. A window larger than
// the desktop has its top-left corner, and so its title bar and menu, on it.
// Call from showEvent.
class TFirstShowPlacement {
public:
    void Shown(QWidget* window);

private:
    bool placed_ = false;
};
