/*
 * Builds the help dialog from its form and swallows key presses before QDialog sees them; each
 * show goes to placement_ before the base class.
 */
#include "Unit2.h"

#include <QKeyEvent>

#include "SecondaryWindow.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    Label1->setFocusPolicy(Qt::NoFocus);
    SetUpSecondaryWindow(this);
}

void TForm2::keyPressEvent(QKeyEvent* event)
{
    // No key closes the window, Escape included.
    event->accept();
}

void TForm2::showEvent(QShowEvent* event)
{
    placement_.Shown(this);
    QDialog::showEvent(event);
}
