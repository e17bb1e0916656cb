#include "Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSaveFile>
#include <QtMath>

#include "ApplicationError.h"
#include "DesignedFont.h"
#include "Generator.h"
#include "PlainTextCodeView.h"
#include "SingleLineValidator.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Windows1251.h"

namespace {

// The client area at the designed font, the status bar along its bottom edge.
constexpr int kClientWidth = 835;
constexpr int kClientHeight = 552;
constexpr int kStatusBarHeight = 19;
// "MS Sans Serif" with a character height of 10 pixels at 96 dots per inch.
constexpr qreal kDesignedPointSize = 7.5;

const QString kPasFilter = QStringLiteral("Исходный код (*.pas)");
const QString kTxtFilter = QStringLiteral("Текстовый файл (*.txt)");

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

// The system's description of a failure, without its final full stop.
QString Cause(QString description)
{
    while (description.endsWith(QLatin1Char('.')))
        description.chop(1);
    return description;
}

QString CreateError(const QString& path, const QString& cause)
{
    return QStringLiteral("Cannot create file \"%1\". %2")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), Cause(cause));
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
    ApplyDesignedFont();
    SetUpCodeView();
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6}) {
        edit->setValidator(new TSingleLineValidator(edit));
        edit->installEventFilter(this);
    }
    ConnectReactions();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::ApplyDesignedFont()
{
    setFont(DesignedFont(kDesignedPointSize));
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
    centralwidget->setFixedSize(qCeil(kClientWidth * scale), qCeil((kClientHeight - kStatusBarHeight) * scale));
    StatusBar1->setFixedHeight(qCeil(kStatusBarHeight * scale));
    StatusBar1->setSizeGripEnabled(false);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(sizeHint());
}

void TForm1::SetUpCodeView()
{
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WordWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setTabChangesFocus(true);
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

void TForm1::ConnectReactions()
{
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    // textEdited and clicked come from the user only, not from the program.
    connect(Edit1, &QLineEdit::textEdited, this, &TForm1::Edit1Change);
    connect(CheckBox14, &QCheckBox::clicked, this, &TForm1::CheckBox14Click);
    connect(TrackBar1, &QSlider::valueChanged, this, &TForm1::TrackBar1Change);
    connect(N2, &QAction::triggered, this, &TForm1::N2Click);
    connect(N4, &QAction::triggered, this, &TForm1::N4Click);
    connect(N6, &QAction::triggered, this, &TForm1::N6Click);
    connect(N7, &QAction::triggered, this, &TForm1::N7Click);
    connect(N9, &QAction::triggered, this, &TForm1::N9Click);
    connect(N10, &QAction::triggered, this, &TForm1::N10Click);
    connect(N12, &QAction::triggered, this, &TForm1::N12Click);
    connect(N13, &QAction::triggered, this, &TForm1::N13Click);
}

void TForm1::FormCreate()
{
    QApplication::setApplicationName(QStringLiteral("Kodrel"));
    TrackBar1->setValue(Memo1->font().pointSize());
    TrackBar1->setMinimum(8);
    TrackBar1->setMaximum(20);
}

kodrel::TGenerationOptions TForm1::ReadGenerationOptions() const
{
    kodrel::TGenerationOptions o;
    o.SizeText = Edit1->text().toStdString();
    o.SizeInProgram = CheckBox14->isChecked();
    o.ElementType = RadioButton5->isChecked()   ? kodrel::etInteger
                    : RadioButton6->isChecked() ? kodrel::etReal
                                                : kodrel::etNone;
    o.FillMode = RadioButton3->isChecked()   ? kodrel::fmManual
                 : RadioButton4->isChecked() ? kodrel::fmRandom
                                             : kodrel::fmNone;
    o.FindMax = CheckBox1->isChecked();
    o.FindMin = CheckBox2->isChecked();
    o.SumAll = CheckBox7->isChecked();
    o.SumAbove = CheckBox3->isChecked();
    o.SumBelow = CheckBox4->isChecked();
    o.ProductAll = CheckBox5->isChecked();
    o.ProductAbove = CheckBox8->isChecked();
    o.ProductBelow = CheckBox6->isChecked();
    o.Mean = CheckBox9->isChecked();
    o.SearchValue = CheckBox10->isChecked();
    o.SortBubble = CheckBox11->isChecked();
    o.SortBinaryInsertion = CheckBox12->isChecked();
    o.SortSelection = CheckBox13->isChecked();
    o.SortQuick = CheckBox16->isChecked();
    o.SumAboveText = Edit3->text().toStdString();
    o.SumBelowText = Edit4->text().toStdString();
    o.ProductAboveText = Edit5->text().toStdString();
    o.ProductBelowText = Edit6->text().toStdString();
    o.SearchText = Edit2->text().toStdString();
    return o;
}

void TForm1::ShowMessage(const std::string& caption, const std::string& text)
{
    QMessageBox box(QMessageBox::Information, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, this);
    box.exec();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    using TKeyPress = void (TForm1::*)(QChar&);
    const std::pair<QObject*, TKeyPress> reactions[] = {
        {Edit1, &TForm1::Edit1KeyPress}, {Edit2, &TForm1::Edit2KeyPress}, {Edit3, &TForm1::Edit3KeyPress},
        {Edit4, &TForm1::Edit4KeyPress}, {Edit5, &TForm1::Edit5KeyPress}, {Edit6, &TForm1::Edit6KeyPress},
    };
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keys without a character keep their editing effect; Delete carries one
    // on some platforms, and Tab moves the focus.
    if (key->text().isEmpty() || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Tab ||
        key->key() == Qt::Key_Backtab)
        return false;
    for (const auto& [edit, reaction] : reactions) {
        if (watched == edit) {
            QChar typed = key->text().front();
            (this->*reaction)(typed);
            return typed.isNull();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::showEvent(QShowEvent* event)
{
    placement_.Shown(this);
    QMainWindow::showEvent(event);
}

void TForm1::Button1Click()
{
    TPlainTextCodeView view(Memo1);
    kodrel::GenerateProgramText(ReadGenerationOptions(), view, *this);
}

void TForm1::Button2Click()
{
    Memo1->clear();
}

void TForm1::Button3Click()
{
    Button1->click();
    const QString text = CodeViewText(Memo1);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard)
        clipboard->setText(text);
    if (!clipboard || clipboard->text() != text)
        ShowApplicationError(this, QStringLiteral("Cannot open clipboard"));
}

void TForm1::Button4Click()
{
    SetUpSaveDialog();
    SaveDialog1->setDefaultSuffix(DefaultSuffix(SaveDialog1->selectedNameFilter()));
    if (SaveDialog1->exec() != QDialog::Accepted)
        return;
    const QString path = SaveDialog1->selectedFiles().value(0);
    if (path.isEmpty())
        return;
    // Offered again, with its folder, the next time.
    SaveDialog1->selectFile(path);
    SaveCodeView(path);
}

void TForm1::SaveCodeView(const QString& path)
{
    const kodrel::TEncodeResult encoded = kodrel::EncodeWindows1251(CodeViewText(Memo1).toStdString());
    if (!encoded.Ok) {
        std::string character;
        kodrel::AppendUtf8(character, encoded.BadCharacter);
        ShowApplicationError(this, QStringLiteral("Символ \"%1\" (U+%2) в строке %3 нельзя записать в кодировке "
                                                  "Windows-1251, файл не сохранён")
                                       .arg(QString::fromStdString(character))
                                       .arg(QString::number(uint(encoded.BadCharacter), 16)
                                                .toUpper()
                                                .rightJustified(4, QLatin1Char('0')))
                                       .arg(encoded.BadLine));
        return;
    }
    // The old file is replaced only once the new one is whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        ShowApplicationError(this, CreateError(path, file.errorString()));
        return;
    }
    const qint64 size = qint64(encoded.Bytes.size());
    // The flush is checked on its own: commit() puts a file that failed to
    // flush in the old one's place all the same.
    if (file.write(encoded.Bytes.data(), size) != size || !file.flush()) {
        file.cancelWriting();  // the temporary file goes with the object
        ShowApplicationError(this, QStringLiteral("Stream write error"));
        return;
    }
    if (!file.commit()) {
        if (file.error() == QFileDevice::RenameError)
            ShowApplicationError(this, CreateError(path, file.errorString()));
        else
            ShowApplicationError(this, QStringLiteral("Stream write error"));
    }
}

void TForm1::Edit1KeyPress(QChar& Key) { FilterDigit(Key); }
void TForm1::Edit2KeyPress(QChar& Key) { FilterDigit(Key); }
void TForm1::Edit3KeyPress(QChar& Key) { FilterDigit(Key); }
void TForm1::Edit4KeyPress(QChar& Key) { FilterDigit(Key); }
void TForm1::Edit5KeyPress(QChar& Key) { FilterDigit(Key); }
void TForm1::Edit6KeyPress(QChar& Key) { FilterDigit(Key); }

void TForm1::Edit1Change()
{
    CheckBox14->setChecked(false);
}

void TForm1::CheckBox14Click()
{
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
    Memo1->clear();
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6})
        edit->clear();
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox7, CheckBox8,
                           CheckBox9, CheckBox10, CheckBox11, CheckBox12, CheckBox13, CheckBox14, CheckBox16})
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
    close();
    QCoreApplication::quit();
}

void TForm1::N12Click()
{
    if (Form2)
        Form2->exec();
}

void TForm1::N13Click()
{
    if (Form3)
        Form3->exec();
}
