#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QTextCharFormat>
#include <QTextLayout>

#include <QTextBlock>

class QPalette;
class QPlainTextEdit;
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
// line out once. The lines a change touches are coloured at once as far as
// a view shows them; the rest of a long text (a comment opened at the top of
// a file of a megabyte) gets its state in short steps while the application
// is idle, and its colours once it is shown: a line never shown costs no
// layout of its own.
class TPascalHighlighter : public QObject {
public:
    explicit TPascalHighlighter(QTextDocument* document);

    // The view whose shown lines are coloured, in colours for its palette;
    // without one, every line counts as shown.
    void SetView(QPlainTextEdit* view);

    // Picks the colours for a palette, and colours the text again if they
    // change.
    void SetPalette(const QPalette& palette);

    // Whether some lines still wait for their state, and working it out for
    // all of them now, the shown ones and those coloured before coloured.
    bool Pending() const { return pendingFrom_ >= 0; }
    void Finish();

    // The state a line leaves for the next one: inside an open comment or not.
    enum TState { kNormal = 0, kBraceComment = 1, kParenComment = 2 };

    // The words that open and close a block, and the brackets.
    enum TTokenKind { kBegin, kCase, kRecord, kRepeat, kEnd, kUntil, kOpenParen, kCloseParen, kOpenBracket,
                      kCloseBracket };
    struct TToken {
        int Start;   // in the line, from 0
        int Length;
        TTokenKind Kind;
    };
    // What a line holds outside its comments and strings, for matching and
    // indenting: its tokens in order, and its last piece of code when that
    // is a word (no word: LastWordStart -1).
    struct TCode {
        QList<TToken> Tokens;
        int LastWordStart = -1;
        int LastWordLength = 0;
    };

    // Scans one line that starts in the given state and gives the state it
    // ends in; with ranges, its coloured ranges, with code, its tokens.
    TState Scan(QStringView text, TState state, QList<QTextLayout::FormatRange>* ranges, TCode* code) const;
    TState Scan(const QString& text, TState state, QList<QTextLayout::FormatRange>& ranges) const
    {
        return Scan(QStringView(text), state, &ranges, nullptr);
    }

    // The state a line of the document starts in, worked out first for
    // the lines before it when they still wait for theirs.
    TState StartState(const QTextBlock& block);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ContentsChanged(int from, int removed, int added);
    // The lines a view shows, from the first to the last number.
    struct TShown {
        int First;
        int Last;
    };
    TShown Shown() const;
    // Colours from block on: the lines up to the number forcedUntil whatever
    // they held, the later ones while they do not follow from the line before
    // them or are shown without colours. Without a budget it stops past the
    // last line shown, with one when the timer passes budgetMs; the lines
    // left are coloured later.
    void Colour(QTextBlock block, int forcedUntil, qint64 budgetMs, TShown shown);
    void Continue();
    void ColourShown();
    int ShownLines() const;
    void Apply(const QTextBlock& block, const QList<QTextLayout::FormatRange>& ranges);

    QTextDocument* document_;
    QTextCharFormat keyword_;
    QTextCharFormat comment_;
    QTextCharFormat string_;
    QTextCharFormat number_;
    bool dark_ = false;
    bool colored_ = false;
    bool inChange_ = false;
    QPlainTextEdit* view_ = nullptr;
    int pendingFrom_ = -1;  // the first line that may wait for its colours
    QTimer continuation_;
    // The range of the lines coloured outside a change, which the layout is
    // told of in one step.
    int recolouredFrom_ = -1;
    int recolouredTo_ = -1;
};
