/*
 * Fixes a dialog's size, enlarging its children by a starting scale, then in 5% steps until the
 * lowest label clears the bottom edge or the scale reaches 3.
 */
#include "SecondaryWindow.h"

#include <QDialog>
#include <QLabel>
#include <QtMath>

#include "DesignedFont.h"

namespace {

// Word-wrapped labels take the height their text needs at their width.
int FitWrappedLabels(QDialog* window)
{
    int bottom = 0;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->wordWrap())
            label->setFixedHeight(label->heightForWidth(label->width()));
        bottom = qMax(bottom, label->geometry().bottom());
    }
    return bottom;
}

}  // namespace

void SetUpSecondaryWindow(QDialog* window)
{
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint);
    // Both the loop's limit and the final size multiply this unscaled size: 300 high at scale 1.5
    // gives 450.
    const QSize designed = window->size();
    qreal scale = CaptionScale(window);
    if (scale > 1.0)
        ScaleChildGeometry(window, scale);
    // Grow everything together until the wrapped texts fit the window.
    while (FitWrappedLabels(window) >= qCeil(designed.height() * scale) - 4 && scale < 3.0) {
        const qreal grown = scale * 1.05;
        // The children already carry the old scale, so only the step of 1.05 is passed.
        ScaleChildGeometry(window, grown / scale);
        scale = grown;
    }
    window->setFixedSize(qCeil(designed.width() * scale), qCeil(designed.height() * scale));
}
