#pragma once

#include <optional>

#include <QHash>
#include <QPlainTextEdit>
#include <QStaticText>
#include <QTextCursor>
#include <QTimer>

class TCodeDocumentLayout;
class TPascalHighlighter;

// The code view: a plain-text editor with the line numbers in a gutter on its
// left and the caret's line on a faint background. Both are looks only: the
// text, its undo stack, copy and save are those of QPlainTextEdit.
//
// Tab inserts two blanks, the generated programs' indentation step, or
// indents the selected lines by them; Shift+Tab takes up to two leading
// blanks off the caret's or the selected lines. Ctrl+Tab and Ctrl+Shift+Tab
// move the focus on and back. Ctrl+Y redoes, as Ctrl+Shift+Z does.
//
// Enter keeps the line's indentation, one step more after a line whose code
// ends in begin, repeat, then, do, else, of or var; end or until typed at the
// start of an indented line takes it a step back. Each is one undo step.
//
// With the caret on begin, case, record or repeat, on end or until, or on a
// bracket, the partner is shown on a background; an end, an until or a
// closing bracket that has none is marked. Words and brackets in comments
// and strings are not code: the highlighter's scan tells them apart.
class TCodeEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TCodeEditor(QWidget* parent = nullptr);
    ~TCodeEditor() override;

    // The gutter, and the width it takes for the number of lines now.
    QWidget* Gutter() const { return gutter_; }
    int GutterWidth() const { return GutterWidthFor(blockCount()); }
    int GutterWidthFor(int lines) const;

    // Widens the gutter for a text of the given number of lines that is
    // about to replace the view's: a gutter widened after the text went in
    // would have the whole text laid out again, each of its lines kept with
    // a layout of its own.
    void PrepareForLines(int lines);

    // The numbers the gutter shows between two heights of the view: each
    // line's number, from 1, at the top of its first row.
    struct TLineNumber {
        int Line;
        int Top;
    };
    QList<TLineNumber> LineNumbers(int top, int bottom) const;

    // The highlighter whose scan the matching and the indentation read.
    void SetHighlighter(TPascalHighlighter* highlighter);

    // The word or bracket at the caret and its partner, as the view shows
    // them; no caret range when nothing is shown, no partner when the
    // caret's end, until or closing bracket has none (then it is marked).
    struct TMatch {
        QTextCursor Caret;
        QTextCursor Partner;
    };
    TMatch Match() const { return match_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TCodeGutter;
    void PaintGutter(QPaintEvent* event);
    void UpdateGutterWidth();
    void FitGutterToZoom();
    void SetGutterWidth(int width);
    void PlaceGutter();
    void UpdateGutter(const QRect& rect, int dy);
    void CaretMoved();
    void RepaintCaretLine();
    QRect CaretLineRect() const;
    void ShiftLines(bool in);
    void FitWrapToLines(int from, int added);
    void InsertLineBreak();
    void StepBackClosingWord();
    void MatchLater();
    void UpdateMatch();
    TMatch FindMatch(const QTextCursor& caret) const;
    QList<QRect> RangeRects(const QTextCursor& range) const;
    void RepaintMatch(const TMatch& match);

    TCodeDocumentLayout* layout_;
    QWidget* gutter_;
    int gutterWidth_ = 0;
    QTimer gutterNarrowing_;
    int caretBlock_ = -1;
    bool caretLinePending_ = false;
    QRect caretLine_;  // where the caret's line was painted
    QHash<int, QStaticText> numbers_;
    TPascalHighlighter* highlighter_ = nullptr;
    TMatch match_;
    bool matchPending_ = false;
    // While a line longer than kLongLine is in the text, it wraps anywhere,
    // and this is the wrapping it had before.
    std::optional<QTextOption::WrapMode> wrapBeforeLongLine_;
};
