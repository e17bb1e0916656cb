#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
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
    // Before the window is on the screen the system may not know its frame
    // yet (at a scale factor of 2 the title bar then ended above the
    // screen): once it does, the frame, not only the client area, is put
    // back on the screen.
    QPointer<QWidget> shown(window);
    QTimer::singleShot(0, window, [shown, desktop] {
        if (!shown)
            return;
        const QRect placed = shown->frameGeometry();
        const int dx = placed.left() < desktop.left() ? desktop.left() - placed.left() : 0;
        const int dy = placed.top() < desktop.top() ? desktop.top() - placed.top() : 0;
        if (dx != 0 || dy != 0)
            shown->move(shown->pos() + QPoint(dx, dy));
    });
}
