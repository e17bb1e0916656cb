#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void TFirstShowPlacement::Shown(QWidget* window)
{
    if (placed_)
        return;
    placed_ = true;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desktop = screen->availableGeometry();
    const QSize frame = window->frameGeometry().size();
    QPoint topLeft = desktop.center() - QPoint(frame.width() / 2, frame.height() / 2);
    // A window larger than the screen keeps its title bar and menu on it.
    if (frame.width() > desktop.width())
        topLeft.setX(desktop.left());
    if (frame.height() > desktop.height())
        topLeft.setY(desktop.top());
    window->move(topLeft);
}
