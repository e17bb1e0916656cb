#include "DesignedFont.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QtMath>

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

}  // namespace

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
