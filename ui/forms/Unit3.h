#pragma once

#include <functional>

#include <QDialog>
#include <QUrl>

#include "WindowPlacement.h"
#include "ui_Unit3.h"

// The about window: name, icon, version and the link to the program's web
// page. "Ok" is its only focusable control.
class TForm3 : public QDialog, private Ui::TForm3 {
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);

    // Opens a web address with the desktop's default handler; tests put their
    // own in its place. Returns the one it replaces.
    using TUrlOpener = std::function<void(const QUrl&)>;
    static TUrlOpener SetUrlOpener(TUrlOpener opener);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Label6Click();
    void Button1Click();

    TFirstShowPlacement placement_;
};

// The about window, made on its first showing by the main window.
extern TForm3* Form3;
