#pragma once

#include <QMainWindow>
#include <QString>

#include "CodeView.h"
#include "GenerationOptions.h"
#include "WindowPlacement.h"
#include "ui_Unit1.h"

class QFileDialog;

// The main window: the option controls, the code view and its commands.
class TForm1 : public QMainWindow, private Ui::TForm1, public kodrel::IMessageOwner {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The choices as the controls hold them now; texts exactly as typed.
    kodrel::TGenerationOptions ReadGenerationOptions() const;

    // The incomplete-choices message, modal, owned by this window.
    void ShowMessage(const std::string& caption, const std::string& text) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Edit1KeyPress(QChar& Key);
    void Edit2KeyPress(QChar& Key);
    void Edit3KeyPress(QChar& Key);
    void Edit4KeyPress(QChar& Key);
    void Edit5KeyPress(QChar& Key);
    void Edit6KeyPress(QChar& Key);
    void Edit1Change();
    void CheckBox14Click();
    void TrackBar1Change(int position);
    void N2Click();
    void N4Click();
    void N6Click();
    void N7Click();
    void N9Click();
    void N10Click();
    void N12Click();
    void N13Click();

    void ApplyDesignedFont();
    void ConnectReactions();
    void SetUpCodeView();
    void SetUpSaveDialog();
    void SaveCodeView(const QString& path);

    QFileDialog* SaveDialog1 = nullptr;
    TFirstShowPlacement placement_;
};

// The main window, created first at start-up.
extern TForm1* Form1;
