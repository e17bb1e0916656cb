#include "WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// Where a frame of the size goes on the desktop: centred, or, larger than
// the desktop, with its top-left corner on the desktop's.
QPoint FrameTopLeft(const QRect& desktop, const QSize& frame)
{
    // Not from QRect::center(), which for an even size is the pixel above
    // and left of the middle: a frame as large as the desktop would then
    // start a pixel above it and beside it.
    return desktop.topLeft() + QPoint(qMax(0, (desktop.width() - frame.width()) / 2),
                                      qMax(0, (desktop.height() - frame.height()) / 2));
}

// Places the window by its frame as the system knows it now (the window's
// own record of its frame may lag behind it); the frame's top-left corner,
// with the title bar, is never left above or beside the desktop. A window
// maximised or minimised meanwhile, by the user or by the window manager, is
// left as it is.
void Place(QWidget* window, const QRect& desktop)
{
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const QWindow* handle = window->windowHandle();
    const QRect frame = handle ? handle->frameGeometry() : window->frameGeometry();
    const QPoint topLeft = FrameTopLeft(desktop, frame.size());
    if (frame.topLeft() != topLeft)
        window->setGeometry(QRect(window->geometry().topLeft() + (topLeft - frame.topLeft()), window->size()));
}

// Places a window again once it is on the screen: only then has a window
// manager put its frame around it (at a scale factor of 2 under openbox the
// title bar was otherwise left above the screen, and a window as tall as
// the screen not centred), and only then is the frame's size known here.
class TPlaceWhenShown : public QObject {
public:
    TPlaceWhenShown(QWidget* window, const QRect& desktop) : QObject(window), window_(window), desktop_(desktop)
    {
        setObjectName(QStringLiteral("PlaceWhenShown"));
        window->windowHandle()->installEventFilter(this);
        // A window that is never exposed (minimised at once, say) keeps
        // its first place.
        QTimer::singleShot(10000, this, &QObject::deleteLater);
    }

protected:
    // Done, the watcher goes by a call to the window, not by deleteLater:
    // on Windows a deferred deletion made inside a dialog's own loop waited
    // for the dialog to close.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) {
            // Closed before it came on the screen: its next showing keeps
            // the place it had.
            watched->removeEventFilter(this);
            QTimer::singleShot(0, window_, [self = QPointer<QObject>(this)] { delete self; });
        } else if (event->type() == QEvent::Expose && window_->windowHandle()->isExposed()) {
            // Once the events of the exposure are through, which is where
            // the frame becomes known.
            watched->removeEventFilter(this);
            QTimer::singleShot(0, window_, [window = window_.data(), desktop = desktop_, self = QPointer<QObject>(this)] {
                Place(window, desktop);
                delete self;
            });
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    QRect desktop_;
};

}  // namespace

void TFirstShowPlacement::Shown(QWidget* window)
{
    if (placed_)
        return;
    placed_ = true;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desktop = screen->availableGeometry();
    Place(window, desktop);
    if (window->windowHandle())
        new TPlaceWhenShown(window, desktop);
}
