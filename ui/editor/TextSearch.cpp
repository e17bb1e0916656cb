/*
 * Looks for a text one block at a time and turns the columns found into document positions. One
 * line matcher decides what counts as a place, so that searching, checking a selection and
 * replacing agree on case and word limits. The forward search walks the blocks and, when it finds
 * nothing, runs once more from the first one.
 */
#include "TextSearch.h"

#include <QList>
#include <QTextBlock>
#include <QTextDocument>

namespace {

bool IsWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The first place of the text in a line from a column on, or -1.
int FindInLine(const QString& line, const QString& text, int from, const TSearchOptions& options)
{
    const Qt::CaseSensitivity cs = options.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // A rejected place moves the search on by one character, not by the text's length, since the
    // next may overlap it: for the whole words "a a" in "xa a a", column 1 fails on the x and
    // column 3 fits.
    for (int at = int(line.indexOf(text, from, cs)); at >= 0; at = int(line.indexOf(text, at + 1, cs))) {
        const int end = at + int(text.size());
        if (!options.WholeWords ||
            ((at == 0 || !IsWordCharacter(line[at - 1])) && (end == line.size() || !IsWordCharacter(line[end]))))
            return at;
    }
    return -1;
}

QTextCursor Selected(const QTextBlock& block, int column, int length)
{
    QTextCursor place(block);
    place.setPosition(block.position() + column);
    place.setPosition(block.position() + column + length, QTextCursor::KeepAnchor);
    return place;
}

// The first place from a block and column on, to the end of the document.
QTextCursor FindFrom(QTextBlock block, int column, const QString& text, const TSearchOptions& options)
{
    for (; block.isValid(); block = block.next(), column = 0) {
        const int at = FindInLine(block.text(), text, column, options);
        if (at >= 0)
            return Selected(block, at, int(text.size()));
    }
    return {};
}

}  // namespace

TFound FindNext(const QTextDocument* document, const QString& text, int from, const TSearchOptions& options)
{
    if (text.isEmpty())
        return {};
    const QTextBlock start = document->findBlock(from);
    const QTextCursor ahead = FindFrom(start, from - start.position(), text, options);
    if (!ahead.isNull())
        return {ahead, false};
    // Goes through the starting line again too, since a place before or across the starting
    // position was not seen the first time.
    const QTextCursor wrapped = FindFrom(document->firstBlock(), 0, text, options);
    return {wrapped, !wrapped.isNull()};
}

bool IsFoundPlace(const QTextCursor& selection, const QString& text, const TSearchOptions& options)
{
    // A null cursor selects nothing, so it leaves here before its document is used.
    if (text.isEmpty() || selection.selectionEnd() - selection.selectionStart() != text.size())
        return false;
    const QTextBlock block = selection.document()->findBlock(selection.selectionStart());
    const int column = selection.selectionStart() - block.position();
    // The first place from the selection's start on must be that start itself; a later one in the
    // line does not count.
    return FindInLine(block.text(), text, column, options) == column;
}

int ReplaceAll(QTextDocument* document, const QString& text, const QString& replacement,
               const TSearchOptions& options)
{
    if (text.isEmpty())
        return 0;
    int count = 0;
    QTextCursor edit(document);
    bool editing = false;
    // The next line is taken before this one changes: a replacement that
    // breaks the line is not searched again.
    for (QTextBlock block = document->firstBlock(), next; block.isValid(); block = next) {
        next = block.next();
        const QString line = block.text();
        QList<int> places;
        // Going on after the whole text keeps the places from overlapping: "aa" in "aaa" gives
        // column 0 only.
        for (int at = FindInLine(line, text, 0, options); at >= 0;
             at = FindInLine(line, text, at + int(text.size()), options))
            places << at;
        if (places.isEmpty())
            continue;
        // The edit block opens at the first line with a place and spans all later ones, which
        // makes them one undo step.
        if (!editing) {
            edit.beginEditBlock();
            editing = true;
        }
        // From the line's end back, so that the places before stay where
        // they were found.
        for (auto at = places.crbegin(); at != places.crend(); ++at) {
            edit.setPosition(block.position() + *at);
            edit.setPosition(block.position() + *at + int(text.size()), QTextCursor::KeepAnchor);
            edit.insertText(replacement);
        }
        count += int(places.size());
    }
    if (editing)
        edit.endEditBlock();
    return count;
}
