#pragma once

#include <QFont>

class QWidget;

// The size of the designed font: the main window's character height of 10
// pixels at 96 dots per inch. The help and about windows' forms give their
// own 8 points (11 pixels).
constexpr qreal kDesignedPointSize = 7.5;

// The font the windows are designed with, "MS Sans Serif", or where that is
// not installed a sans-serif face of the same character height. The face is
// looked up once.
QFont DesignedFont(qreal pointSize);

// The code view's face: the system's fixed-width one, or where the platform
// names none that is fixed-width, the first installed of Consolas, Courier
// New, DejaVu Sans Mono and Liberation Mono. Looked up once.
QFont CodeFont(int pointSize);

// The factor by which a window's designed geometry grows so that no caption
// is cut with the font at hand: 1 when every caption fits.
qreal CaptionScale(const QWidget* window);

// Multiplies the designed geometry of the container's children, and of the
// children of its group boxes, by the factor.
void ScaleChildGeometry(QWidget* container, qreal factor);

// A button (check box, radio button) whose caption is taller than designed
// grows about its middle.
void GrowToCaptionHeights(QWidget* container);

// The designed geometry has group box titles drawn on the frame's top line.
// Where the style draws them above the frame, the contents of the container's
// group boxes, and everything below a row of titles, move down by as much, so
// that nothing touches a frame or a title and the arrangement stays as
// designed. Gives the height by which the container has to grow.
int FitGroupBoxTitles(QWidget* container);
