/*
 * Runs the find and replace window over the code view. The buttons and FindAgain go through Find,
 * which starts at the view's own cursor and moves it to the place found; the cursor is thus the
 * only memory of where the search stands. Replace all works on the document directly. Results are
 * told through Note.
 */
#include "FindWindow.h"

#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>

TFindWindow::TFindWindow(QPlainTextEdit* view, QWidget* owner) : QDialog(owner), view_(view)
{
    setupUi(this);
    setObjectName(QStringLiteral("FindWindow1"));
    setModal(false);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    connect(Button1, &QPushButton::clicked, this, &TFindWindow::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFindWindow::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFindWindow::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFindWindow::Button4Click);
    connect(Edit1, &QLineEdit::textChanged, this, &TFindWindow::Edit1Change);
    // textChanged has not fired yet, so the buttons' first state is set by hand.
    Edit1Change();
}

void TFindWindow::ShowFind()
{
    ShowAs(false);
}

void TFindWindow::ShowReplace()
{
    ShowAs(true);
}

void TFindWindow::ShowAs(bool replacing)
{
    setWindowTitle(replacing ? QStringLiteral("Заменить") : QStringLiteral("Найти"));
    for (QWidget* control : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Edit2),
                             static_cast<QWidget*>(Button2), static_cast<QWidget*>(Button3)})
        control->setVisible(replacing);
    const QString selected = view_->textCursor().selectedText();
    // selectedText() has a paragraph separator where a line ends; a selection over several lines
    // is passed over, and the field keeps its earlier text.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        Edit1->setText(selected);
    // Comes after the fields are shown or hidden, so that the window's size, used for placing it
    // below, fits what is visible.
    adjustSize();
    // Only the first showing places the window; later ones leave it where the user moved it.
    if (!placed_) {
        // At the code view's top right corner, inside the main window.
        placed_ = true;
        const QPoint corner = view_->mapToGlobal(QPoint(view_->width(), 0));
        QRect place(QPoint(corner.x() - frameGeometry().width() - 24, corner.y() + 8), frameGeometry().size());
        if (const QScreen* screen = view_->screen()) {
            const QRect desktop = screen->availableGeometry();
            // QRect::right() is the last pixel inside, hence the + 1: on a desktop from 0 to 1919,
            // a window 300 wide starts at 1620 at most.
            place.moveLeft(qBound(desktop.left(), place.left(), desktop.right() + 1 - place.width()));
            place.moveTop(qBound(desktop.top(), place.top(), desktop.bottom() + 1 - place.height()));
        }
        move(place.topLeft());
    }
    show();
    raise();
    activateWindow();
    Edit1->setFocus();
    Edit1->selectAll();
}

bool TFindWindow::FindAgain()
{
    if (Edit1->text().isEmpty())
        return false;
    Find();
    // True means that a search was made, not that it found something; Find itself tells of a
    // failure through Note.
    return true;
}

TSearchOptions TFindWindow::Options() const
{
    TSearchOptions options;
    options.CaseSensitive = CheckBox1->isChecked();
    options.WholeWords = CheckBox2->isChecked();
    return options;
}

// The next place from the caret, or from the end of the selection, on.
bool TFindWindow::Find()
{
    // Starting at the selection's end keeps the place just found from being found again.
    const TFound found = FindNext(view_->document(), Edit1->text(), view_->textCursor().selectionEnd(), Options());
    if (found.Place.isNull()) {
        emit Note(QStringLiteral("Не найдено: \"%1\"").arg(Edit1->text()));
        return false;
    }
    // textCursor() returns a copy, so a new selection shows only once it is set on the view.
    view_->setTextCursor(found.Place);
    view_->ensureCursorVisible();
    // The empty note is sent too, so that a message from an earlier search need not stay.
    emit Note(found.Wrapped ? QStringLiteral("Поиск дошёл до конца программы и продолжен с начала") : QString());
    return true;
}

void TFindWindow::Button1Click()
{
    Find();
}

// The selected place, if it is one, replaced; then the next one selected.
void TFindWindow::Button2Click()
{
    QTextCursor selection = view_->textCursor();
    // When the selection is not a match, as on a first press, nothing is replaced and the button
    // only finds. The options are read anew, so a checkbox changed since the last search counts.
    if (IsFoundPlace(selection, Edit1->text(), Options())) {
        // insertText() replaces the selection and leaves the cursor after the new text, so Find
        // goes on behind it: replacing "a" with "aa" does not stop at the letters just put in.
        selection.insertText(Edit2->text());
        view_->setTextCursor(selection);
    }
    Find();
}

void TFindWindow::Button3Click()
{
    const int count = ReplaceAll(view_->document(), Edit1->text(), Edit2->text(), Options());
    emit Note(count > 0 ? QStringLiteral("Заменено: %1").arg(count)
                        : QStringLiteral("Не найдено: \"%1\"").arg(Edit1->text()));
}

void TFindWindow::Button4Click()
{
    close();
}

void TFindWindow::Edit1Change()
{
    // With nothing to find, the three buttons that search are disabled, so their handlers need no
    // check for empty text; FindAgain, called from outside, makes its own.
    const bool any = !Edit1->text().isEmpty();
    for (QPushButton* button : {Button1, Button2, Button3})
        button->setEnabled(any);
}
