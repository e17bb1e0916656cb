#pragma once

#include <QDialog>
#include <QList>

#include "ProgramRunner.h"
#include "WindowPlacement.h"
#include "ui_Unit4.h"

// The compiler's messages about the program, in a window of their own that
// is not modal: choosing one (click, Enter, double-click) tells the main
// window to put the caret at its place.
class TForm4 : public QDialog, private Ui::TForm4 {
    Q_OBJECT

public:
    explicit TForm4(QWidget* parent = nullptr);

    // Shows these messages in place of the ones before, the first error
    // selected; gives that error, or null when there is none.
    const TCompilerMessage* ShowMessages(const QList<TCompilerMessage>& messages);

signals:
    void MessageChosen(int line, int column);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ListBox1Choose(QListWidgetItem* item);  // a message clicked, or activated by Enter or a double-click

    QList<TCompilerMessage> messages_;
    TFirstShowPlacement placement_;
};
