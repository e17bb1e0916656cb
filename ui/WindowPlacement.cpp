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
    window->move(desktop.center() - QPoint(frame.width() / 2, frame.height() / 2));
}
