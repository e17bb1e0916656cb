#pragma once

#include <QDialog>
#include <QList>

#include "CompilerOutput.h"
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

    // Puts the window beside the main window on its screen, where it covers
    // none of it: to the right, else below, else to the left; where there is
    // no such place, at the bottom of the screen.
    void PlaceBeside(const QWidget* main);

signals:
    void MessageChosen(int line, int column);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ListBox1Choose(QListWidgetItem* item);  // a message clicked, or activated by Enter or a double-click

    QList<TCompilerMessage> messages_;
};
