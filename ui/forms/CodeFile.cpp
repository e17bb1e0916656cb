/*
 * Brings a program from disk into text and writes it back from the code view, with the dialogs and
 * messages around both. ReadCodeFile gives the text and the format its bytes were in; SaveCodeView
 * takes such a format, encodes through CodeViewBytes and passes the bytes to WriteInBackground.
 * The save dialog outlives a single use, and its selected filter and file are the state that
 * OfferForSaving and AskSavePath share. Reading reports a failure in its result, while saving
 * shows it in a box itself.
 */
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
#include "QtTexts.h"
#include "Windows1251.h"

namespace {

const QString kPasFilter = QStringLiteral("Исходный код (*.pas)");
const QString kTxtFilter = QStringLiteral("Текстовый файл (*.txt)");
const QString kProgramsFilter = QStringLiteral("Программы (*.pas *.txt)");

// The extension that a name typed without one receives for a file type.
QString DefaultSuffix(const QString& filter)
{
    // Filters are compared as whole strings, so whatever is not exactly kTxtFilter, an empty
    // filter included, gives "pas".
    return filter == kTxtFilter ? QStringLiteral("txt") : QStringLiteral("pas");
}

}  // namespace

// Each refusal returns an empty text with Error filled, so a caller has to test Error: an empty
// Text alone does not tell a failure.
TCodeFile ReadCodeFile(const QString& path)
{
    const QFileInfo info(path);
    const QString shown = ShownPath(path);
    if (info.isDir())
        return {{}, QStringLiteral("\"%1\" — это папка, а не файл программы").arg(shown), {}};
    // A path that does not exist passes this check and the one above, and is refused by open()
    // below with the system's own reason.
    if (info.exists() && !info.isFile())
        return {{}, QStringLiteral("\"%1\" — не обычный файл, он не открывается как программа").arg(shown), {}};
    const QString tooLarge =
        QStringLiteral("Файл \"%1\" больше 10 МБ: это не программа, он не открыт").arg(shown);
    if (info.size() > kLargestCodeFile)
        return {{}, tooLarge, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(shown, file.errorString()), {}};
    // Read to its end, one byte more than it had when it was looked at, so
    // that a file that grew since is read on, but no further than the limit.
    QByteArray bytes;
    // A file of 1000 bytes gets a buffer of 1001: the first read fills 1000, the next returns 0,
    // and the buffer never has to grow. At the limit the buffer is 10485761 bytes, so the one byte
    // too many can be seen.
    bytes.resize(qMin(info.size(), kLargestCodeFile) + 1);
    qint64 size = 0;
    for (;;) {
        const qint64 got = file.read(bytes.data() + size, bytes.size() - size);
        if (got < 0)
            return {{}, QStringLiteral("Не удалось прочитать файл \"%1\": %2").arg(shown, file.errorString()), {}};
        if (got == 0)
            break;
        size += got;
        // Checked before the buffer grows: a full buffer that passes here holds at most the limit,
        // so the resize below makes it larger. The next read then asks for at least one byte; a
        // read of none would return 0 and pass for the end of the file.
        if (size > kLargestCodeFile)
            return {{}, tooLarge, {}};
        if (size == bytes.size())
            bytes.resize(qMin(2 * bytes.size(), kLargestCodeFile + 1));
    }
    // Decoded straight into the text: the bytes and the text are all the
    // memory the reading takes.
    const std::string_view read(bytes.constData(), std::size_t(size));
    TCodeFile result;
    // Exactly the room it may take: a resize would make room to grow.
    result.Text = QString(qsizetype(kodrel::DecodedTextCapacity(read.size())), Qt::Uninitialized);
    // The decoder writes straight into the string's uninitialised characters, which works because
    // QChar and char16_t have the same size. `read` only looks into `bytes`, so the bytes have to
    // stay until this call is over.
    const kodrel::TDecodedText decoded = kodrel::DecodeTextFile(read, reinterpret_cast<char16_t*>(result.Text.data()));
    result.Text.resize(qsizetype(decoded.Length));
    result.Format = decoded.Format;
    // Letters of more than one byte leave room unused, which is given back
    // once the bytes have gone, before the text goes into the view.
    bytes = QByteArray();
    // squeeze() may copy the text, so it is done only when more than an eighth of the room is
    // unused: with a capacity of 800, a text of 699 is squeezed and one of 700 stays.
    if (result.Text.size() < result.Text.capacity() - result.Text.capacity() / 8)
        result.Text.squeeze();
    return result;
}

// The byte order mark is named for UTF-8 only, and a line end that is neither CR LF nor LF is
// named CR.
QString FormatName(const kodrel::TTextFormat& format)
{
    const bool utf8 = format.Encoding == kodrel::TTextEncoding::Utf8;
    const QString encoding = !utf8                ? QStringLiteral("Windows-1251")
                             : format.ByteOrderMark ? QStringLiteral("UTF-8 с BOM")
                                                    : QStringLiteral("UTF-8");
    const QString lineEnd = format.LineEnd == kodrel::TLineEnd::CrLf ? QStringLiteral("CR LF")
                            : format.LineEnd == kodrel::TLineEnd::Lf ? QStringLiteral("LF")
                                                                     : QStringLiteral("CR");
    return encoding + QStringLiteral(", ") + lineEnd;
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
    // Keeps the suffix in step while the user switches types in the open dialog. The dialog is
    // also the connection's context, so the lambda cannot outlive the pointer it holds.
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog,
                     [dialog](const QString& filter) { dialog->setDefaultSuffix(DefaultSuffix(filter)); });
    ShowFileListInLocale(dialog);
    return dialog;
}

QString AskSavePath(QFileDialog& saveDialog)
{
    // filterSelected tells of the user's choices, not of selectNameFilter() called from code, as
    // in OfferForSaving. Without this line, a name typed without an extension could get the suffix
    // of the type chosen before.
    saveDialog.setDefaultSuffix(DefaultSuffix(saveDialog.selectedNameFilter()));
    const QString path = TFileDialog::ExecSave(saveDialog);
    if (!path.isEmpty())
        saveDialog.selectFile(path);
    return path;
}

QString AskOpenPath(QWidget* owner, QString& folder)
{
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({kProgramsFilter, kPasFilter, kTxtFilter});
    dialog.selectNameFilter(kProgramsFilter);
    ShowFileListInLocale(&dialog);
    // With no folder remembered yet, the dialog starts where Qt puts it.
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    const QString path = TFileDialog::ExecOpen(dialog);
    // A cancelled dialog changes `folder` too: it takes the directory the user had browsed to.
    folder = path.isEmpty() ? dialog.directory().absolutePath() : QFileInfo(path).absolutePath();
    return path;
}

void OfferForSaving(QFileDialog& saveDialog, const QString& path)
{
    // "PROG.TXT" counts as text as well; a name with another extension, or with none, is offered
    // as a .pas program. The default suffix is left to AskSavePath, which sets it before the
    // dialog runs.
    const bool txt = QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
    saveDialog.selectNameFilter(txt ? kTxtFilter : kPasFilter);
    saveDialog.selectFile(path);
}

kodrel::TEncodeResult CodeViewBytes(const QPlainTextEdit* view, const kodrel::TTextFormat& format)
{
    // The raw text keeps every character as typed (a non-breaking space stays
    // one); its paragraph and line separators are the line ends.
    const QString text = view->document()->toRawText();
    // The string view does not own its characters, so `text` has to be a named local that lives
    // until the encoding is done.
    return kodrel::EncodeTextFile(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())), format);
}

QString UnencodableMessage(const kodrel::TEncodeResult& encoded, const QString& notDone,
                           const kodrel::TTextFormat& format)
{
    // At least four hexadecimal digits, as code points are usually written: 0xA0 gives "00A0",
    // while 0x1F600 keeps its five.
    const QString code = QString::number(uint(encoded.BadCharacter), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    // Half of a surrogate pair is no character by itself and cannot be shown, so only its number
    // goes into the message. It is also what UTF-8 has no valid form for.
    const bool surrogate = encoded.BadCharacter >= 0xD800 && encoded.BadCharacter <= 0xDFFF;
    const QString character =
        surrogate ? QStringLiteral("U+%1").arg(code)
                  : QStringLiteral("\"%1\" (U+%2)").arg(QString::fromUcs4(&encoded.BadCharacter, 1), code);
    const QString encoding = format.Encoding == kodrel::TTextEncoding::Utf8 ? QStringLiteral("UTF-8")
                                                                            : QStringLiteral("Windows-1251");
    return QStringLiteral("Символ %1 в строке %2 нельзя записать в кодировке %3, %4")
        .arg(character)
        .arg(encoded.BadLine)
        .arg(encoding, notDone);
}

bool SaveCodeView(QPlainTextEdit* view, const QString& path, QWidget* owner, const kodrel::TTextFormat& format)
{
    // The whole text is encoded before the path is touched, so a character that does not fit
    // leaves the old file as it was.
    const kodrel::TEncodeResult encoded = CodeViewBytes(view, format);
    if (!encoded.Ok) {
        ShowApplicationError(owner, UnencodableMessage(encoded, QStringLiteral("файл не сохранён"), format));
        return false;
    }
    const TBackgroundWrite written = WriteInBackground(owner, path, encoded.Bytes);
    // Only Failed has an error to show. Any other outcome but Written returns false without a box,
    // since the user gave the write up and knows of it.
    if (written.Outcome == TBackgroundWrite::Failed)
        ShowApplicationError(owner, written.Error);
    if (written.Outcome != TBackgroundWrite::Written)
        return false;
    // Reached only after Written, so a save that failed or was given up does not clear the
    // document's modified mark.
    view->document()->setModified(false);
    return true;
}

QMessageBox::StandardButton AskAboutUnsavedChanges(QWidget* owner)
{
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                    QStringLiteral("Сохранить изменения в программе?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, owner);
    // Only the captions change: the buttons keep their standard identities, by which the caller
    // tells the answers apart.
    box.button(QMessageBox::Save)->setText(QStringLiteral("Сохранить"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("Не сохранять"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
    box.setDefaultButton(QMessageBox::Save);
    // Escape, or closing the box, counts as Cancel, so dismissing the question never discards the
    // program.
    box.setEscapeButton(QMessageBox::Cancel);
    return TMessageBox::Exec(box);
}

QString ShownPath(const QString& path)
{
    // Works for a file that does not exist too, which ReadCodeFile needs for its messages; a
    // relative path is taken from the current directory.
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}
