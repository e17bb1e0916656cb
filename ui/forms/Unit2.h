#pragma once

#include <QDialog>

#include "WindowPlacement.h"
#include "ui_Unit2.h"

// The help window: one paragraph on how to use the program. It has nothing
// that takes the focus and closes by its title bar only.
class TForm2 : public QDialog, private Ui::TForm2 {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TFirstShowPlacement placement_;
};

// The help window, made on its first showing by the main window.
extern TForm2* Form2;
