#pragma once

#include <vector>

#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

// A window laid out by hand that grows beyond its designed size: the extra
// width and height of the client area go to the controls that take them,
// and the controls below those move down by the extra height. The designed
// places are those the controls have when they are added.
class TGrowingLayout : public QObject {
public:
    enum TFollow { kWider = 1, kTaller = 2, kLower = 4 };

    // The client area, whose designed size is its smallest.
    TGrowingLayout(QWidget* client, QSize designed);

    void Add(QWidget* control, int follow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayOut();

    struct TControl {
        QWidget* Control;
        QRect Designed;
        int Follow;
    };
    QWidget* client_;
    QSize designed_;
    std::vector<TControl> controls_;
};
