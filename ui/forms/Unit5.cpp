/*
 * Shows the statement as read-only text and copies or closes on its two buttons. The memo is the
 * only store of the text: ShowStatement fills it, and both Statement and the copy button read it
 * back. The layout is recomputed on every resize.
 */
#include "Unit5.h"

#include <QResizeEvent>

#include "ApplicationError.h"
#include "Clipboard.h"

TForm5::TForm5(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setModal(false);
    // These flags leave out editing, while selection by mouse and keyboard still works.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm5::Button2Click);
}

void TForm5::ShowStatement(const QString& text)
{
    Memo1->setPlainText(text);
    show();
    raise();
    activateWindow();
}

QString TForm5::Statement() const
{
    return Memo1->toPlainText();
}

void TForm5::Button1Click()
{
    if (!SetClipboardText(Memo1->toPlainText()))
        ShowApplicationError(this, QStringLiteral("Не удалось поместить условие в буфер обмена"));
}

void TForm5::Button2Click()
{
    close();
}

// The text fills the window, the buttons keep to its bottom right corner.
void TForm5::resizeEvent(QResizeEvent* event)
{
    const QRect area = rect().adjusted(8, 8, -8, -8);
    // QRect's bottom() is the last row inside, hence the + 1. In a window 300 high with a button
    // 25 high, bottom() is 291, buttonsTop is 267 and the memo gets 251 rows from 8, leaving a gap
    // of 8.
    const int buttonsTop = area.bottom() + 1 - Button2->height();
    Button2->move(area.right() + 1 - Button2->width(), buttonsTop);
    Button1->move(Button2->x() - 8 - Button1->width(), buttonsTop);
    Memo1->setGeometry(area.left(), area.top(), area.width(), buttonsTop - 8 - area.top());
    QDialog::resizeEvent(event);
}

void TForm5::showEvent(QShowEvent* event)
{
    placement_.Shown(this);
    QDialog::showEvent(event);
}
