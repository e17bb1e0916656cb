#pragma once

#include <QDialog>

#include "TextSearch.h"
#include "ui_FindWindow.h"

class QPlainTextEdit;

// Правка → "Найти…" and "Заменить…": a small window, not modal, over the
// code view's top right corner, that finds and replaces in the view. It
// finds from the caret on, past the end again from the start, and selects
// what it found; letters in either case alike unless "С учётом регистра"
// is checked, whole words only with "Только слова целиком". What the user
// should know (the search went round, nothing found, how many replaced) it
// tells through Note, for the status bar.
class TFindWindow : public QDialog, private Ui::TFindWindow {
    Q_OBJECT

public:
    TFindWindow(QPlainTextEdit* view, QWidget* owner);

    // The window for finding, or with the replacing fields too; a selection
    // within one line of the view is the text to find.
    void ShowFind();
    void ShowReplace();

    // Правка → "Найти далее": the next place of the text the window holds;
    // false, and nothing done, when it holds none.
    bool FindAgain();

signals:
    void Note(const QString& text);  // empty: nothing to tell

private:
    void Button1Click();  // "Найти далее"
    void Button2Click();  // "Заменить"
    void Button3Click();  // "Заменить все"
    void Button4Click();  // "Закрыть"
    void Edit1Change();   // the text to find changed

    void ShowAs(bool replacing);
    TSearchOptions Options() const;
    bool Find();

    QPlainTextEdit* view_;
    bool placed_ = false;
};
