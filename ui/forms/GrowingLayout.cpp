#include "GrowingLayout.h"

#include <QEvent>
#include <QWidget>

TGrowingLayout::TGrowingLayout(QWidget* client, QSize designed)
    : QObject(client), client_(client), designed_(designed)
{
    client->setMinimumSize(designed);
    client->installEventFilter(this);
}

void TGrowingLayout::Add(QWidget* control, int follow)
{
    controls_.push_back({control, control->geometry(), follow});
}

bool TGrowingLayout::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        LayOut();
    return false;
}

void TGrowingLayout::LayOut()
{
    const int wider = qMax(0, client_->width() - designed_.width());
    const int taller = qMax(0, client_->height() - designed_.height());
    for (const TControl& c : controls_)
        c.Control->setGeometry(c.Designed.x(), c.Designed.y() + (c.Follow & kLower ? taller : 0),
                               c.Designed.width() + (c.Follow & kWider ? wider : 0),
                               c.Designed.height() + (c.Follow & kTaller ? taller : 0));
}
