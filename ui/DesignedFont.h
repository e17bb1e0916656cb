#pragma once

#include <QFont>

class QWidget;

// The font the windows are designed with, "MS Sans Serif", or where that is
// not installed a sans-serif face of the same character height.
QFont DesignedFont(qreal pointSize);

// The factor by which a window's designed geometry grows so that no caption
// is cut with the font at hand: 1 when every caption fits.
qreal CaptionScale(const QWidget* window);

// Multiplies the designed geometry of the container's children, and of the
// children of its group boxes, by the factor.
void ScaleChildGeometry(QWidget* container, qreal factor);
