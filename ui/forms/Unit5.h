#pragma once

#include <QDialog>

#include "WindowPlacement.h"
#include "ui_Unit5.h"

// The statement of the current choices, to read while writing the program:
// not modal, its text selectable and copied whole by "Копировать".
class TForm5 : public QDialog, private Ui::TForm5 {
    Q_OBJECT

public:
    explicit TForm5(QWidget* parent = nullptr);

    void ShowStatement(const QString& text);
    QString Statement() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Button1Click();  // "Копировать"
    void Button2Click();  // "Закрыть"

    TFirstShowPlacement placement_;
};
