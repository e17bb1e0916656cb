/*
 * Keeps a copy of the compiler's messages beside the list that shows them; a row's number is its
 * index in that copy, which turns a chosen row into MessageChosen.
 */
#include "Unit4.h"

#include <QResizeEvent>

TForm4::TForm4(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setModal(false);
    connect(ListBox1, &QListWidget::itemClicked, this, &TForm4::ListBox1Choose);
    connect(ListBox1, &QListWidget::itemActivated, this, &TForm4::ListBox1Choose);
}

const TCompilerMessage* TForm4::ShowMessages(const QList<TCompilerMessage>& messages)
{
    messages_ = messages;
    ListBox1->clear();
    int first = -1;
    for (int i = 0; i < messages.size(); ++i) {
        ListBox1->addItem(messages[i].Text);
        if (first < 0 && messages[i].IsError())
            first = i;
    }
    if (first < 0)
        return nullptr;
    // Selecting a row from code emits neither itemClicked nor itemActivated, so MessageChosen is
    // not sent here.
    ListBox1->setCurrentRow(first);
    // Points into the window's own copy, so it is valid only until the next call.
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
    // A 400 by 300 window gives a 384 by 284 list.
    ListBox1->setGeometry(rect().adjusted(8, 8, -8, -8));
    QDialog::resizeEvent(event);
}

void TForm4::showEvent(QShowEvent* event)
{
    placement_.Shown(this);
    QDialog::showEvent(event);
}
