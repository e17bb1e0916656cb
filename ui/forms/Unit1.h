#pragma once

#include <vector>

#include <QList>

#include <QMainWindow>
#include <QString>

#include "CodeView.h"
#include "CompilerMarks.h"
#include "GenerationOptions.h"
#include "TaskControls.h"
#include "Windows1251.h"
#include "WindowPlacement.h"
#include "ui_Unit1.h"

class QFileDialog;
class TAutosave;
class TCaretStatus;
class TForm2;
class TForm3;
class TForm4;
class TFindWindow;
class TPascalHighlighter;
class TForm5;
class TProgramCheck;
class TRecentFiles;
class TProgramRunner;
struct TCheckOutcome;
struct TCompilerMessage;
struct TRecoveredProgram;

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

    // The recovery file of the code view's unsaved text.
    TAutosave* Autosave() const { return autosave_; }
    // A program that an instance left unsaved into the code view, as an
    // unsaved change that undo takes back, its file offered for saving;
    // false when the user kept what the view holds.
    bool RestoreUnsaved(const TRecoveredProgram& program);
    // A session about to end: where the session manager lets it ask, the
    // close question ("Отмена" gives false); elsewhere the unsaved text goes
    // into the recovery file. Either way the window then closes without a
    // question, unless the text is edited again.
    bool MayEndSession(bool mayAsk);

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
    void N22Click();                    // Код → "Остановить": end the program running from "Запустить"
    void N23Click();                    // Код → "Условие задачи": the statement of the choices
    void N24Click();                    // Код → "Проверить": the view's program on the choices' tests
    void CheckFinished(const TCheckOutcome& outcome);
    void N17Click();                    // Правка → "Найти…"
    void N18Click();                    // Правка → "Найти далее"
    void N19Click();                    // Правка → "Заменить…"
    void N20Click();                    // Правка → "Перейти к строке…"
    void N21Click(const QString& path); // Файл → "Последние файлы" → a file
    void RunnerCompilingStarted();
    void RunnerStarting();
    void RunnerFailed(const QString& message);
    void RunnerCompileFailed(const QList<TCompilerMessage>& messages);
    void RunnerStarted(const QString& program, const QList<TCompilerMessage>& warnings);
    void RunnerEnded(const QString& sentence, int line);
    void ErrorsMessageChosen(int line, int column);

    void FitDesignedGeometry();
    void SetUpNumberFields();
    void SetUpCodeView();
    void ConnectReactions();
    void NumberFieldKeyPress(QLineEdit* field, QChar& Key);
    bool SaveWithDialog();  // false when cancelled or failed
    void OpenCodeFile(const QString& path);
    // The file the view's program was opened from or saved to, and the
    // format a save writes it in; none, and Windows-1251 with CR LF, for a
    // new or generated program. The title names the file.
    void SetCodeFile(const QString& path, const kodrel::TTextFormat& format);
    void ShowTitle();
    TFindWindow* FindWindow();
    // Whether the view's text may be replaced or dropped: nothing unsaved
    // would be lost, or the user said so, or saved it.
    bool MayDropChanges();
    const TCompilerMessage* ShowCompilerMessages(const QList<TCompilerMessage>& messages, bool activate);
    void CloseCompilerMessages();

    std::vector<TTaskControls> taskControls_;
    // Edit1 to Edit6, and the check boxes, in the order of their numbers.
    std::vector<QLineEdit*> numberFields_;
    std::vector<QCheckBox*> checkBoxes_;

    // Set while the program itself changes controls, whose reactions then
    // stay still.
    bool programChange_ = false;
    QFileDialog* SaveDialog1 = nullptr;  // made on the first save
    QString openFolder_;                 // where the next open dialog starts: the last file's
    QString codeFile_;
    kodrel::TTextFormat codeFormat_;
    TRecentFiles* recent_ = nullptr;
    TFindWindow* find_ = nullptr;        // made on its first showing
    TForm2* help_ = nullptr;             // made on their first showing
    TForm3* about_ = nullptr;
    TCaretStatus* status_ = nullptr;
    TPascalHighlighter* highlighter_ = nullptr;
    TProgramRunner* runner_ = nullptr;
    TForm4* errors_ = nullptr;  // the compiler's messages, made on the first errors
    TAutosave* autosave_ = nullptr;
    bool sessionEnding_ = false;  // asked or kept for the session's end
    TCompilerMarks marks_;      // their places in the code view
    TForm5* statement_ = nullptr;    // the statement, made on its first showing
    TForm4* checks_ = nullptr;       // the check's results, a row a test, made on the first check
    TProgramCheck* check_ = nullptr;
    TFirstShowPlacement placement_;
    bool fitted_ = false;  // into the screen, at the first showing
};

// The main window, created first at start-up.
extern TForm1* Form1;
