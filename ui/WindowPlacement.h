#pragma once

class QWidget;

// Each window is placed at the centre of the desktop the first time it is
// shown and keeps its last position on later showings. Call from showEvent.
class TFirstShowPlacement {
public:
    void Shown(QWidget* window);

private:
    bool placed_ = false;
};
