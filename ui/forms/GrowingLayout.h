#pragma once

#include <vector>

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>

class QScrollArea;
class QWidget;

// The main window's client area, laid out by hand from the designed places
// of its controls: the choices in a column on the left, with their buttons
// below them, and the code beside them on the right.
//
// A larger area than designed gives its extra width and height to the code
// alone: its group and view grow, and what lies below the group moves
// down; the choices and their buttons keep their designed places at the
// top. A smaller one takes the room from the code first, down to a narrow
// and low view; the choices' list gives up the spacing between its rows,
// down to what keeps them apart, and where even that is not enough, the
// boxes and the list scroll, with the buttons kept below them in view.
// The designed places are those the controls have when they are given.
class TGrowingLayout : public QObject {
public:
    // The client area and its designed size.
    TGrowingLayout(QWidget* client, QSize designed);

    // The choices: the boxes above the list, the list of tasks, whose rows
    // are its children, and the buttons below it.
    void SetChoices(const QList<QWidget*>& boxes, QWidget* list, const QList<QWidget*>& buttons);

    // The code: its group, the view in the group, and what lies below it.
    void SetCode(QWidget* group, QWidget* view, QWidget* below);

    // The smallest area in which every control can still be reached and
    // none covers another.
    QSize Smallest() const;

    // The scroll area the boxes and the list are put in the first time the
    // area is too low for them ("ScrollBox1"); null until then.
    QScrollArea* ChoicesArea() const { return area_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TPlace {
        QWidget* Control;
        QRect Designed;
    };
    // A row of the list: its children that stand side by side.
    struct TRow {
        std::vector<TPlace> Controls;
        int Top;
        int Height;
    };

    void LayOut();
    void MakeChoicesArea();
    int ScrollBarWidth() const;
    int GivenBefore(std::size_t row, int given) const;

    QWidget* client_;
    QSize designed_;
    std::vector<TPlace> boxes_;
    TPlace list_{};
    std::vector<TRow> rows_;
    std::vector<int> shrinkable_;  // of the space below each row
    int spare_ = 0;                // their sum
    std::vector<TPlace> buttons_;
    TPlace group_{};
    TPlace view_{};
    TPlace below_{};
    int choicesWidth_ = 0;  // the column's designed width, its margin included
    QScrollArea* area_ = nullptr;
    QWidget* contents_ = nullptr;
};

// Keeps a window, frame included, inside the available area of its screen
// as it is first shown: no larger than that area and no smaller than its
// minimum, and moved into it. Before the window system has told the frame
// (an X window manager tells it only once the window is on the screen) a
// title bar of the style's height stands for it, and once it is known the
// window is fitted again: to its size before the first fitting, where the
// area has room for it. Call from the window's first showEvent.
void FitIntoScreen(QWidget* window);
