// Правка: finding and replacing, first on a document of its own, then
// through the find window and the menu; going to a line.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "FindWindow.h"
#include "GuiTestSupport.h"
#include "PlainTextCodeView.h"
#include "TextSearch.h"
#include "Unit1.h"

using namespace kodrel::test;

// Tests text search and replacement at two levels, and going to a line through its dialog. The
// table-driven tests call FindNext and ReplaceAll straight on a QTextDocument, while the others
// drive a live TForm1 by keys, clicks and menu actions, then read back the selection, the text and
// the status bar. QtTest pairs each test function with the _data function of the same name and
// runs init and cleanup around every row, so each row starts with a fresh main window and no find
// window left over. The small helpers look controls up by name on each call, so they work only
// between init and cleanup.
class TestFind : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void findNext_data();
    void findNext();
    void replaceAll_data();
    void replaceAll();
    void replaceAllIsOneStepOfTheUndoStack();

    void findWindowFindsFromTheCaretAndGoesRound();
    void findWindowChoices_data();
    void findWindowChoices();
    void replaceOneThenAll();
    void findAgainWithoutATextOpensTheWindow();
    void goToLine_data();
    void goToLine();

private:
    template <typename T>
    T* Find(const char* name) const
    {
        return FindControl<T>(window, name);
    }
    QPlainTextEdit* Memo() const { return Find<QPlainTextEdit>("Memo1"); }
    QAction* Menu(const char* name) const { return Find<QAction>(name); }
    // Null until the find window has been created as a child of the main window. That is why tests
    // that open it by a key wait on both the pointer and isVisible. Closing it only hides it as
    // far as this lookup goes: later steps still find the same name and read its text.
    TFindWindow* FindWindow() const { return window->findChild<TFindWindow*>(QStringLiteral("FindWindow1")); }
    // Searches inside the find window, so call it only once FindWindow() gives a window.
    template <typename T>
    T* InFind(const char* name) const
    {
        return FindControl<T>(FindWindow(), name);
    }
    // An empty string means no note is showing, which the tests use to check that an ordinary find
    // leaves the status bar blank.
    QString Status() const { return window->statusBar()->currentMessage(); }
    // QTextCursor gives line breaks in selectedText as U+2029 rather than a newline, so comparing
    // with a plain literal works here because the expected selections stay within one line.
    QString Selected() const { return Memo()->textCursor().selectedText(); }
    int SelectionStart() const { return Memo()->textCursor().selectionStart(); }
    void Show(const QString& text, int caret = 0);
    void OpenFind(const char* menu, const QString& text);

    // Made in init and deleted in cleanup; null outside a running test. Nearly every helper goes
    // through it.
    TForm1* window = nullptr;
};

void TestFind::init()
{
    window = new TForm1;
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The window's shortcuts (Ctrl+F, F3) work in the active window only.
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void TestFind::cleanup()
{
    // An answer prepared for a modal dialog that never appeared fails the test here, so a dialog
    // that silently stops opening is noticed.
    const QString unused = UnusedAnswers();
    QVERIFY2(unused.isEmpty(), qPrintable(unused));
    // Takes off the mark of unsaved changes that tests such as replaceOneThenAll leave behind,
    // since a modified document makes closing ask a question. It has to come before the delete,
    // because Memo() looks the editor up through the window.
    Memo()->document()->setModified(false);
    delete window;
    window = nullptr;
}

// The text in the view, the caret at a position.
void TestFind::Show(const QString& text, int caret)
{
    Memo()->setPlainText(text);
    // A QTextCursor made from the document is a separate cursor at position 0. Moving it does not
    // move the caret in the view until setTextCursor hands it over.
    QTextCursor at(Memo()->document());
    at.setPosition(caret);
    Memo()->setTextCursor(at);
}

// The find window through its menu item, the text typed into it.
void TestFind::OpenFind(const char* menu, const QString& text)
{
    Menu(menu)->trigger();
    QVERIFY(FindWindow());
    // Showing a window may take some turns of the event loop, so this polls instead of checking
    // once.
    QTRY_VERIFY(FindWindow()->isVisible());
    auto* edit = InFind<QLineEdit>("Edit1");
    // The window may offer the selected text of the editor. Selecting all first makes the typed
    // text replace it instead of being added to it, and the comparison at the end confirms that.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QCOMPARE(edit->text(), text);
}

void TestFind::findNext_data()
{
    // Positions count characters from 0 with each line end as one. In the program below, "Begin"
    // and its line end take 0 to 5 and "x := " takes 6 to 10, so MAX is at 11.
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("found");  // where, or -1
    QTest::addColumn<bool>("wrapped");
    // Shared by the rows that need several lines. It holds MAX in capitals only, so "max" is found
    // at 11 without regard to case and not at all with it.
    const QString program = QStringLiteral("Begin\nx := MAX;\nend.");
    QTest::newRow("either case by default") << program << "max" << false << false << 0 << 11 << false;
    QTest::newRow("case-sensitive: another case is not it") << program << "max" << true << false << 0 << -1 << false;
    QTest::newRow("case-sensitive: the same case") << program << "MAX" << true << false << 0 << 11 << false;
    QTest::newRow("Cyrillic in either case") << "writeln('Привет');" << "пРИВЕТ" << false << false << 0 << 9 << false;
    QTest::newRow("inside a word") << "maxi := max;" << "max" << false << false << 0 << 0 << false;
    // The "max" at 0 is followed by "i", so it is passed over and the separate word at 8 is the
    // answer.
    QTest::newRow("whole word: not inside a longer one") << "maxi := max;" << "max" << false << true << 0 << 8 << false;
    QTest::newRow("whole word: an underscore or a digit goes on the word")
        << "my_max := max1 + _max + max_; max" << "max" << false << true << 0 << 30 << false;
    // Starting at 1 skips the place at 0. The one at 4 has a line end before it and the document
    // end after it, and both must count as word borders.
    QTest::newRow("whole word at the start and the end of a line") << "max\nmax" << "MAX" << false << true << 1 << 4
                                                                  << false;
    // The place at 0 is behind the start, and "a  b" at 5 has two spaces and does not match, which
    // leaves the one at 11.
    QTest::newRow("whole words of more than one") << "a b; a  b; a b" << "a b" << false << true << 1 << 11 << false;
    QTest::newRow("from the caret on") << "a a a" << "a" << false << false << 1 << 2 << false;
    QTest::newRow("at the caret") << "a a a" << "a" << false << false << 2 << 2 << false;
    // The "a" at 0 lies before the start at 1, so it is reached only by going round, and Wrapped
    // must say so.
    QTest::newRow("past the end, again from the start") << "a b" << "a" << false << false << 1 << 0 << true;
    QTest::newRow("from the very end") << "x a x" << "x" << false << false << 5 << 0 << true;
    // The only place runs from 0 to 3 with the start at 1 inside it. The second pass therefore may
    // not stop at the starting position, or a place lying across it would be missed.
    QTest::newRow("a place round the caret, after going round") << "abc" << "abc" << false << false << 1 << 0
                                                                 << true;
    QTest::newRow("on a later line") << "a\nb\nc b" << "b" << false << false << 3 << 6 << false;
    // When nothing is found Wrapped stays false, although the whole document has been searched.
    QTest::newRow("nowhere") << program << "min" << false << false << 0 << -1 << false;
    // An empty text counts as not found, rather than matching with zero length at the start.
    QTest::newRow("nothing to find") << program << "" << false << false << 0 << -1 << false;
    // The characters do stand in the document, but a search text with a line end in it matches
    // nothing: places lie within one line.
    QTest::newRow("not across a line end") << "ab\ncd" << "b\ncd" << false << false << 0 << -1 << false;
}

void TestFind::findNext()
{
    QFETCH(QString, document);
    QFETCH(QString, text);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, wholeWords);
    QFETCH(int, from);
    QFETCH(int, found);
    QFETCH(bool, wrapped);
    QTextDocument doc(document);
    TSearchOptions options;
    options.CaseSensitive = caseSensitive;
    options.WholeWords = wholeWords;
    const TFound place = FindNext(&doc, text, from, options);
    // A null cursor is how FindNext reports no place; it is turned into -1 to fit the table.
    QCOMPARE(place.Place.isNull() ? -1 : place.Place.selectionStart(), found);
    QCOMPARE(place.Wrapped, wrapped);
    if (found >= 0) {
        // The cursor must select exactly the text found, not merely stand at its start.
        // IsFoundPlace then has to agree with FindNext under the same options.
        QCOMPARE(place.Place.selectionEnd() - place.Place.selectionStart(), text.size());
        QVERIFY(IsFoundPlace(place.Place, text, options));
    }
}

void TestFind::replaceAll_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<QString>("replaced");
    QTest::addColumn<int>("count");
    QTest::newRow("every place, in either case") << "Max max MAX" << "max" << "m" << false << false << "m m m" << 3;
    QTest::newRow("case-sensitive") << "Max max MAX" << "max" << "m" << true << false << "Max m MAX" << 1;
    // A letter, digit or underscore on either side rules a place out, so only the first and the
    // last "max" change and the count is 2.
    QTest::newRow("whole words only") << "max maxi _max max_ 2max max" << "max" << "m" << false << true
                                      << "m maxi _max max_ 2max m" << 2;
    QTest::newRow("over the lines") << "x\nx y\ny" << "x" << "z" << false << false << "z\nz y\ny" << 2;
    // The inserted "aa" must not be searched again. If it were, the replacement would go on
    // finding its own output instead of stopping at two.
    QTest::newRow("a replacement that holds the text") << "a a" << "a" << "aa" << false << false << "aa aa" << 2;
    // Places do not overlap: they are taken at 0 and 2, giving "bb", and the "aa" at 1 is not
    // counted.
    QTest::newRow("places next to each other") << "aaaa" << "aa" << "b" << false << false << "bb" << 2;
    // An empty replacement is valid and deletes the places; unlike an empty search text, it still
    // counts them.
    QTest::newRow("by nothing") << "a;b;" << ";" << "" << false << false << "ab" << 2;
    QTest::newRow("nowhere") << "begin end." << "x" << "y" << false << false << "begin end." << 0;
}

void TestFind::replaceAll()
{
    QFETCH(QString, document);
    QFETCH(QString, text);
    QFETCH(QString, replacement);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, wholeWords);
    QFETCH(QString, replaced);
    QFETCH(int, count);
    QTextDocument doc(document);
    TSearchOptions options;
    options.CaseSensitive = caseSensitive;
    options.WholeWords = wholeWords;
    QCOMPARE(ReplaceAll(&doc, text, replacement, options), count);
    QCOMPARE(doc.toPlainText(), replaced);
}

void TestFind::replaceAllIsOneStepOfTheUndoStack()
{
    const QString program = QStringLiteral("x := 1;\nx := x + 1;\nwriteln(x);");
    QTextDocument doc(program);
    // Starts the history empty, so that the undo below can only belong to ReplaceAll.
    doc.clearUndoRedoStacks();
    QCOMPARE(ReplaceAll(&doc, QStringLiteral("x"), QStringLiteral("count"), {}), 4);
    doc.undo();
    QCOMPARE(doc.toPlainText(), program);
    // A single undo has brought back all four places, and nothing more may be left to undo.
    // Separate steps would leave three.
    QVERIFY(!doc.isUndoAvailable());
    doc.redo();
    QCOMPARE(doc.toPlainText(), QStringLiteral("count := 1;\ncount := count + 1;\nwriteln(count);"));
    // Nothing replaced is no step.
    doc.clearUndoRedoStacks();
    QCOMPARE(ReplaceAll(&doc, QStringLiteral("none"), QStringLiteral("y"), {}), 0);
    QVERIFY(!doc.isUndoAvailable());
}

void TestFind::findWindowFindsFromTheCaretAndGoesRound()
{
    Show(QStringLiteral("begin\n  max := a[1];\n  if a[i] > Max then max := a[i];\nend."), 0);
    // A selection within one line is the text offered.
    QTextCursor word(Memo()->document());
    // Positions 8 to 11 are the first "max", after "begin", its line end and two spaces.
    word.setPosition(8);
    word.setPosition(11, QTextCursor::KeepAnchor);
    Memo()->setTextCursor(word);
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(FindWindow() && FindWindow()->isVisible());
    QCOMPARE(FindWindow()->windowTitle(), QStringLiteral("Найти"));
    QCOMPARE(InFind<QLineEdit>("Edit1")->text(), QStringLiteral("max"));
    // Finding and replacing share one window; opened for finding, it must hide the controls that
    // only replacing needs.
    for (const char* replacing : {"Label2", "Edit2", "Button2", "Button3"})
        QVERIFY2(!InFind<QWidget>(replacing)->isVisible(), replacing);
    // Check boxes and push buttons both give their text through QAbstractButton, so only the label
    // needs a cast of its own.
    for (const auto& [name, caption] : {std::pair<const char*, const char*>{"Label1", "Найти:"},
                                        {"Button1", "Найти далее"},
                                        {"CheckBox1", "С учётом регистра"},
                                        {"CheckBox2", "Только слова целиком"},
                                        {"Button4", "Закрыть"}}) {
        QWidget* control = InFind<QWidget>(name);
        const QString text = qobject_cast<QLabel*>(control) ? qobject_cast<QLabel*>(control)->text()
                                                            : qobject_cast<QAbstractButton*>(control)->text();
        QCOMPARE(text, QString::fromUtf8(caption));
    }
    QVERIFY(!InFind<QCheckBox>("CheckBox1")->isChecked());
    QVERIFY(!InFind<QCheckBox>("CheckBox2")->isChecked());
    // The window lies over the code view's top right corner.
    const QRect view(Memo()->mapToGlobal(QPoint(0, 0)), Memo()->size());
    QVERIFY(view.contains(FindWindow()->frameGeometry().topRight()));

    // Enter finds the next place after the selection: "Max", either case.
    QTest::keyClick(InFind<QLineEdit>("Edit1"), Qt::Key_Return);
    QCOMPARE(SelectionStart(), 33);
    QCOMPARE(Selected(), QStringLiteral("Max"));
    QCOMPARE(Status(), QString());
    // F3, from the window or from the main window, on.
    QApplication::setActiveWindow(FindWindow());
    QTest::keyClick(InFind<QLineEdit>("Edit1"), Qt::Key_F3);
    // The three places are at 8, 33 and 42. Each search goes on after the current selection, so
    // the next one has to go round to 8.
    QCOMPARE(SelectionStart(), 42);
    // Past the end, again from the start, with a note.
    QTest::mouseClick(InFind<QPushButton>("Button1"), Qt::LeftButton);
    QCOMPARE(SelectionStart(), 8);
    QCOMPARE(Status(), QStringLiteral("Поиск дошёл до конца программы и продолжен с начала"));
    Menu("N18")->trigger();
    QCOMPARE(SelectionStart(), 33);
    // The note about going round belongs to one search; the next, which finds 33 without going
    // round, must clear it.
    QCOMPARE(Status(), QString());
    // Nothing found: a note, and the selection stays.
    InFind<QLineEdit>("Edit1")->setText(QStringLiteral("min"));
    QTest::mouseClick(InFind<QPushButton>("Button1"), Qt::LeftButton);
    QCOMPARE(Status(), QStringLiteral("Не найдено: \"min\""));
    QCOMPARE(SelectionStart(), 33);
    // No text, no finding.
    InFind<QLineEdit>("Edit1")->clear();
    QVERIFY(!InFind<QPushButton>("Button1")->isEnabled());
    // Escape and "Закрыть" close it; the text stays for the next time.
    InFind<QLineEdit>("Edit1")->setText(QStringLiteral("end"));
    QTest::keyClick(InFind<QLineEdit>("Edit1"), Qt::Key_Escape);
    QTRY_VERIFY(!FindWindow()->isVisible());
    // "Max" at 33 is still selected and would be offered in place of the kept text. A fresh cursor
    // has no selection, so "end" should still be there.
    Memo()->setTextCursor(QTextCursor(Memo()->document()));
    Menu("N17")->trigger();
    QTRY_VERIFY(FindWindow()->isVisible());
    QCOMPARE(InFind<QLineEdit>("Edit1")->text(), QStringLiteral("end"));
    QTest::mouseClick(InFind<QPushButton>("Button4"), Qt::LeftButton);
    QTRY_VERIFY(!FindWindow()->isVisible());
    // With the window hidden, N18 still searches for the kept text and does not bring the window
    // back. "end" is at 55, the start of the last line.
    Menu("N18")->trigger();
    QCOMPARE(SelectionStart(), 55);
    QVERIFY(!FindWindow()->isVisible());
}

void TestFind::findWindowChoices_data()
{
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<QList<int>>("places");  // found one after another from the start
    // "Max" at 0, "max" in "maxi" at 4, "MAX" at 9, "max" at 13.
    QTest::newRow("either case, any part of a word") << false << false << QList<int>{0, 4, 9, 13, 0};
    QTest::newRow("С учётом регистра") << true << false << QList<int>{4, 13, 4};
    QTest::newRow("Только слова целиком") << false << true << QList<int>{0, 9, 13, 0};
    // Only the "max" at 13 is both lower case and a word of its own, so each search comes back to
    // the same place.
    QTest::newRow("both") << true << true << QList<int>{13, 13};
}

void TestFind::findWindowChoices()
{
    QFETCH(bool, caseSensitive);
    QFETCH(bool, wholeWords);
    QFETCH(QList<int>, places);
    Show(QStringLiteral("Max maxi MAX max"), 0);
    OpenFind("N17", QStringLiteral("max"));
    // The click is aimed near the left edge, where the box is drawn. The default is the middle of
    // the widget, which on a wide check box can lie outside the part that reacts.
    if (caseSensitive)
        QTest::mouseClick(InFind<QCheckBox>("CheckBox1"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 8));
    if (wholeWords)
        QTest::mouseClick(InFind<QCheckBox>("CheckBox2"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 8));
    QCOMPARE(InFind<QCheckBox>("CheckBox1")->isChecked(), caseSensitive);
    QCOMPARE(InFind<QCheckBox>("CheckBox2")->isChecked(), wholeWords);
    QList<int> seen;
    for (int i = 0; i < places.size(); ++i) {
        QTest::mouseClick(InFind<QPushButton>("Button1"), Qt::LeftButton);
        seen << SelectionStart();
    }
    QCOMPARE(seen, places);
}

void TestFind::replaceOneThenAll()
{
    const QString program = QStringLiteral("x := 1;\nfor i := 1 to n do\n  x := X * i;\nwriteln(x);");
    Show(program, 0);
    // Puts the start of the history at the original program, so the undo steps counted below end
    // exactly there.
    Memo()->document()->clearUndoRedoStacks();
    QTest::keyClick(window, Qt::Key_H, Qt::ControlModifier);
    QTRY_VERIFY(FindWindow() && FindWindow()->isVisible());
    QCOMPARE(FindWindow()->windowTitle(), QStringLiteral("Заменить"));
    for (const char* replacing : {"Label2", "Edit2", "Button2", "Button3"})
        QVERIFY2(InFind<QWidget>(replacing)->isVisible(), replacing);
    QCOMPARE(InFind<QLabel>("Label2")->text(), QStringLiteral("Заменить на:"));
    QCOMPARE(InFind<QPushButton>("Button2")->text(), QStringLiteral("Заменить"));
    QCOMPARE(InFind<QPushButton>("Button3")->text(), QStringLiteral("Заменить все"));
    QTest::keyClicks(InFind<QLineEdit>("Edit1"), QStringLiteral("x"));
    // Whole words only, so that an "x" inside a longer word would stay as it is; case is left
    // unregarded, so the capital X on the third line is replaced too.
    QTest::mouseClick(InFind<QCheckBox>("CheckBox2"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 8));
    InFind<QLineEdit>("Edit2")->setText(QStringLiteral("sum"));

    // "Заменить" with something else selected replaces nothing and selects
    // the next place; again, it replaces that one and selects the next.
    QTextCursor other(Memo()->document());
    // This selection lies on the second line, past the x at 0, so the next place is the x at 29 on
    // the third line.
    other.setPosition(9);
    other.setPosition(10, QTextCursor::KeepAnchor);  // "f" of "for"
    Memo()->setTextCursor(other);
    QTest::mouseClick(InFind<QPushButton>("Button2"), Qt::LeftButton);
    QCOMPARE(Memo()->toPlainText(), program);
    QCOMPARE(SelectionStart(), 29);
    // Back to the start with nothing selected: the first click can then only select the x at 0,
    // and the second replaces it.
    Memo()->setTextCursor(QTextCursor(Memo()->document()));
    QTest::mouseClick(InFind<QPushButton>("Button2"), Qt::LeftButton);
    QCOMPARE(SelectionStart(), 0);
    QCOMPARE(Memo()->toPlainText(), program);
    QTest::mouseClick(InFind<QPushButton>("Button2"), Qt::LeftButton);
    QVERIFY(Memo()->toPlainText().startsWith(QLatin1String("sum := 1;")));
    QCOMPARE(Selected(), QStringLiteral("x"));
    // The x that was at 29 has moved on by 2, because "sum" is two characters longer than "x".
    QCOMPARE(SelectionStart(), 31);
    // Each replacement is a step of its own (undone one by one below).

    // "Заменить все": the rest, in either case, as one step.
    const QString once = Memo()->toPlainText();
    // Three places are left: the x and the X on the third line and the x in writeln.
    QTest::mouseClick(InFind<QPushButton>("Button3"), Qt::LeftButton);
    const QString all = QStringLiteral("sum := 1;\nfor i := 1 to n do\n  sum := sum * i;\nwriteln(sum);");
    QCOMPARE(Memo()->toPlainText(), all);
    QCOMPARE(Status(), QStringLiteral("Заменено: 3"));
    // The undo and redo keys are meant for the editor, so the focus goes there from the find
    // window.
    Memo()->setFocus();
    QTest::keyClick(Memo(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Memo()->toPlainText(), once);
    QTest::keyClick(Memo(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Memo()->toPlainText(), all);
    // Two undos lead back to the program: one for the whole of "Заменить все", one for the single
    // replacement before it.
    QTest::keyClick(Memo(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(Memo(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Memo()->toPlainText(), program);
    // The replacements are the user's work: closing asks about them.
    QTest::keyClick(Memo(), Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(Memo(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Memo()->toPlainText(), all);
    QVERIFY(Memo()->document()->isModified());

    // Nothing left to replace.
    QTest::mouseClick(InFind<QPushButton>("Button3"), Qt::LeftButton);
    QCOMPARE(Status(), QStringLiteral("Не найдено: \"x\""));
    QCOMPARE(Memo()->toPlainText(), all);
}

void TestFind::findAgainWithoutATextOpensTheWindow()
{
    Show(QStringLiteral("begin end."), 0);
    // F3 is a shortcut of the main window and needs it active.
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_F3);
    QTRY_VERIFY(FindWindow() && FindWindow()->isVisible());
    QCOMPARE(FindWindow()->windowTitle(), QStringLiteral("Найти"));
    // The caret has not moved: with no text to look for, F3 opens the window instead of searching.
    QCOMPARE(Memo()->textCursor().position(), 0);
}

void TestFind::goToLine_data()
{
    QTest::addColumn<QString>("typed");  // empty: cancelled
    QTest::addColumn<int>("line");       // where the caret is then
    QTest::newRow("the last line, after a wrapped one") << "3" << 3;
    QTest::newRow("the first line") << "1" << 1;
    QTest::newRow("cancelled") << "" << 2;
}

void TestFind::goToLine()
{
    QFETCH(QString, typed);
    QFETCH(int, line);
    // The second line wraps over several rows of the view, and is one line.
    const QString text = QStringLiteral("uses crt;\n") + QStringLiteral("abc ").repeated(200) + QStringLiteral("\nend.");
    Show(text, 20);
    QString label;
    int most = 0;
    int offered = 0;
    // The answer is set up before the menu item is triggered, because a modal dialog holds the
    // caller until it closes. What it shows is copied into locals and checked after it has gone.
    AnswerNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        // Another kind of dialog is closed, so that the test does not hang on it; the label then
        // stays empty and the comparison below fails.
        if (!dialog) {
            modal->close();
            return;
        }
        label = dialog->labelText();
        auto* spin = dialog->findChild<QSpinBox*>();
        most = spin->maximum();
        offered = spin->value();
        if (typed.isEmpty()) {
            dialog->reject();
            return;
        }
        // The offered 2 is selected so that typing replaces it; otherwise the new digit would be
        // added to it.
        spin->selectAll();
        QTest::keyClicks(spin, typed);
        QTest::keyClick(spin, Qt::Key_Return);
    });
    Menu("N20")->trigger();
    QVERIFY(AllModalsAnswered());
    QCOMPARE(label, QStringLiteral("Номер строки (от 1 до 3):"));
    QCOMPARE(most, 3);
    QCOMPARE(offered, 2);
    // Block numbers count from 0, line numbers from 1. A block is one line of text however many
    // rows it wraps over.
    QCOMPARE(Memo()->textCursor().blockNumber() + 1, line);
    if (!typed.isEmpty())
        QCOMPARE(Memo()->textCursor().positionInBlock(), 0);
    // The caret display may follow the caret a little later, so it is polled. After a jump the
    // column is 1; after cancelling it is still 11.
    QTRY_COMPARE(Find<QLabel>("CaretPosition")->text(),
                 typed.isEmpty() ? QStringLiteral("Строка 2, столбец 11") : QStringLiteral("Строка %1, столбец 1").arg(line));
}

int main(int argc, char** argv)
{
    // Creating the test object makes no widget, since window stays null until init runs within
    // RunGuiTests.
    TestFind test;
    return RunGuiTests(argc, argv, &test);
}

#include "FindTest.moc"
