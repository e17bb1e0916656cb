#include "Unit1.h"

#include <algorithm>
#include <limits>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QtMath>

#include "ApplicationError.h"
#include "CaretStatus.h"
#include "Clipboard.h"
#include "CodeFile.h"
#include "CodeZoom.h"
#include "DesignedFont.h"
#include "DigitFilter.h"
#include "Dialogs.h"
#include "FindWindow.h"
#include "Generator.h"
#include "GrowingLayout.h"
#include "PascalHighlighter.h"
#include "PlainTextCodeView.h"
#include "ProgramRunner.h"
#include "RecentFiles.h"
#include "Recovery.h"
#include "SingleLineValidator.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Check.h"
#include "ProgramCheck.h"
#include "Statement.h"

namespace {

// The client area at the designed font, the status bar along its bottom edge.
constexpr int kClientWidth = 835;
constexpr int kClientHeight = 552;
constexpr int kStatusBarHeight = 19;

// The number at the end of a designer name: 14 for CheckBox14.
int DesignerNumber(const QObject* control)
{
    const QString name = control->objectName();
    int digits = 0;
    while (digits < name.size() && name[name.size() - 1 - digits].isDigit())
        ++digits;
    return name.right(digits).toInt();
}

template <typename T>
void SortByDesignerNumber(std::vector<T*>& controls)
{
    std::sort(controls.begin(), controls.end(),
              [](const T* a, const T* b) { return DesignerNumber(a) < DesignerNumber(b); });
}

// A field's text for the generator. A surrogate without its other half,
// which UTF-8 cannot carry, becomes the replacement character, which a save
// then refuses, rather than a silent "?".
std::string FieldText(const QLineEdit* edit)
{
    QString text = edit->text();
    for (int i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text.toStdString();
}

void Deselect(QRadioButton* button)
{
    // An exclusive radio button cannot be unchecked while it is exclusive.
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(exclusive);
}

}  // namespace

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setupUi(this);
    taskControls_ = BindTaskControls(this);
    FitDesignedGeometry();
    SetUpNumberFields();
    SetUpCodeView();
    runner_ = new TProgramRunner(this);
    runner_->setObjectName(QStringLiteral("ProgramRunner1"));
    recent_ = new TRecentFiles(N1, N21, this);
    ConnectReactions();
    FormCreate();
}

TForm1::~TForm1()
{
    // The help and about windows go with this window.
    if (Form2 == help_)
        Form2 = nullptr;
    if (Form3 == about_)
        Form3 = nullptr;
}

// The window is built in the application's font, the designed one; where a
// caption needs more room than designed, the geometry grows by one factor.
void TForm1::FitDesignedGeometry()
{
    const qreal scale = CaptionScale(centralwidget);
    if (scale > 1.0)
        ScaleChildGeometry(centralwidget, scale);
    GrowToCaptionHeights(centralwidget);
    const int titles = FitGroupBoxTitles(centralwidget);
    StatusBar1->setFixedHeight(qCeil(kStatusBarHeight * scale));
    StatusBar1->setSizeGripEnabled(false);
    // The designed size is the one the window starts with where the screen
    // has room for it; the extra room of a larger window goes to the code
    // alone, and a smaller one takes its room from the code and from the
    // spacing of the tasks' list, or scrolls the choices.
    const QSize designed(qCeil(kClientWidth * scale), qCeil((kClientHeight - kStatusBarHeight) * scale) + titles);
    auto* layout = new TGrowingLayout(centralwidget, designed);
    layout->SetChoices({GroupBox2, GroupBox4, GroupBox3}, GroupBox5, {Button1, Button2, Button3, Button4});
    layout->SetCode(GroupBox6, Memo1, TrackBar1);
    const QSize window = sizeHint();
    centralwidget->setMinimumSize(layout->Smallest());
    setMinimumSize(layout->Smallest() + (window - designed));
    resize(window);
}

// The size field and each field that the task table names take only digits,
// without a length limit, on one line.
void TForm1::SetUpNumberFields()
{
    numberFields_ = {Edit1};
    checkBoxes_ = {CheckBox14};
    for (const TTaskControls& c : taskControls_) {
        checkBoxes_.push_back(c.Box);
        if (c.Edit)
            numberFields_.push_back(c.Edit);
    }
    SortByDesignerNumber(numberFields_);
    SortByDesignerNumber(checkBoxes_);
    auto* filter = new TDigitFilter([this](QLineEdit* field, QChar& Key) { NumberFieldKeyPress(field, Key); }, this);
    for (QLineEdit* edit : numberFields_) {
        edit->setMaxLength(std::numeric_limits<int>::max());
        edit->setValidator(new TSingleLineValidator(edit));
        filter->Watch(edit);
    }
}

void TForm1::SetUpCodeView()
{
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The code in a fixed-width face, at the designed size.
    Memo1->setFont(CodeFont(Memo1->font().pointSize()));
    highlighter_ = new TPascalHighlighter(Memo1->document());
    highlighter_->SetView(Memo1);
    marks_.SetView(Memo1);
    new TCodeZoom(Memo1, TrackBar1);
    status_ = new TCaretStatus(StatusBar1, Memo1);
    autosave_ = new TAutosave(Memo1, this);
    connect(autosave_, &TAutosave::Failed, this, [this](const QString& message) { status_->Show(message); });
    connect(Memo1->document(), &QTextDocument::contentsChanged, this, [this] { sessionEnding_ = false; });
}

void TForm1::ConnectReactions()
{
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    // Enter presses a focused button, as in the dialogs.
    for (QPushButton* button : {Button1, Button2, Button3, Button4})
        button->installEventFilter(this);
    // Every change, by whatever route the user takes (mouse, keyboard,
    // accessibility, input method); the program's own changes are marked.
    connect(Edit1, &QLineEdit::textChanged, this, [this] {
        if (!programChange_)
            Edit1Change();
    });
    connect(CheckBox14, &QCheckBox::toggled, this, [this] {
        if (!programChange_)
            CheckBox14Click();
    });
    connect(TrackBar1, &QSlider::valueChanged, this, &TForm1::TrackBar1Change);
    connect(N2, &QAction::triggered, this, &TForm1::N2Click);
    connect(N4, &QAction::triggered, this, &TForm1::N4Click);
    connect(N6, &QAction::triggered, this, &TForm1::N6Click);
    connect(N7, &QAction::triggered, this, &TForm1::N7Click);
    connect(N9, &QAction::triggered, this, &TForm1::N9Click);
    connect(N10, &QAction::triggered, this, &TForm1::N10Click);
    connect(N12, &QAction::triggered, this, &TForm1::N12Click);
    connect(N13, &QAction::triggered, this, &TForm1::N13Click);
    connect(N14, &QAction::triggered, this, &TForm1::N14Click);
    connect(N15, &QAction::triggered, this, &TForm1::N15Click);
    connect(N22, &QAction::triggered, this, &TForm1::N22Click);
    connect(N23, &QAction::triggered, this, &TForm1::N23Click);
    connect(N24, &QAction::triggered, this, &TForm1::N24Click);
    connect(N17, &QAction::triggered, this, &TForm1::N17Click);
    connect(N18, &QAction::triggered, this, &TForm1::N18Click);
    connect(N19, &QAction::triggered, this, &TForm1::N19Click);
    connect(N20, &QAction::triggered, this, &TForm1::N20Click);
    connect(recent_, &TRecentFiles::Chosen, this, &TForm1::N21Click);
    connect(Memo1->document(), &QTextDocument::modificationChanged, this, &TForm1::ShowTitle);
    connect(runner_, &TProgramRunner::CompilingStarted, this, &TForm1::RunnerCompilingStarted);
    connect(runner_, &TProgramRunner::Starting, this, &TForm1::RunnerStarting);
    connect(runner_, &TProgramRunner::CompileFailed, this, &TForm1::RunnerCompileFailed);
    connect(runner_, &TProgramRunner::Failed, this, &TForm1::RunnerFailed);
    connect(runner_, &TProgramRunner::Started, this, &TForm1::RunnerStarted);
    connect(runner_, &TProgramRunner::Ended, this, &TForm1::RunnerEnded);
}

void TForm1::FormCreate()
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kodrel"));
    TrackBar1->setValue(Memo1->font().pointSize());
    TrackBar1->setMinimum(8);
    TrackBar1->setMaximum(20);
    ShowTitle();
}

kodrel::TGenerationOptions TForm1::ReadGenerationOptions() const
{
    kodrel::TGenerationOptions o;
    o.SizeText = FieldText(Edit1);
    o.SizeInProgram = CheckBox14->isChecked();
    o.ElementType = RadioButton5->isChecked()   ? kodrel::etInteger
                    : RadioButton6->isChecked() ? kodrel::etReal
                                                : kodrel::etNone;
    o.FillMode = RadioButton3->isChecked()   ? kodrel::fmManual
                 : RadioButton4->isChecked() ? kodrel::fmRandom
                                             : kodrel::fmNone;
    for (const TTaskControls& c : taskControls_) {
        o.*c.Task->Flag = c.Box->isChecked();
        if (c.Edit)
            o.*c.Task->Text = FieldText(c.Edit);
    }
    return o;
}

void TForm1::ShowMessage(const std::string& caption, const std::string& text)
{
    QMessageBox box(QMessageBox::Information, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, this);
    TMessageBox::Exec(box);
}

// Enter on a focused button presses it.
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier &&
            button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::showEvent(QShowEvent* event)
{
    if (!fitted_) {
        fitted_ = true;
        FitIntoScreen(this);
    }
    placement_.Shown(this);
    QMainWindow::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A session that ends has asked already, or kept the text.
    if (!sessionEnding_) {
        if (!MayDropChanges()) {
            event->ignore();
            return;
        }
        autosave_->Remove();  // nothing is left unsaved to keep
    }
    QMainWindow::closeEvent(event);
}

// Typed or undone-to changes that no save has written are asked about;
// a generated program, a saved or opened one and an empty view are not.
bool TForm1::MayDropChanges()
{
    const QTextDocument* document = Memo1->document();
    if (document->isEmpty() || !document->isModified())
        return true;
    switch (AskAboutUnsavedChanges(this)) {
    case QMessageBox::Save:
        return SaveWithDialog();
    case QMessageBox::Discard:
        autosave_->Remove();
        return true;
    default:
        return false;
    }
}

void TForm1::Button1Click()
{
    CloseCompilerMessages();
    {
        TPlainTextCodeView view(Memo1);
        kodrel::GenerateProgramText(ReadGenerationOptions(), view, *this);
    }
    // A generated program is not the user's work: it closes without a
    // question until it is edited.
    Memo1->document()->setModified(false);
    SetCodeFile(QString(), kodrel::TTextFormat());
}

void TForm1::Button2Click()
{
    CloseCompilerMessages();
    ReplaceCodeViewText(Memo1, QString());
    SetCodeFile(QString(), kodrel::TTextFormat());
}

void TForm1::Button3Click()
{
    Button1->click();
    const QString text = CodeViewText(Memo1);
    if (!SetClipboardText(text)) {
        ShowApplicationError(this, QStringLiteral("Cannot open clipboard"));
        return;
    }
    // After a refusal the clipboard holds an empty text: no program to speak of.
    if (!text.isEmpty())
        status_->Show(QStringLiteral("Программа скопирована в буфер обмена"));
}

void TForm1::Button4Click()
{
    SaveWithDialog();
}

bool TForm1::SaveWithDialog()
{
    if (!SaveDialog1)
        SaveDialog1 = CreateSaveDialog(this);
    const QString path = AskSavePath(*SaveDialog1);
    if (path.isEmpty() || !SaveCodeView(Memo1, path, this, codeFormat_))
        return false;
    SetCodeFile(path, codeFormat_);
    openFolder_ = QFileInfo(path).absolutePath();
    recent_->Add(path);
    status_->Show(QStringLiteral("Сохранено: %1 (%2)").arg(ShownPath(path), FormatName(codeFormat_)));
    return true;
}

void TForm1::SetCodeFile(const QString& path, const kodrel::TTextFormat& format)
{
    codeFile_ = path;
    codeFormat_ = format;
    autosave_->SetFile(path, format);
    ShowTitle();
}

// "prog.pas — Kodrel", with the mark of unsaved changes after the name;
// "Kodrel" alone for a new or generated program.
void TForm1::ShowTitle()
{
    const QString application = QGuiApplication::applicationDisplayName();
    if (codeFile_.isEmpty()) {
        setWindowModified(false);
        setWindowTitle(application);
        return;
    }
    QString name = QFileInfo(codeFile_).fileName();
    name.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));  // a name's own brackets stay as they are
    setWindowTitle(QStringLiteral("%1[*] — %2").arg(name, application));
    setWindowModified(Memo1->document()->isModified());
}

// Every number field types through here: its own handler where the form
// has one, the same filter where a new task's field has none.
void TForm1::NumberFieldKeyPress(QLineEdit* field, QChar& Key)
{
    using TKeyPress = void (TForm1::*)(QChar&);
    const std::pair<QLineEdit*, TKeyPress> handlers[] = {
        {Edit1, &TForm1::Edit1KeyPress}, {Edit2, &TForm1::Edit2KeyPress}, {Edit3, &TForm1::Edit3KeyPress},
        {Edit4, &TForm1::Edit4KeyPress}, {Edit5, &TForm1::Edit5KeyPress}, {Edit6, &TForm1::Edit6KeyPress},
    };
    for (const auto& [edit, keyPress] : handlers)
        if (field == edit) {
            (this->*keyPress)(Key);
            return;
        }
    FilterDigit(Key);
}

void TForm1::Edit1KeyPress(QChar& Key) { FilterDigit(Key); }
void TForm1::Edit2KeyPress(QChar& Key) { FilterDigit(Key); }
void TForm1::Edit3KeyPress(QChar& Key) { FilterDigit(Key); }
void TForm1::Edit4KeyPress(QChar& Key) { FilterDigit(Key); }
void TForm1::Edit5KeyPress(QChar& Key) { FilterDigit(Key); }
void TForm1::Edit6KeyPress(QChar& Key) { FilterDigit(Key); }

void TForm1::Edit1Change()
{
    const QScopedValueRollback<bool> own(programChange_, true);
    CheckBox14->setChecked(false);
}

void TForm1::CheckBox14Click()
{
    const QScopedValueRollback<bool> own(programChange_, true);
    Edit1->clear();
}

void TForm1::TrackBar1Change(int position)
{
    if (position <= 0)
        return;
    QFont font = Memo1->font();
    font.setPointSize(position);
    Memo1->setFont(font);
}

void TForm1::N2Click()
{
    CloseCompilerMessages();
    const QScopedValueRollback<bool> own(programChange_, true);
    ReplaceCodeViewText(Memo1, QString());
    SetCodeFile(QString(), kodrel::TTextFormat());
    for (QLineEdit* edit : numberFields_)
        edit->clear();
    for (QCheckBox* box : checkBoxes_)
        box->setChecked(false);
    for (QRadioButton* button : {RadioButton3, RadioButton4, RadioButton5, RadioButton6})
        Deselect(button);
}

void TForm1::N4Click() { Button4->click(); }
void TForm1::N6Click() { Button1->click(); }
void TForm1::N7Click() { Button3->click(); }
void TForm1::N10Click() { Button2->click(); }

void TForm1::N9Click()
{
    // The help and about windows may still be open: the application ends
    // with the main window, unless the user keeps it.
    if (close())
        QCoreApplication::quit();
}

void TForm1::N12Click()
{
    if (!help_)
        Form2 = help_ = new TForm2(this);
    help_->exec();
}

void TForm1::N13Click()
{
    if (!about_)
        Form3 = about_ = new TForm3(this);
    about_->exec();
}

void TForm1::N14Click()
{
    if (Memo1->document()->isEmpty()) {
        QMessageBox box(QMessageBox::Information, QGuiApplication::applicationDisplayName(),
                        QStringLiteral("Нет текста программы: сначала выведите код программы."), QMessageBox::Ok,
                        this);
        TMessageBox::Exec(box);
        return;
    }
    const kodrel::TEncodeResult encoded = CodeViewBytes(Memo1, codeFormat_);
    if (!encoded.Ok) {
        ShowApplicationError(this, UnencodableMessage(encoded, QStringLiteral("программа не запущена"), codeFormat_));
        return;
    }
    CloseCompilerMessages();
    runner_->Run(QByteArray::fromStdString(encoded.Bytes));
}

void TForm1::N15Click()
{
    const QString path = AskOpenPath(this, openFolder_);
    if (!path.isEmpty())
        OpenCodeFile(path);
}

void TForm1::OpenCodeFile(const QString& path)
{
    const TCodeFile file = ReadCodeFile(path);
    if (!file.Error.isEmpty()) {
        ShowApplicationError(this, file.Error);
        return;
    }
    if (!MayDropChanges())
        return;
    CloseCompilerMessages();
    ReplaceCodeViewText(Memo1, file.Text);
    Memo1->document()->setModified(false);
    if (!SaveDialog1)
        SaveDialog1 = CreateSaveDialog(this);
    OfferForSaving(*SaveDialog1, path);
    openFolder_ = QFileInfo(path).absolutePath();
    SetCodeFile(path, file.Format);
    recent_->Add(path);
    status_->Show(QStringLiteral("Открыто: %1 (%2)").arg(ShownPath(path), FormatName(file.Format)));
}

TFindWindow* TForm1::FindWindow()
{
    if (!find_) {
        // A tool window of this one: the menus' keys work in it too.
        find_ = new TFindWindow(Memo1, this);
        connect(find_, &TFindWindow::Note, this, [this](const QString& text) {
            if (text.isEmpty())
                status_->Clear();
            else
                status_->Show(text);
        });
    }
    return find_;
}

void TForm1::N17Click()
{
    FindWindow()->ShowFind();
}

void TForm1::N18Click()
{
    if (!FindWindow()->FindAgain())
        FindWindow()->ShowFind();
}

void TForm1::N19Click()
{
    FindWindow()->ShowReplace();
}

// The caret to the start of a line, numbered as the compiler and the
// gutter number them.
void TForm1::N20Click()
{
    const int lines = Memo1->document()->blockCount();
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("GoToLineDialog1"));
    dialog.setWindowTitle(QStringLiteral("Перейти к строке"));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setLabelText(QStringLiteral("Номер строки (от 1 до %1):").arg(lines));
    dialog.setIntRange(1, lines);
    dialog.setIntValue(Memo1->textCursor().blockNumber() + 1);
    dialog.setOkButtonText(QStringLiteral("Перейти"));
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    if (dialog.exec() == QDialog::Accepted)
        ErrorsMessageChosen(dialog.intValue(), 1);
}

// A file of the list that has gone since is taken off it, with a note.
void TForm1::N21Click(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        recent_->Remove(path);
        status_->Show(
            QStringLiteral("Файл \"%1\" не найден, он убран из последних файлов").arg(QDir::toNativeSeparators(path)));
        return;
    }
    OpenCodeFile(path);
}

// The program started last is ended with everything it started; the
// status bar says so once kodrel-run has told its end.
void TForm1::N22Click()
{
    if (runner_->StopProgram())
        status_->Show(QStringLiteral("Остановка программы…"), 0);
    else
        status_->Show(QStringLiteral("Программа уже не работает"));
    N22->setEnabled(runner_->ProgramRuns());
}

bool TForm1::RestoreUnsaved(const TRecoveredProgram& program)
{
    if (!MayDropChanges())
        return false;
    ReplaceCodeViewText(Memo1, program.Text);  // unsaved, as a replacement is
    if (!program.FileName.isEmpty()) {
        if (!SaveDialog1)
            SaveDialog1 = CreateSaveDialog(this);
        OfferForSaving(*SaveDialog1, program.FileName);
    }
    SetCodeFile(program.FileName, program.Format);
    status_->Show(QStringLiteral("Программа восстановлена; она не сохранена"));
    return true;
}

bool TForm1::MayEndSession(bool mayAsk)
{
    if (mayAsk && !MayDropChanges())
        return false;
    if (!mayAsk)
        autosave_->WriteNow();
    sessionEnding_ = true;
    return true;
}

void TForm1::RunnerCompilingStarted()
{
    N14->setEnabled(false);
    status_->Show(QStringLiteral("Компиляция…"), 0);
}

void TForm1::RunnerStarting()
{
    status_->Show(QStringLiteral("Запуск в терминале…"), 0);
}

void TForm1::RunnerFailed(const QString& message)
{
    N14->setEnabled(true);
    N22->setEnabled(runner_->ProgramRuns());
    status_->Clear();
    ShowApplicationError(this, message);
}

void TForm1::RunnerCompileFailed(const QList<TCompilerMessage>& messages)
{
    N14->setEnabled(true);
    const TCompilerMessage* first = ShowCompilerMessages(messages, true);
    const int count = int(std::count_if(messages.begin(), messages.end(), [](const auto& m) { return m.IsError(); }));
    status_->Show(QStringLiteral("Ошибок компиляции: %1").arg(count));
    if (first)
        ErrorsMessageChosen(first->Line, first->Column);
}

// The program runs; the compiler's warnings about it, if any, are listed
// without taking the focus from the terminal or the code.
void TForm1::RunnerStarted(const QString&, const QList<TCompilerMessage>& warnings)
{
    N14->setEnabled(true);
    N22->setEnabled(true);
    QString status = QStringLiteral("Программа запущена в окне терминала");
    if (!warnings.isEmpty())
        ShowCompilerMessages(warnings, false);
    // Notes and hints are listed, but only warnings are counted as such.
    const auto count = std::count_if(warnings.begin(), warnings.end(),
                                     [](const TCompilerMessage& m) { return m.Kind == TCompilerMessage::Warning; });
    if (count > 0)
        status += QStringLiteral(". Предупреждений: %1").arg(count);
    status_->Show(status);
}

// A runtime error at a line of the program: the caret goes there and the
// line is marked, without taking the focus from the terminal, where the
// learner may be about to press the key that closes it.
void TForm1::RunnerEnded(const QString& sentence, int line)
{
    N22->setEnabled(false);
    status_->Show(sentence, TCaretStatus::kRunEndMs);
    const QTextBlock block = Memo1->document()->findBlockByNumber(line - 1);
    if (line <= 0 || !block.isValid())
        return;
    marks_.MarkLine(line);
    QTextCursor caret(block);
    Memo1->setTextCursor(caret);
    Memo1->ensureCursorVisible();
}

// The caret at a line and column as the compiler counts them, from 1, in
// view; the main window takes the focus.
void TForm1::ErrorsMessageChosen(int line, int column)
{
    const QTextBlock block = Memo1->document()->findBlockByNumber(qMax(0, line - 1));
    if (!block.isValid())
        return;
    QTextCursor caret(block);
    caret.setPosition(block.position() + qBound(0, column - 1, block.length() - 1));
    Memo1->setTextCursor(caret);
    Memo1->ensureCursorVisible();
    activateWindow();
    Memo1->setFocus();
}

// The list beside the window and the marks in the code view; gives the
// first error.
const TCompilerMessage* TForm1::ShowCompilerMessages(const QList<TCompilerMessage>& messages, bool activate)
{
    if (!errors_) {
        errors_ = new TForm4(this);
        connect(errors_, &TForm4::MessageChosen, this, &TForm1::ErrorsMessageChosen);
        errors_->addAction(N14);  // F9 there too
    }
    const TCompilerMessage* first = errors_->ShowMessages(messages);
    errors_->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    errors_->PlaceBeside(this);
    errors_->show();
    if (activate)
        errors_->raise();
    marks_.Show(messages);
    return first;
}

void TForm1::CloseCompilerMessages()
{
    if (errors_)
        errors_->close();
    marks_.Clear();
}

void TForm1::N23Click()
{
    const kodrel::TGenerationOptions options = ReadGenerationOptions();
    if (!kodrel::ValidateOptions(options)) {
        ShowMessage(kodrel::kIncompleteCaption, kodrel::kIncompleteText);
        return;
    }
    if (!statement_)
        statement_ = new TForm5(this);
    statement_->ShowStatement(QString::fromStdString(kodrel::StatementText(options)));
}

// The program in the view, as the learner wrote it, against the reference
// of the choices, off the window's thread.
void TForm1::N24Click()
{
    if (check_ && check_->Running())
        return;
    const kodrel::TGenerationOptions options = ReadGenerationOptions();
    if (!kodrel::ValidateOptions(options)) {
        ShowMessage(kodrel::kIncompleteCaption, kodrel::kIncompleteText);
        return;
    }
    const auto inform = [this](const QString& text) {
        QMessageBox box(QMessageBox::Information, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, this);
        TMessageBox::Exec(box);
    };
    const std::string reason = kodrel::teach::UncheckableReason(options);
    if (!reason.empty()) {
        inform(QString::fromStdString(reason));
        return;
    }
    if (Memo1->document()->isEmpty()) {
        inform(QStringLiteral("Нет текста программы: напишите её по условию задачи или выведите код программы."));
        return;
    }
    const kodrel::TEncodeResult encoded = CodeViewBytes(Memo1);
    if (!encoded.Ok) {
        ShowApplicationError(this, UnencodableMessage(encoded, QStringLiteral("программа не проверена")));
        return;
    }
    if (!check_) {
        check_ = new TProgramCheck(this);
        connect(check_, &TProgramCheck::Finished, this, &TForm1::CheckFinished);
    }
    N24->setEnabled(false);
    status_->Show(QStringLiteral("Проверка…"), 0);
    check_->Start(options, QByteArray::fromStdString(encoded.Bytes));
}

void TForm1::CheckFinished(const TCheckOutcome& outcome)
{
    N24->setEnabled(true);
    if (!outcome.Failure.isEmpty()) {
        status_->Clear();
        ShowApplicationError(this, outcome.Failure);
        return;
    }
    if (!checks_) {
        checks_ = new TForm4(this);
        checks_->setWindowTitle(QStringLiteral("Проверка"));
        connect(checks_, &TForm4::MessageChosen, this, [this](int line, int column) {
            if (line > 0)
                ErrorsMessageChosen(line, column);
        });
        checks_->addAction(N24);  // Ctrl+F9 there too
    }
    checks_->ShowMessages(outcome.Rows);
    checks_->PlaceBeside(this);
    checks_->show();
    checks_->raise();
    if (outcome.CompileFailed)
        marks_.Show(outcome.Rows);
    status_->Show(outcome.Status, TCaretStatus::kRunEndMs);
}
