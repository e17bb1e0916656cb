#include "DesignedFont.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QtMath>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The installed families, asked once. The database's own list takes no
// fontconfig substitution, which QFontDatabase::hasFamily runs for every name
// it is asked about, and which would also answer yes for a name that is only
// an alias of another face.
bool Installed(const char* family)
{
    static const QStringList families = QFontDatabase::families();
    return families.contains(QLatin1String(family), Qt::CaseInsensitive);
}

// The first installed face of the designed one and its stand-ins, or empty
// when none is, which leaves the choice to the style hint.
QString DesignedFamily()
{
    for (const char* family : {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial", "DejaVu Sans"})
        if (Installed(family))
            return QLatin1String(family);
    return {};
}

// The system's fixed-width face if it is one, else the first installed of
// the stand-ins; asked about at the size the code view takes, whose font
// the view then finds made.
QFont CodeFace(int pointSize)
{
    QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    system.setStyleHint(QFont::TypeWriter);
    system.setPointSize(pointSize);
    if (QFontInfo(system).fixedPitch())
        return system;
    for (const char* family : {"Consolas", "Courier New", "DejaVu Sans Mono", "Liberation Mono"})
        if (Installed(family) && QFontDatabase::isFixedPitch(QLatin1String(family))) {
            QFont font{QString::fromLatin1(family)};
            font.setStyleHint(QFont::TypeWriter);
            return font;
        }
    return system;
}

}  // namespace

QFont CodeFont(int pointSize)
{
    static const QFont face = CodeFace(pointSize);
    QFont font = face;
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

// Captions' widths without shaping them, which is done again when they are
// drawn: the sum of their characters' advances, which kerning only narrows,
// so never less than the drawn width. Each character is measured once for
// each font. A single "&" marks a shortcut and takes no room.
class TCaptionMetrics {
public:
    int Advance(const QFont& font, const QString& text)
    {
        TFont& measured = Measured(font);
        int width = 0;
        for (int i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('&') && i + 1 < text.size())
                ++i;
            const auto [known, added] = measured.Widths.try_emplace(text[i].unicode(), 0);
            if (added)
                known->second = measured.Metrics.horizontalAdvance(text[i]);
            width += known->second;
        }
        return width;
    }

    // The room a button's caption needs with its indicator or frame, as its
    // style lays it out around the caption and as its size hint gives it:
    // one line of the font's height, and for check boxes and radio buttons
    // one pixel more each way where the style etches disabled text. The
    // height alone measures no character.
    QSize ButtonSize(const QAbstractButton* button, bool heightOnly = false)
    {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool indicator = qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button);
        const int etched =
            indicator && button->style()->styleHint(QStyle::SH_EtchDisabledText, &option, button) ? 1 : 0;
        const QSize text((heightOnly ? 0 : Advance(button->font(), button->text())) + etched,
                         Measured(button->font()).LineHeight + etched);
        const QStyle::ContentsType type = qobject_cast<const QCheckBox*>(button)      ? QStyle::CT_CheckBox
                                          : qobject_cast<const QRadioButton*>(button) ? QStyle::CT_RadioButton
                                                                                      : QStyle::CT_PushButton;
        return button->style()->sizeFromContents(type, &option, text, button);
    }

private:
    struct TFont {
        explicit TFont(const QFont& font)
            : Metrics(font), LineHeight(Metrics.boundingRect(QRect(), Qt::TextShowMnemonic, QStringLiteral("x")).height())
        {
        }
        QFontMetrics Metrics;
        int LineHeight;  // of one line of text, as a caption's is laid out
        std::map<char16_t, int> Widths;
    };

    TFont& Measured(const QFont& font) { return fonts_.try_emplace(font.key(), font).first->second; }

    std::map<QString, TFont> fonts_;
};

// The width a control's caption needs, or 0 for a control without one.
int NeededWidth(const QWidget* widget, TCaptionMetrics& metrics)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text().isEmpty() ? 0 : metrics.ButtonSize(button).width();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return metrics.Advance(group->font(), group->title()) + 2 * group->fontMetrics().averageCharWidth();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->wordWrap() || label->text().isEmpty() ? 0 : label->sizeHint().width();
    return 0;
}

}  // namespace

qreal CaptionScale(const QWidget* window)
{
    qreal scale = 1.0;
    TCaptionMetrics metrics;
    for (const QWidget* child : window->findChildren<QWidget*>()) {
        const int needed = NeededWidth(child, metrics);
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

// How far below the middle of its title the style draws a group box's frame.
// A style that draws the title on the frame's top line reports the frame
// from there, and needs nothing. One that draws the title above the frame
// (Fusion) reports the frame as the whole box and draws its top line where
// the contents begin.
int TitleAboveFrame(QGroupBox* group)
{
    group->ensurePolished();
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const auto part = [&](QStyle::SubControl control) {
        return group->style()->subControlRect(QStyle::CC_GroupBox, &option, control, group);
    };
    const QRect label = part(QStyle::SC_GroupBoxLabel);
    const int middle = label.top() + label.height() / 2;
    if (part(QStyle::SC_GroupBoxFrame).top() >= middle)
        return 0;
    return std::max(0, part(QStyle::SC_GroupBoxContents).top() - middle);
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

void GrowToCaptionHeights(QWidget* container)
{
    TCaptionMetrics metrics;
    for (QAbstractButton* button : container->findChildren<QAbstractButton*>()) {
        const int needed = button->text().isEmpty() ? 0 : metrics.ButtonSize(button, true).height();
        if (needed > button->height()) {
            const QRect g = button->geometry();
            button->setGeometry(g.x(), g.y() - (needed - g.height()) / 2, g.width(), needed);
        }
    }
}
