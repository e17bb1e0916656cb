#include "GrowingLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QElapsedTimer>
#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// What the smallest area keeps of the code view, and of the choices when
// they scroll, as shares of the designed area.
constexpr double kLeastViewWidth = 0.15;
constexpr double kLeastViewHeight = 0.15;
constexpr double kLeastChoicesHeight = 0.2;
// The least room between two rows of the list, and below its last row, in
// pixels.
constexpr int kRowGap = 2;
constexpr int kListMargin = 6;
// How long a window manager may take to put its frame round the window,
// in milliseconds.
constexpr qint64 kFrameWait = 10000;

int Bottom(const QRect& r)
{
    return r.y() + r.height();
}

}  // namespace

TGrowingLayout::TGrowingLayout(QWidget* client, QSize designed) : QObject(client), client_(client), designed_(designed)
{
    client->setMinimumSize(designed);
    client->installEventFilter(this);
}

void TGrowingLayout::SetChoices(const QList<QWidget*>& boxes, QWidget* list, const QList<QWidget*>& buttons)
{
    int left = list->x();
    int right = list->x() + list->width();
    for (QWidget* box : boxes) {
        boxes_.push_back({box, box->geometry()});
        left = std::min(left, box->x());
        right = std::max(right, box->x() + box->width());
    }
    choicesWidth_ = right + left;  // the margin on the right as on the left
    list_ = {list, list->geometry()};
    for (QWidget* button : buttons)
        buttons_.push_back({button, button->geometry()});

    // The list's rows, top to bottom: the children whose heights overlap.
    std::vector<TPlace> children;
    for (QWidget* child : list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        children.push_back({child, child->geometry()});
    std::sort(children.begin(), children.end(),
              [](const TPlace& a, const TPlace& b) { return a.Designed.y() < b.Designed.y(); });
    for (const TPlace& child : children) {
        if (!rows_.empty() && child.Designed.y() < rows_.back().Top + rows_.back().Height) {
            TRow& row = rows_.back();
            row.Height = std::max(row.Height, Bottom(child.Designed) - row.Top);
            row.Controls.push_back(child);
        } else {
            rows_.push_back({{child}, child.Designed.y(), child.Designed.height()});
        }
    }
    // What each space between two rows, and the one below the last, can
    // give up.
    shrinkable_.clear();
    for (std::size_t i = 0; i + 1 < rows_.size(); ++i)
        shrinkable_.push_back(std::max(0, rows_[i + 1].Top - (rows_[i].Top + rows_[i].Height) - kRowGap));
    if (!rows_.empty())
        shrinkable_.push_back(
            std::max(0, list_.Designed.height() - (rows_.back().Top + rows_.back().Height) - kListMargin));
    spare_ = 0;
    for (int room : shrinkable_)
        spare_ += room;
}

void TGrowingLayout::SetCode(QWidget* group, QWidget* view, QWidget* below)
{
    group_ = {group, group->geometry()};
    view_ = {view, view->geometry()};
    below_ = {below, below->geometry()};
}

int TGrowingLayout::ScrollBarWidth() const
{
    return client_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, client_);
}

// What the spaces before the row give up when the list gives `given` of
// its spare room, shared out by what each can give.
int TGrowingLayout::GivenBefore(std::size_t row, int given) const
{
    if (spare_ == 0)
        return 0;
    int before = 0;
    for (std::size_t i = 0; i < row && i < shrinkable_.size(); ++i)
        before += shrinkable_[i];
    return int(std::lround(double(before) * given / spare_));
}

QSize TGrowingLayout::Smallest() const
{
    // Below the scrolling choices: the buttons and the margin under them.
    const int belowChoices = designed_.height() - Bottom(list_.Designed);
    const int leastView = int(std::lround(designed_.height() * kLeastViewHeight));
    const int height = std::max(designed_.height() - std::max(0, view_.Designed.height() - leastView),
                                belowChoices + int(std::lround(designed_.height() * kLeastChoicesHeight)));
    const int leastWidth = int(std::lround(designed_.width() * kLeastViewWidth));
    const int width = designed_.width() - std::max(0, view_.Designed.width() - leastWidth) + ScrollBarWidth();
    return {width, std::min(height, designed_.height())};
}

bool TGrowingLayout::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        LayOut();
    return false;
}

void TGrowingLayout::MakeChoicesArea()
{
    area_ = new QScrollArea(client_);
    area_->setObjectName(QStringLiteral("ScrollBox1"));
    area_->setFrameShape(QFrame::NoFrame);
    area_->setFocusPolicy(Qt::NoFocus);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setWidgetResizable(false);
    contents_ = new QWidget;
    contents_->setObjectName(QStringLiteral("ScrollBox1Contents"));
    // In the same window, the boxes keep their places in the focus chain.
    for (const TPlace& box : boxes_)
        box.Control->setParent(contents_);
    list_.Control->setParent(contents_);
    area_->setWidget(contents_);
    for (const TPlace& box : boxes_)
        box.Control->show();
    list_.Control->show();
    area_->show();
}

void TGrowingLayout::LayOut()
{
    const int wider = client_->width() - designed_.width();
    const int taller = client_->height() - designed_.height();

    // The choices: the room between the list's rows first, then scrolling.
    const int given = std::min(spare_, std::max(0, -taller));
    const int scrolled = std::max(0, -taller - given);
    if (scrolled > 0 && !area_)
        MakeChoicesArea();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const int up = GivenBefore(i, given);
        for (const TPlace& c : rows_[i].Controls)
            c.Control->move(c.Designed.topLeft() - QPoint(0, up));
    }
    QRect list = list_.Designed;
    list.setHeight(list.height() - given);
    list_.Control->setGeometry(list);
    for (const TPlace& box : boxes_)
        box.Control->setGeometry(box.Designed);
    const int bar = scrolled > 0 ? ScrollBarWidth() : 0;
    if (area_) {
        const int contentsHeight = Bottom(list);
        contents_->resize(choicesWidth_, contentsHeight);
        area_->setGeometry(0, 0, choicesWidth_ + bar, contentsHeight - scrolled);
    }
    for (const TPlace& button : buttons_)
        button.Control->setGeometry(button.Designed.translated(0, -given - scrolled));

    // The code: the extra room, or what the choices leave; moved right by
    // the choices' scroll bar, when they have one.
    const int width = wider - bar;
    group_.Control->setGeometry(group_.Designed.x() + bar, group_.Designed.y(), group_.Designed.width() + width,
                                group_.Designed.height() + taller);
    view_.Control->setGeometry(view_.Designed.x(), view_.Designed.y(), view_.Designed.width() + width,
                               view_.Designed.height() + taller);
    below_.Control->setGeometry(below_.Designed.x() + bar, below_.Designed.y() + taller,
                                below_.Designed.width() + width, below_.Designed.height());
}

namespace {

// The frame round the window, as far as the window system has told it:
// none before. Asked of the window itself, whose widget keeps an older
// answer until the window moves.
QMargins FrameMargins(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    if (!handle)
        return {};
    const QMargins frame = handle->frameMargins();
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return {};
    return frame;
}

// The window, in its frame, no larger than the available area and inside
// it.
void FitWindow(QWidget* window, QSize wanted, QMargins frame, bool move)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = wanted.boundedTo(area.size().shrunkBy(frame)).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    if (!move)
        return;
    const QRect placed = window->geometry().marginsAdded(frame);
    const int dx = placed.right() > area.right() ? area.right() - placed.right() : 0;
    const int dy = placed.bottom() > area.bottom() ? area.bottom() - placed.bottom() : 0;
    QPoint to = window->pos() + QPoint(dx, dy);
    to.rx() += std::max(0, area.left() - (placed.left() + dx));
    to.ry() += std::max(0, area.top() - (placed.top() + dy));
    if (to != window->pos())
        window->move(to);
}

}  // namespace

void FitIntoScreen(QWidget* window)
{
    const QSize wanted = window->size();
    const QMargins frame = FrameMargins(window);
    if (!frame.isNull()) {
        FitWindow(window, wanted, frame, false);
        return;
    }
    // Until the window system tells the frame: a title bar. The window is
    // fitted to the frame once it is on the screen: before, the window
    // manager may still be putting it in its frame, and tell a frame that
    // is not yet the one it will have (openbox: its title bar's 20 pixels
    // counted below the window, not above), or answer a resize with the
    // size it found. It is waited for by the clock, not by a count of timer rounds
    // that a loaded machine stretches. A window that is maximised by then
    // (the user, or a window manager that maximises every window) or
    // minimised is left as it is.
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    FitWindow(window, wanted, QMargins(0, title, 0, 0), false);
    auto* wait = new QTimer(window);
    wait->setObjectName(QStringLiteral("FrameWait"));
    wait->setInterval(20);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(wait, &QTimer::timeout, window, [window, wait, wanted, waited] {
        const QMargins told = FrameMargins(window);
        const bool framed = !told.isNull() && window->windowHandle()->isExposed();
        if (!framed && !waited->hasExpired(kFrameWait))
            return;
        if (framed && !(window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
            FitWindow(window, wanted, told, true);
        wait->stop();
        wait->deleteLater();
    });
    wait->start();
}
