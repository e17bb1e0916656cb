#pragma once

#include <QString>

class QTextDocument;

// The undo history that whole-text replacements leave in a document is
// bounded: it keeps at most kUndoReplacements replacements and at most
// kUndoReplacedBytes of memory for the text they replaced and put in (its
// characters, and the undo steps of its lines), the oldest dropped first. A
// document remembers every character ever put into it for as long as its
// undo history lasts, so each replacement (a generation, a file opened)
// would otherwise keep a whole program for good.
//
// Once the bound is passed, the document is set anew, which lets go of all
// it remembered, and the history is made again from the newest
// replacements, half the bound's worth, with Qt's own undo: each of them is
// one step again, and the hand edits between two of them become one step;
// the older steps are gone, and so is the saved state's place among them
// (undoing to it no longer counts as unmodified; only the newest state
// keeps what it was). Typing itself is untouched.
constexpr int kUndoReplacements = 100;
constexpr qint64 kUndoReplacedBytes = qint64(64) * 1024 * 1024;

// One replacement of the whole text of a document, one step of its undo
// stack: made before the step with the document as it is, told of the step
// inside its edit block, and kept within the bound after it.
class TBoundedReplacement {
public:
    explicit TBoundedReplacement(QTextDocument* document);
    // Inside the step's edit block.
    void Mark();
    // After the edit block: the oldest replacements past the bound go.
    void Keep();

private:
    QTextDocument* document_;  // null when it keeps no undo history
    QString before_;
    void* marker_ = nullptr;
};
