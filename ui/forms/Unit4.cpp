/*
 * Shows a list of compiler messages and turns a chosen row back into a line and column for whoever
 * listens to MessageChosen. ShowMessages keeps a copy of the messages in the order of the rows, so
 * a row number is also an index into that copy. PlaceBeside works from the main window's frame and
 * its screen.
 */
#include "Unit4.h"

#include <QResizeEvent>
#include <QScreen>

#include "Printable.h"

TForm4::TForm4(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setModal(false);
    connect(ListBox1, &QListWidget::itemClicked, this, &TForm4::ListBox1Choose);
    connect(ListBox1, &QListWidget::itemActivated, this, &TForm4::ListBox1Choose);
}

// The returned pointer goes into messages_, so it holds only until the next call replaces that
// list.
const TCompilerMessage* TForm4::ShowMessages(const QList<TCompilerMessage>& messages)
{
    messages_ = messages;
    ListBox1->clear();
    int first = -1;
    for (int i = 0; i < messages.size(); ++i) {
        ListBox1->addItem(PrintableLine(messages[i].Text, 1000));
        if (first < 0 && messages[i].IsError())
            first = i;
    }
    // With warnings alone no row is selected here and the caller gets null.
    if (first < 0)
        return nullptr;
    ListBox1->setCurrentRow(first);
    return &messages_[first];
}

void TForm4::ListBox1Choose(QListWidgetItem* item)
{
    const int row = ListBox1->row(item);
    if (row >= 0 && row < messages_.size())
        emit MessageChosen(messages_[row].Line, messages_[row].Column);
}

// The list fills the window, which the user may make larger.
void TForm4::resizeEvent(QResizeEvent* event)
{
    ListBox1->setGeometry(rect().adjusted(8, 8, -8, -8));
    QDialog::resizeEvent(event);
}

void TForm4::PlaceBeside(const QWidget* main)
{
    const QScreen* screen = main->screen();
    if (!screen)
        return;
    const QRect desktop = screen->availableGeometry();
    const QRect frame = main->frameGeometry();
    // This window's frame, with the margins the main window's frame has.
    const QRect client = main->geometry();
    // For example, a frame of 816 by 639 around a client area of 800 by 600 adds 16 and 39 to this
    // window's size.
    const QSize own = size() + QSize(frame.width() - client.width(), frame.height() - client.height());
    // Slides a position so that the length stays inside the span: value 900, low 0, length 300 and
    // span 1040 give 740.
    const auto fit = [&](int value, int low, int length, int span) {
        return qBound(low, value, low + span - length);
    };
    const QRect places[] = {
        QRect(QPoint(frame.right() + 1, fit(frame.top(), desktop.top(), own.height(), desktop.height())), own),
        QRect(QPoint(fit(frame.left(), desktop.left(), own.width(), desktop.width()), frame.bottom() + 1), own),
        QRect(QPoint(frame.left() - own.width(), fit(frame.top(), desktop.top(), own.height(), desktop.height())), own),
    };
    for (const QRect& place : places) {
        if (desktop.contains(place) && !place.intersects(frame)) {
            move(place.topLeft());
            return;
        }
    }
    move(desktop.left() + (desktop.width() - own.width()) / 2, desktop.bottom() + 1 - own.height());
}
