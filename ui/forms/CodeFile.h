#pragma once

#include <QMessageBox>
#include <QString>

#include "Windows1251.h"

class QFileDialog;
class QPlainTextEdit;
class QWidget;

// A program file read for the code view: its text and the format it was
// written in, or why it cannot be shown.
struct TCodeFile {
    QString Text;
    QString Error;  // empty when read
    kodrel::TTextFormat Format;
};

// The largest file taken: ten times a program of every task, and more than a
// learner writes by hand.
constexpr qint64 kLargestCodeFile = 10 * 1024 * 1024;

// Reads a regular file of at most kLargestCodeFile bytes, in UTF-8 or
// Windows-1251 as its bytes tell, with any line ends. The bytes are decoded
// straight into the text, which with the bytes is all the memory it takes.
TCodeFile ReadCodeFile(const QString& path);

// The format as the status bar names it: "UTF-8, LF", "UTF-8 с BOM, CR LF",
// "Windows-1251, CR LF".
QString FormatName(const kodrel::TTextFormat& format);

// Saving the code view's program, and the two file dialogs, which the window
// makes on their first use, not at start-up, where they would cost more
// than the rest of the window.

// "SaveDialog1", made once and keeping its state: the types "Исходный код
// (*.pas)" and "Текстовый файл (*.txt)", a name typed without an extension
// taking the chosen type's.
QFileDialog* CreateSaveDialog(QWidget* owner);

// The file chosen in the save dialog, offered again (with its folder) the
// next time; empty when the user cancelled.
QString AskSavePath(QFileDialog& saveDialog);

// The file chosen in a new open dialog, "OpenDialog1", which goes when it
// closes, so that nothing typed in it the last time stays: the types
// "Программы (*.pas *.txt)" first, then each type alone, in `folder`, which
// then becomes the folder the dialog was left in. Empty when the user
// cancelled.
QString AskOpenPath(QWidget* owner, QString& folder);

// The next save offers the file under its own name, folder and type.
void OfferForSaving(QFileDialog& saveDialog, const QString& path);

// The code view's text as a save writes it in a format; a new program's is
// Windows-1251 with CR LF.
kodrel::TEncodeResult CodeViewBytes(const QPlainTextEdit* view,
                                    const kodrel::TTextFormat& format = kodrel::TTextFormat());

// The box's text for a character that the format's encoding cannot hold,
// and what is then not done ("файл не сохранён").
QString UnencodableMessage(const kodrel::TEncodeResult& encoded, const QString& notDone,
                           const kodrel::TTextFormat& format = kodrel::TTextFormat());

// Writes the view's program to the path in the format: the old file is
// replaced only once the new one is whole and on the disk; the window is not
// held meanwhile (WriteInBackground). A failure is shown in the
// application's error box over the owner, and the old file stays; a write
// the user gave up is not saved either. A saved text counts as unmodified.
bool SaveCodeView(QPlainTextEdit* view, const QString& path, QWidget* owner,
                  const kodrel::TTextFormat& format = kodrel::TTextFormat());

// "Сохранить изменения в программе?", answered Save, Discard or Cancel.
QMessageBox::StandardButton AskAboutUnsavedChanges(QWidget* owner);

// A file's path as the status bar names it: absolute, in the system's
// separators.
QString ShownPath(const QString& path);
