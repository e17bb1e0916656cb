#include "DesignedFont.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QtMath>

#include <algorithm>
#include <vector>

namespace {

// The first installed face of the designed one and its stand-ins, or empty
// when none is, which leaves the choice to the style hint.
QString DesignedFamily()
{
    for (const char* family : {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial", "DejaVu Sans"})
        if (QFontDatabase::hasFamily(QLatin1String(family)))
            return QLatin1String(family);
    return {};
}

QFont CodeFace()
{
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontInfo(system).fixedPitch())
        return system;
    for (const char* family : {"Consolas", "Courier New", "DejaVu Sans Mono", "Liberation Mono"})
        if (QFontDatabase::hasFamily(QLatin1String(family)) && QFontDatabase::isFixedPitch(QLatin1String(family)))
            return QFont(QLatin1String(family));
    return system;
}

}  // namespace

QFont CodeFont(int pointSize)
{
    static const QFont face = CodeFace();
    QFont font = face;
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(pointSize);
    return font;
}

QFont DesignedFont(qreal pointSize)
{
    static const QString family = DesignedFamily();
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    return font;
}

namespace {

// The width a control's caption needs, or 0 for a control without one.
int NeededWidth(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text().isEmpty() ? 0 : button->sizeHint().width();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->fontMetrics().horizontalAdvance(group->title()) + 2 * group->fontMetrics().averageCharWidth();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->wordWrap() || label->text().isEmpty() ? 0 : label->sizeHint().width();
    return 0;
}

}  // namespace

qreal CaptionScale(const QWidget* window)
{
    qreal scale = 1.0;
    for (const QWidget* child : window->findChildren<QWidget*>()) {
        const int needed = NeededWidth(child);
        if (needed > 0 && child->width() > 0)
            scale = qMax(scale, qreal(needed) / child->width());
    }
    return scale;
}

void ScaleChildGeometry(QWidget* container, qreal factor)
{
    const auto scaled = [factor](int value) { return qRound(value * factor); };
    for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        const QRect g = child->geometry();
        child->setGeometry(scaled(g.x()), scaled(g.y()), scaled(g.width()), scaled(g.height()));
        if (qobject_cast<QGroupBox*>(child))
            ScaleChildGeometry(child, factor);
    }
}

namespace {

// How far below the middle of its title the style draws a group box's frame:
// 0 for a style that draws the title on the frame's top line. Styles report
// their frames differently, so the frame is found where it is painted: an
// empty group box like this one is drawn, and the first row that its frame
// line crosses, right of the title, is the frame's top.
int TitleAboveFrame(const QGroupBox* group)
{
    QGroupBox probe(group->title());
    probe.setFont(group->font());
    probe.setStyle(group->style());
    probe.resize(std::max(group->width(), 120), 60);
    probe.ensurePolished();
    QStyleOptionGroupBox option;
    option.initFrom(&probe);
    option.text = probe.title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = probe.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &probe);
    QImage image(probe.size(), QImage::Format_RGB32);
    image.fill(probe.palette().color(QPalette::Window));
    probe.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    const int from = std::min(label.right() + 6, image.width() - 20);
    const int to = image.width() - 6;
    const QRgb background = image.pixel(to, 0);
    for (int y = 0; y < image.height() / 2; ++y) {
        int crossed = 0;
        for (int x = from; x < to; ++x)
            if (std::abs(qGray(image.pixel(x, y)) - qGray(background)) > 12)
                ++crossed;
        if (crossed * 10 >= (to - from) * 7) {
            const bool onTheTitle = y >= label.top() && y <= label.bottom();
            return onTheTitle ? 0 : std::max(0, y - (label.top() + label.height() / 2));
        }
    }
    return 0;
}

}  // namespace

int FitGroupBoxTitles(QWidget* container)
{
    std::vector<QGroupBox*> groups;
    for (QGroupBox* group : container->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
        if (!group->title().isEmpty())
            groups.push_back(group);
    // The group boxes share the style and the font: one is measured.
    const int shift = groups.empty() ? 0 : TitleAboveFrame(groups.front());
    if (shift == 0)
        return 0;
    // The rows of titles: tops of group boxes less than a title apart are one.
    const int tolerance = container->fontMetrics().height();
    std::vector<int> rows;
    for (const QGroupBox* group : groups)
        rows.push_back(group->y());
    std::sort(rows.begin(), rows.end());
    std::vector<int> distinct;
    for (int row : rows)
        if (distinct.empty() || row > distinct.back() + tolerance)
            distinct.push_back(row);
    // A designed height y of the container, once every row of titles above it
    // has pushed it down.
    const auto moved = [&](int y) {
        int below = 0;
        for (int row : distinct)
            if (y > row + tolerance)
                ++below;
        return y + below * shift;
    };
    const auto place = [&](QWidget* widget, int origin, int newOrigin) {
        const QRect g = widget->geometry();
        const int top = moved(origin + g.top()) - newOrigin;
        const int bottom = moved(origin + g.top() + g.height()) - newOrigin;
        widget->setGeometry(g.x(), top, g.width(), bottom - top);
    };
    for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        const int top = child->y();
        if (auto* group = qobject_cast<QGroupBox*>(child))
            for (QWidget* inside : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (!inside->isWindow())
                    place(inside, top, moved(top));
        place(child, 0, 0);
    }
    return int(distinct.size()) * shift;
}
