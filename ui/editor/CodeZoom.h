#pragma once

#include <QObject>

class QPlainTextEdit;
class QSlider;

// The code view's zoom goes through the track bar: Ctrl + wheel (a notch, or
// a touchpad's pieces that add up to one) and the zoom keys (Ctrl++, Ctrl+=,
// Ctrl+-) move it one step at a time, and the view's own zoom never runs, so
// the view and the track bar never disagree.
class TCodeZoom : public QObject {
public:
    TCodeZoom(QPlainTextEdit* view, QSlider* trackBar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Step(int steps);

    QSlider* trackBar_;
    int wheel_ = 0;  // the turn not yet a whole notch
};
