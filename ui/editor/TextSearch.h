#pragma once

#include <QString>
#include <QTextCursor>

class QTextDocument;

// Finding and replacing a text in the code, as Pascal reads it: letters in
// either case alike unless asked, and a whole word is one that no letter,
// digit or underscore continues on either side (so "max" is not found in
// "max1" or "my_max"). A text is found within one line.
struct TSearchOptions {
    bool CaseSensitive = false;
    bool WholeWords = false;
};

// The next place of the text from a position on, to the end of the document
// and then again from its start: the found text selected, or a null cursor.
// Wrapped tells that the search went past the end to find it.
struct TFound {
    QTextCursor Place;
    bool Wrapped = false;
};
TFound FindNext(const QTextDocument* document, const QString& text, int from, const TSearchOptions& options);

// Whether the selection is a place of the text, as FindNext finds one.
bool IsFoundPlace(const QTextCursor& selection, const QString& text, const TSearchOptions& options);

// Replaces every place of the text, from the document's start, in one step
// of the undo stack; gives how many it replaced.
int ReplaceAll(QTextDocument* document, const QString& text, const QString& replacement,
               const TSearchOptions& options);
