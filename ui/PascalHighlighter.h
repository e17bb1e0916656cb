#pragma once

#include <QList>
#include <QObject>
#include <QTextCharFormat>
#include <QTextLayout>

#include <QTextBlock>

class QPalette;
class QTextDocument;

// Colours Pascal in a text document: reserved words, comments ({...},
// (*...*) and //), string literals ('' inside included) and numbers, as
// the text is set or typed. It sets colours only, so the text, its font and
// its wrapping stay as they are. The colours follow the palette: darker ones
// on a light base, lighter ones on a dark base.
//
// It works like QSyntaxHighlighter, a line at a time with the state of an
// open comment carried to the next, but colours a changed line before the
// document lays it out, so that filling the view with a program lays every
// line out once.
class TPascalHighlighter : public QObject {
public:
    explicit TPascalHighlighter(QTextDocument* document);

    // Picks the colours for a palette, and colours the text again if they
    // change.
    void SetPalette(const QPalette& palette);

    // The state a line leaves for the next one: inside an open comment or not.
    enum TState { kNormal = 0, kBraceComment = 1, kParenComment = 2 };
    // The coloured ranges of one line that starts in the given state; gives
    // the state it ends in.
    TState Scan(const QString& text, TState state, QList<QTextLayout::FormatRange>& ranges) const;

private:
    void ContentsChanged(int from, int removed, int added);
    void Highlight(QTextBlock block, const QTextBlock& lastChanged, bool all);
    void Apply(const QTextBlock& block, const QList<QTextLayout::FormatRange>& ranges, bool changed);

    QTextDocument* document_;
    QTextCharFormat keyword_;
    QTextCharFormat comment_;
    QTextCharFormat string_;
    QTextCharFormat number_;
    bool dark_ = false;
    bool colored_ = false;
};
