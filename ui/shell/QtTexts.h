#pragma once

class QFileDialog;

// Qt's own texts in Russian: its catalogue where it is installed (the
// dialogs' buttons and labels, the context menus, the boxes' buttons), the
// file types the catalogue holds under the file dialog's name ("Папка"),
// and the application's default locale Russian for numbers, sizes and
// dates. Once, before the first window.
void InstallQtTexts();

// A file dialog's list in the application's locale: Qt's file model writes
// sizes and dates in the system's, which may be another language. Before the
// dialog is first shown.
void ShowFileListInLocale(QFileDialog* dialog);
