#include "Unit1.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTextBlock>
#include <QScopedValueRollback>
#include <QWheelEvent>
#include <QtMath>

#include "ApplicationError.h"
#include "Clipboard.h"
#include "CodeFile.h"
#include "DesignedFont.h"
#include "Dialogs.h"
#include "FileWrite.h"
#include "Generator.h"
#include "PascalHighlighter.h"
#include "PlainTextCodeView.h"
#include "ProgramRunner.h"
#include "SingleLineValidator.h"
#include "SystemText.h"
#include "Unit4.h"
#include "Windows1251.h"

namespace {

// The client area at the designed font, the status bar along its bottom edge.
constexpr int kClientWidth = 835;
constexpr int kClientHeight = 552;
constexpr int kStatusBarHeight = 19;
// How long the status bar shows what a command did before the caret's
// position comes back.
constexpr int kStatusMessageMs = 5000;
// How long the status bar says how the program ended: long enough to be
// read on coming back from the terminal.
constexpr int kRunEndMessageMs = 30000;

const QString kPasFilter = QStringLiteral("Исходный код (*.pas)");
const QString kTxtFilter = QStringLiteral("Текстовый файл (*.txt)");
const QString kProgramsFilter = QStringLiteral("Программы (*.pas *.txt)");

// The extension that a name typed without one receives for a file type.
QString DefaultSuffix(const QString& filter)
{
    return filter == kTxtFilter ? QStringLiteral("txt") : QStringLiteral("pas");
}

// The typed-character filter of the six number fields: backspace and the
// digits pass, every other character is discarded.
void FilterDigit(QChar& Key)
{
    const char16_t code = Key.unicode();
    if (code != 8 && !(code >= u'0' && code <= u'9'))
        Key = QChar();
}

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

// The box's text for a character that Windows-1251 cannot hold, and what is
// then not done.
QString UnencodableMessage(const kodrel::TEncodeResult& encoded, const QString& notDone)
{
    const QString code = QString::number(uint(encoded.BadCharacter), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    const bool surrogate = encoded.BadCharacter >= 0xD800 && encoded.BadCharacter <= 0xDFFF;
    const QString character =
        surrogate ? QStringLiteral("U+%1").arg(code)
                  : QStringLiteral("\"%1\" (U+%2)").arg(QString::fromUcs4(&encoded.BadCharacter, 1), code);
    return QStringLiteral("Символ %1 в строке %2 нельзя записать в кодировке Windows-1251, %3")
        .arg(character)
        .arg(encoded.BadLine)
        .arg(notDone);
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
    FindTaskControls();
    FitDesignedGeometry();
    SetUpCodeView();
    for (QLineEdit* edit : numberFields_) {
        edit->setMaxLength(std::numeric_limits<int>::max());  // no length limit
        edit->setValidator(new TSingleLineValidator(edit));
        edit->installEventFilter(this);
    }
    ConnectReactions();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::SetSecondaryWindows(QDialog* help, QDialog* about)
{
    help_ = help;
    about_ = about;
}

void TForm1::FindTaskControls()
{
    numberFields_ = {Edit1};
    checkBoxes_ = {CheckBox14};
    for (const kodrel::TTask& task : kodrel::kTasks) {
        auto* box = findChild<QCheckBox*>(QLatin1String(task.CheckBox));
        auto* edit = task.Edit ? findChild<QLineEdit*>(QLatin1String(task.Edit)) : nullptr;
        if (!box || (task.Edit && !edit))
            qFatal("The form has no %s or %s of the task %s", task.CheckBox, task.Edit ? task.Edit : "field",
                   task.Option);
        taskControls_.push_back({&task, box, edit});
        checkBoxes_.push_back(box);
        if (edit)
            numberFields_.push_back(edit);
    }
    SortByDesignerNumber(numberFields_);
    SortByDesignerNumber(checkBoxes_);
}

// The window is built in the application's font, the designed one; where a
// caption needs more room than designed, the geometry grows by one factor.
void TForm1::FitDesignedGeometry()
{
    const qreal scale = CaptionScale(centralwidget);
    if (scale > 1.0)
        ScaleChildGeometry(centralwidget, scale);
    // A control whose caption is taller than designed grows about its middle.
    for (QAbstractButton* button : centralwidget->findChildren<QAbstractButton*>()) {
        const int needed = button->sizeHint().height();
        if (needed > button->height()) {
            const QRect g = button->geometry();
            button->setGeometry(g.x(), g.y() - (needed - g.height()) / 2, g.width(), needed);
        }
    }
    const int titles = FitGroupBoxTitles(centralwidget);
    designedClient_ = QSize(qCeil(kClientWidth * scale), qCeil((kClientHeight - kStatusBarHeight) * scale) + titles);
    centralwidget->setMinimumSize(designedClient_);
    StatusBar1->setFixedHeight(qCeil(kStatusBarHeight * scale));
    StatusBar1->setSizeGripEnabled(false);
    // The designed size is the smallest; the extra room of a larger window
    // goes to the code view, the track bar stretches below it, and the
    // buttons keep their distance from the bottom edge.
    growing_ = {{GroupBox6, GroupBox6->geometry(), true, true, false},
                {Memo1, Memo1->geometry(), true, true, false},
                {TrackBar1, TrackBar1->geometry(), true, false, true}};
    for (QPushButton* button : {Button1, Button2, Button3, Button4})
        growing_.push_back({button, button->geometry(), false, false, true});
    centralwidget->installEventFilter(this);
    setMinimumSize(sizeHint());
}

void TForm1::LayOutGrown()
{
    const int wider = qMax(0, centralwidget->width() - designedClient_.width());
    const int taller = qMax(0, centralwidget->height() - designedClient_.height());
    for (const TGrowing& g : growing_)
        g.Control->setGeometry(g.Designed.x(), g.Designed.y() + (g.Lower ? taller : 0),
                               g.Designed.width() + (g.Wider ? wider : 0),
                               g.Designed.height() + (g.Taller ? taller : 0));
}

void TForm1::SetUpCodeView()
{
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WordWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The code in a fixed-width face, at the designed size.
    Memo1->setFont(CodeFont(Memo1->font().pointSize()));
    highlighter_ = new TPascalHighlighter(Memo1->document());
    highlighter_->SetView(Memo1);
    marks_.SetView(Memo1);
    highlighter_->SetPalette(Memo1->palette());
    // Zoom keys and Ctrl + wheel move the track bar, not the view's own zoom.
    Memo1->installEventFilter(this);
    Memo1->viewport()->installEventFilter(this);
    // The caret's line and column, as the compiler counts them.
    CaretPosition = new QLabel(StatusBar1);
    CaretPosition->setObjectName(QStringLiteral("CaretPosition"));
    StatusBar1->addWidget(CaretPosition);
    // Told once the caret has come to rest: a replacement moves it more than
    // once.
    connect(Memo1, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!std::exchange(caretShownPending_, true))
            QMetaObject::invokeMethod(this, &TForm1::ShowCaretPosition, Qt::QueuedConnection);
    });
    ShowCaretPosition();
}

void TForm1::ShowCaretPosition()
{
    caretShownPending_ = false;
    const QTextCursor caret = Memo1->textCursor();
    CaretPosition->setText(
        QStringLiteral("Строка %1, столбец %2").arg(caret.blockNumber() + 1).arg(caret.positionInBlock() + 1));
}

void TForm1::ShowStatus(const QString& message)
{
    StatusBar1->showMessage(message, kStatusMessageMs);
}

void TForm1::StepTrackBar(int steps)
{
    TrackBar1->setValue(TrackBar1->value() + steps);
}

// The dialog is made on the first save, not at start-up, where it would cost
// more than the rest of the window; from then on it keeps its state.
void TForm1::SetUpSaveDialog()
{
    if (SaveDialog1)
        return;
    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);
    SaveDialog1->setNameFilters({kPasFilter, kTxtFilter});
    SaveDialog1->selectNameFilter(kPasFilter);
    // A name typed without an extension takes the one of the chosen type.
    connect(SaveDialog1, &QFileDialog::filterSelected, SaveDialog1,
            [this](const QString& filter) { SaveDialog1->setDefaultSuffix(DefaultSuffix(filter)); });
}

// Made on the first opening, like the save dialog, and keeping its folder.
void TForm1::SetUpOpenDialog()
{
    if (OpenDialog1)
        return;
    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setNameFilters({kProgramsFilter, kPasFilter, kTxtFilter});
    OpenDialog1->selectNameFilter(kProgramsFilter);
}

// The next save offers the file under its own name, folder and type.
void TForm1::OfferForSaving(const QString& path)
{
    SetUpSaveDialog();
    const QString filter = QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0
                               ? kTxtFilter
                               : kPasFilter;
    SaveDialog1->selectNameFilter(filter);
    SaveDialog1->selectFile(path);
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
}

void TForm1::FormCreate()
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kodrel"));
    TrackBar1->setValue(Memo1->font().pointSize());
    TrackBar1->setMinimum(8);
    TrackBar1->setMaximum(20);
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

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == centralwidget) {
        if (event->type() == QEvent::Resize)
            LayOutGrown();
        return false;
    }
    if (watched == Memo1 || watched == Memo1->viewport())
        return CodeViewEvent(event);
    if (auto* button = qobject_cast<QPushButton*>(watched)) {
        if (event->type() == QEvent::KeyPress) {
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
    // Every number field, the size and each one that the task table names,
    // takes only digits: through its own handler where the form has one,
    // through the same filter where a new row's field has none yet.
    if (std::find(numberFields_.begin(), numberFields_.end(), watched) == numberFields_.end())
        return QMainWindow::eventFilter(watched, event);
    using TKeyPress = void (TForm1::*)(QChar&);
    const std::pair<QObject*, TKeyPress> handlers[] = {
        {Edit1, &TForm1::Edit1KeyPress}, {Edit2, &TForm1::Edit2KeyPress}, {Edit3, &TForm1::Edit3KeyPress},
        {Edit4, &TForm1::Edit4KeyPress}, {Edit5, &TForm1::Edit5KeyPress}, {Edit6, &TForm1::Edit6KeyPress},
    };
    const auto reaction = [&](QChar& typed) {
        for (const auto& [edit, keyPress] : handlers)
            if (watched == edit) {
                (this->*keyPress)(typed);
                return;
            }
        FilterDigit(typed);
    };

    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys without a character keep their editing effect; Delete carries
        // one on some platforms, and Tab moves the focus.
        if (key->text().isEmpty() || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Tab ||
            key->key() == Qt::Key_Backtab)
            return false;
        QChar typed = key->text().front();
        reaction(typed);
        return typed.isNull();
    }
    if (event->type() == QEvent::InputMethod) {
        // Text an input method commits is typed text too: it passes the
        // same filter, character by character.
        auto* input = static_cast<QInputMethodEvent*>(event);
        QString kept;
        for (QChar typed : input->commitString()) {
            reaction(typed);
            if (!typed.isNull())
                kept += typed;
        }
        if (kept != input->commitString())
            input->setCommitString(kept, input->replacementStart(), input->replacementLength());
    }
    return false;
}

// Zoom by wheel and keys goes to the track bar, one step at a time, so that
// the view and the track bar never disagree; a palette change recolours the
// highlighting.
bool TForm1::CodeViewEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        // A notch is 120; touchpads send it in pieces.
        wheelZoom_ += wheel->angleDelta().y();
        for (; wheelZoom_ >= 120; wheelZoom_ -= 120)
            StepTrackBar(1);
        for (; wheelZoom_ <= -120; wheelZoom_ += 120)
            StepTrackBar(-1);
        return true;
    }
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool control = key->modifiers() & Qt::ControlModifier;
        const bool in = key->matches(QKeySequence::ZoomIn) ||
                        (control && (key->key() == Qt::Key_Plus || key->key() == Qt::Key_Equal));
        const bool out = key->matches(QKeySequence::ZoomOut) || (control && key->key() == Qt::Key_Minus);
        if (!in && !out)
            return false;
        if (event->type() == QEvent::KeyPress)
            StepTrackBar(in ? 1 : -1);
        event->accept();
        return true;
    }
    case QEvent::PaletteChange:
        highlighter_->SetPalette(Memo1->palette());
        return false;
    default:
        return false;
    }
}

void TForm1::showEvent(QShowEvent* event)
{
    placement_.Shown(this);
    QMainWindow::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!MayDropChanges()) {
        event->ignore();
        return;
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
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                    QStringLiteral("Сохранить изменения в программе?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.button(QMessageBox::Save)->setText(QStringLiteral("Сохранить"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("Не сохранять"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (TMessageBox::Exec(box)) {
    case QMessageBox::Save:
        return SaveWithDialog();
    case QMessageBox::Discard:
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
}

void TForm1::Button2Click()
{
    CloseCompilerMessages();
    ReplaceCodeViewText(Memo1, QString());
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
        ShowStatus(QStringLiteral("Программа скопирована в буфер обмена"));
}

void TForm1::Button4Click()
{
    SaveWithDialog();
}

bool TForm1::SaveWithDialog()
{
    SetUpSaveDialog();
    SaveDialog1->setDefaultSuffix(DefaultSuffix(SaveDialog1->selectedNameFilter()));
    const QString path = TFileDialog::ExecSave(*SaveDialog1);
    if (path.isEmpty())
        return false;
    // Offered again, with its folder, the next time.
    SaveDialog1->selectFile(path);
    return SaveCodeView(path);
}

// The code view's text as a save writes it: Windows-1251, CR LF.
kodrel::TEncodeResult TForm1::CodeViewBytes() const
{
    const QString text = CodeViewText(Memo1);
    return kodrel::EncodeWindows1251(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())));
}

bool TForm1::SaveCodeView(const QString& path)
{
    const kodrel::TEncodeResult encoded = CodeViewBytes();
    if (!encoded.Ok) {
        ShowApplicationError(this, UnencodableMessage(encoded, QStringLiteral("файл не сохранён")));
        return false;
    }
    // The old file is replaced only once the new one is whole and on the
    // disk; every failure on the way is reported, and the old file stays.
    try {
        kodrel::os::WriteFileAtomically(SystemPath(path), encoded.Bytes);
    } catch (const kodrel::os::TWriteError& error) {
        ShowApplicationError(this, SystemText(error.Message()));
        return false;
    }
    Memo1->document()->setModified(false);
    ShowStatus(QStringLiteral("Сохранено: %1").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    return true;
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
    if (help_)
        help_->exec();
}

void TForm1::N13Click()
{
    if (about_)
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
    const kodrel::TEncodeResult encoded = CodeViewBytes();
    if (!encoded.Ok) {
        ShowApplicationError(this, UnencodableMessage(encoded, QStringLiteral("программа не запущена")));
        return;
    }
    if (!runner_) {
        runner_ = new TProgramRunner(this);
        connect(runner_, &TProgramRunner::CompilingStarted, this, [this] {
            N14->setEnabled(false);
            StatusBar1->showMessage(QStringLiteral("Компиляция…"));
        });
        connect(runner_, &TProgramRunner::CompileFailed, this, &TForm1::ShowCompileErrors);
        connect(runner_, &TProgramRunner::Failed, this, [this](const QString& message) {
            RunEnded();
            StatusBar1->clearMessage();
            ShowApplicationError(this, message);
        });
        connect(runner_, &TProgramRunner::Started, this, &TForm1::ShowProgramStarted);
        connect(runner_, &TProgramRunner::Ended, this,
                [this](const QString& sentence) { StatusBar1->showMessage(sentence, kRunEndMessageMs); });
    }
    CloseCompilerMessages();
    runner_->Run(QByteArray::fromStdString(encoded.Bytes));
}

void TForm1::N15Click()
{
    SetUpOpenDialog();
    const QString path = TFileDialog::ExecOpen(*OpenDialog1);
    if (path.isEmpty())
        return;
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
    OfferForSaving(path);
    ShowStatus(QStringLiteral("Открыто: %1").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}

void TForm1::RunEnded()
{
    N14->setEnabled(true);
}

void TForm1::ShowCompileErrors(const QList<TCompilerMessage>& messages)
{
    RunEnded();
    const TCompilerMessage* first = ShowCompilerMessages(messages, true);
    const int count = int(std::count_if(messages.begin(), messages.end(), [](const auto& m) { return m.IsError(); }));
    ShowStatus(QStringLiteral("Ошибок компиляции: %1").arg(count));
    if (first)
        GoTo(first->Line, first->Column);
}

// The program runs; the compiler's warnings about it, if any, are listed
// without taking the focus from the terminal or the code.
void TForm1::ShowProgramStarted(const QString&, const QList<TCompilerMessage>& warnings)
{
    RunEnded();
    QString status = QStringLiteral("Программа запущена в окне терминала");
    if (!warnings.isEmpty())
        ShowCompilerMessages(warnings, false);
    // Notes and hints are listed, but only warnings are counted as such.
    const auto count = std::count_if(warnings.begin(), warnings.end(),
                                     [](const TCompilerMessage& m) { return m.Kind == TCompilerMessage::Warning; });
    if (count > 0)
        status += QStringLiteral(". Предупреждений: %1").arg(count);
    ShowStatus(status);
}

// The list beside the window and the marks in the code view; gives the
// first error.
const TCompilerMessage* TForm1::ShowCompilerMessages(const QList<TCompilerMessage>& messages, bool activate)
{
    if (!errors_) {
        errors_ = new TForm4(this);
        connect(errors_, &TForm4::MessageChosen, this, &TForm1::GoTo);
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

// The caret at a line and column as the compiler counts them, from 1, in
// view; the main window takes the focus.
void TForm1::GoTo(int line, int column)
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
