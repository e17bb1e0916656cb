#include "CodeFile.h"

#include <string>
#include <string_view>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ApplicationError.h"
#include "BackgroundWrite.h"
#include "Dialogs.h"
#include "PlainTextCodeView.h"
#include "Windows1251.h"

namespace {

const QString kPasFilter = QStringLiteral("Исходный код (*.pas)");
const QString kTxtFilter = QStringLiteral("Текстовый файл (*.txt)");
const QString kProgramsFilter = QStringLiteral("Программы (*.pas *.txt)");

// The extension that a name typed without one receives for a file type.
QString DefaultSuffix(const QString& filter)
{
    return filter == kTxtFilter ? QStringLiteral("txt") : QStringLiteral("pas");
}

}  // namespace

TCodeFile ReadCodeFile(const QString& path)
{
    const QFileInfo info(path);
    const QString shown = ShownPath(path);
    if (info.isDir())
        return {{}, QStringLiteral("\"%1\" — это папка, а не файл программы").arg(shown)};
    if (info.exists() && !info.isFile())
        return {{}, QStringLiteral("\"%1\" — не обычный файл, он не открывается как программа").arg(shown)};
    const QString tooLarge =
        QStringLiteral("Файл \"%1\" больше 10 МБ: это не программа, он не открыт").arg(shown);
    if (info.size() > kLargestCodeFile)
        return {{}, tooLarge};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(shown, file.errorString())};
    // A file that grew since it was looked at is still read no further.
    const QByteArray bytes = file.read(kLargestCodeFile + 1);
    if (file.error() != QFileDevice::NoError)
        return {{}, QStringLiteral("Не удалось прочитать файл \"%1\": %2").arg(shown, file.errorString())};
    if (bytes.size() > kLargestCodeFile)
        return {{}, tooLarge};
    const std::string text = kodrel::DecodeTextFile(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    return {QString::fromStdString(text), {}};
}

QFileDialog* CreateSaveDialog(QWidget* owner)
{
    auto* dialog = new QFileDialog(owner);
    dialog->setObjectName(QStringLiteral("SaveDialog1"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setNameFilters({kPasFilter, kTxtFilter});
    dialog->selectNameFilter(kPasFilter);
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog,
                     [dialog](const QString& filter) { dialog->setDefaultSuffix(DefaultSuffix(filter)); });
    return dialog;
}

QFileDialog* CreateOpenDialog(QWidget* owner)
{
    auto* dialog = new QFileDialog(owner);
    dialog->setObjectName(QStringLiteral("OpenDialog1"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({kProgramsFilter, kPasFilter, kTxtFilter});
    dialog->selectNameFilter(kProgramsFilter);
    return dialog;
}

QString AskSavePath(QFileDialog& saveDialog)
{
    saveDialog.setDefaultSuffix(DefaultSuffix(saveDialog.selectedNameFilter()));
    const QString path = TFileDialog::ExecSave(saveDialog);
    if (!path.isEmpty())
        saveDialog.selectFile(path);
    return path;
}

void OfferForSaving(QFileDialog& saveDialog, const QString& path)
{
    const bool txt = QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
    saveDialog.selectNameFilter(txt ? kTxtFilter : kPasFilter);
    saveDialog.selectFile(path);
}

kodrel::TEncodeResult CodeViewBytes(const QPlainTextEdit* view)
{
    const QString text = CodeViewText(view);
    return kodrel::EncodeWindows1251(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())));
}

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

bool SaveCodeView(QPlainTextEdit* view, const QString& path, QWidget* owner)
{
    const kodrel::TEncodeResult encoded = CodeViewBytes(view);
    if (!encoded.Ok) {
        ShowApplicationError(owner, UnencodableMessage(encoded, QStringLiteral("файл не сохранён")));
        return false;
    }
    const TBackgroundWrite written = WriteInBackground(owner, path, encoded.Bytes);
    if (written.Outcome == TBackgroundWrite::Failed)
        ShowApplicationError(owner, written.Error);
    if (written.Outcome != TBackgroundWrite::Written)
        return false;
    view->document()->setModified(false);
    return true;
}

QMessageBox::StandardButton AskAboutUnsavedChanges(QWidget* owner)
{
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                    QStringLiteral("Сохранить изменения в программе?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, owner);
    box.button(QMessageBox::Save)->setText(QStringLiteral("Сохранить"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("Не сохранять"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    return TMessageBox::Exec(box);
}

QString ShownPath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}
