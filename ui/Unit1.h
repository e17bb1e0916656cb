#pragma once

#include <vector>

#include <QList>

#include <QMainWindow>
#include <QString>

#include "CodeView.h"
#include "CompilerMarks.h"
#include "GenerationOptions.h"
#include "Tasks.h"
#include "Windows1251.h"
#include "WindowPlacement.h"
#include "ui_Unit1.h"

class QDialog;
class QFileDialog;
class QLabel;
class TForm4;
class TPascalHighlighter;
class TProgramRunner;
struct TCompilerMessage;

// The main window: the option controls, the code view and its commands.
class TForm1 : public QMainWindow, private Ui::TForm1, public kodrel::IMessageOwner {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The help and the about window that the menu "Справка" shows.
    void SetSecondaryWindows(QDialog* help, QDialog* about);

    // The choices as the controls hold them now; texts exactly as typed.
    kodrel::TGenerationOptions ReadGenerationOptions() const;

    // The incomplete-choices message, modal, owned by this window.
    void ShowMessage(const std::string& caption, const std::string& text) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();                  // the window made: application title, track bar
    void Button1Click();                // "Вывести код программы"
    void Button2Click();                // "Очистить результат"
    void Button3Click();                // "Скопировать в буфер обмена"
    void Button4Click();                // "Сохранить в файл"
    void Edit1KeyPress(QChar& Key);     // the size field's digit filter
    void Edit2KeyPress(QChar& Key);     // the searched value's, beside "Поиск элемента со значением"
    void Edit3KeyPress(QChar& Key);     // beside "Сумму всех элементов больше "
    void Edit4KeyPress(QChar& Key);     // beside "Сумму всех элементов меньше"
    void Edit5KeyPress(QChar& Key);     // beside "Произведение всех элементов больше "
    void Edit6KeyPress(QChar& Key);     // beside "Произведение всех элементов меньше"
    void Edit1Change();                 // the user changed the size field, by any route
    void CheckBox14Click();             // the user changed "Вводится в программе", by any route
    void TrackBar1Change(int position); // the font-size track bar moved
    void N2Click();                     // Файл → "Перезапустить"
    void N4Click();                     // Файл → "Сохранить в файл"
    void N6Click();                     // Код → "Вывести"
    void N7Click();                     // Код → "Скопировать в буфер обмена"
    void N9Click();                     // Файл → "Выход"
    void N10Click();                    // Код → "Очистить"
    void N12Click();                    // Справка → "Справка"
    void N13Click();                    // Справка → "О программе"
    void N14Click();                    // Код → "Запустить": compile and run the view's program
    void N15Click();                    // Файл → "Открыть…": a saved program into the code view

    bool CodeViewEvent(QEvent* event);
    kodrel::TEncodeResult CodeViewBytes() const;
    void RunEnded();
    void ShowCompileErrors(const QList<TCompilerMessage>& messages);
    void ShowProgramStarted(const QString& program, const QList<TCompilerMessage>& warnings);
    const TCompilerMessage* ShowCompilerMessages(const QList<TCompilerMessage>& messages, bool activate);
    void CloseCompilerMessages();
    void GoTo(int line, int column);
    void ShowCaretPosition();
    void ShowStatus(const QString& message);  // for a few seconds, then the caret again
    void StepTrackBar(int steps);
    void FitDesignedGeometry();
    void FindTaskControls();
    void ConnectReactions();
    void SetUpCodeView();
    void SetUpSaveDialog();
    void SetUpOpenDialog();
    bool SaveWithDialog();                 // false when cancelled or failed
    bool SaveCodeView(const QString& path);
    void OfferForSaving(const QString& path);
    // Whether the view's text may be replaced or dropped: nothing unsaved
    // would be lost, or the user said so, or saved it.
    bool MayDropChanges();
    void LayOutGrown();

    // The controls of one row of the task table.
    struct TTaskControls {
        const kodrel::TTask* Task;
        QCheckBox* Box;
        QLineEdit* Edit;  // null when the task has no text
    };
    std::vector<TTaskControls> taskControls_;
    // Edit1 to Edit6, and the check boxes, in the order of their numbers.
    std::vector<QLineEdit*> numberFields_;
    std::vector<QCheckBox*> checkBoxes_;

    // Set while the program itself changes controls, whose reactions then
    // stay still.
    bool programChange_ = false;
    QDialog* help_ = nullptr;
    QDialog* about_ = nullptr;
    QFileDialog* SaveDialog1 = nullptr;
    QFileDialog* OpenDialog1 = nullptr;
    QLabel* CaretPosition = nullptr;  // in StatusBar1
    TPascalHighlighter* highlighter_ = nullptr;
    TProgramRunner* runner_ = nullptr;  // made on the first run
    TForm4* errors_ = nullptr;          // the compiler's messages, made on the first errors
    TCompilerMarks marks_;              // their places in the code view
    int wheelZoom_ = 0;
    bool caretShownPending_ = false;
    // The controls that follow the window's size, with their designed places.
    struct TGrowing {
        QWidget* Control;
        QRect Designed;
        bool Wider, Taller, Lower;
    };
    std::vector<TGrowing> growing_;
    QSize designedClient_;
    TFirstShowPlacement placement_;
};

// The main window, created first at start-up.
extern TForm1* Form1;
