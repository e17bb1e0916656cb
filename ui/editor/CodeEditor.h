#pragma once

#include <QHash>
#include <QPlainTextEdit>
#include <QStaticText>
#include <QTimer>

class TCodeDocumentLayout;

// The code view: a plain-text editor with the line numbers in a gutter on its
// left and the caret's line on a faint background. Both are looks only: the
// text, its undo stack, copy and save are those of QPlainTextEdit.
//
// Tab inserts two blanks, the generated programs' indentation step, or
// indents the selected lines by them; Shift+Tab takes up to two leading
// blanks off the caret's or the selected lines. Ctrl+Tab and Ctrl+Shift+Tab
// move the focus on and back. Ctrl+Y redoes, as Ctrl+Shift+Z does.
class TCodeEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TCodeEditor(QWidget* parent = nullptr);
    ~TCodeEditor() override;

    // The gutter, and the width it takes for the number of lines now.
    QWidget* Gutter() const { return gutter_; }
    int GutterWidth() const;

    // The numbers the gutter shows between two heights of the view: each
    // line's number, from 1, at the top of its first row.
    struct TLineNumber {
        int Line;
        int Top;
    };
    QList<TLineNumber> LineNumbers(int top, int bottom) const;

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

    TCodeDocumentLayout* layout_;
    QWidget* gutter_;
    int gutterWidth_ = 0;
    QTimer gutterNarrowing_;
    int caretBlock_ = -1;
    bool caretLinePending_ = false;
    QRect caretLine_;  // where the caret's line was painted
    QHash<int, QStaticText> numbers_;
};
