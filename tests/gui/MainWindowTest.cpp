// The main window driven through its real widgets: the option controls and
// their rules, generation, copy, save and the font-size track bar.

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <csignal>
#include <thread>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QLibraryInfo>
#include <QScreen>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>

#include "ApplicationError.h"
#include "Clipboard.h"
#include "CodeFile.h"
#include "DesignedFont.h"
#include "Dialogs.h"
#include "Generator.h"
#include "GeneratorFixtures.h"
#include "PlainTextCodeView.h"
#include "GuiTestSupport.h"
#include "TaskPins.h"
#include "Unit1.h"
#include "Windows1251.h"

using namespace kodrel::test;

namespace {

// Closes the next message box that really opens with OK, and records what it
// showed.
void AnswerMessageBox(TBoxSeen& seen, QPlainTextEdit* view = nullptr, QWidget* current = nullptr)
{
    // The lambda runs later, from a timer in the event loop, and holds `seen` by reference and
    // `view` by pointer. The caller therefore keeps its record alive until AllModalsAnswered() has
    // returned, as the tests here do with a local TBoxSeen.
    AnswerNextModal(
        [&seen, view](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // A modal window of another kind is closed without being recorded. Its own event loop
            // can then end, and `seen` stays empty, so the caller's comparisons fail on the texts
            // instead of the test hanging.
            if (!box) {
                modal->close();
                return;
            }
            // Owner is left null on this route; ExpectMessageBox fills it. A test that compares
            // the owner has to use that function instead.
            seen.Shown = true;
            seen.Caption = box->windowTitle();
            seen.Text = box->text();
            seen.Icon = box->icon();
            seen.Buttons = int(box->buttons().size());
            // Read before the button is clicked: once the box has gone, the code that opened it
            // carries on and may empty the view. That is how a test can tell whether the box came
            // before or after the clearing.
            if (view)
                seen.ViewWhileShown = view->toPlainText();
            // The click ends the box's own event loop as a user's press would, with Ok as the
            // result. The box must have an Ok button, since button() gives null for one it lacks.
            box->button(QMessageBox::Ok)->click();
        },
        current);
}

// What to do in the real save dialog: the file type to choose (empty keeps
// it), the name to type (empty cancels), and what the dialog offered on
// showing.
struct TSaveAnswer {
    // Matched against the entries of the type list by its full text, so it has to be a whole
    // caption such as "Текстовый файл (*.txt)" and not just the pattern.
    QString Filter;
    // May be an absolute path, which then chooses the folder too: the tests pass
    // folder->filePath("prog") and find the file there.
    QString Name;
    // The three Offered fields are filled before anything is chosen or typed, so they are valid
    // for a cancelled dialog as well.
    QString OfferedFilter;
    QString OfferedName;
    QString OfferedFolder;
    // Stays false when the modal window was no file dialog or lacked the two controls looked up by
    // name. Save() checks it, so such a run fails at the save itself.
    bool Answered = false;
};

// Has to be called before the click that opens the dialog, because that click does not return
// until the dialog is closed. The answer works from a timer inside the dialog's event loop and
// writes into `answer`, which must outlive it.
void AnswerSaveDialog(TSaveAnswer& answer)
{
    AnswerNextModal([&answer](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        // The dialog's own name field and type list, as a user sees them.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Both object names belong to the dialog that Qt draws from its own widgets. A native
        // dialog has no such children; it would be rejected below with Answered still false.
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        if (!name || !types) {
            dialog->reject();
            return;
        }
        answer.Answered = true;
        // Taken before the type or the name is touched, otherwise the test's own input would be
        // recorded as what the dialog offered.
        answer.OfferedFilter = dialog->selectedNameFilter();
        answer.OfferedName = name ? name->text() : QString();
        answer.OfferedFolder = dialog->directory().absolutePath();
        // Decided before Filter is looked at, so an answer without a name cancels with the type
        // list as it was found.
        if (answer.Name.isEmpty()) {
            dialog->reject();
            return;
        }
        if (!answer.Filter.isEmpty()) {
            // Chosen with the keyboard, as a user does.
            const int target = types->findText(answer.Filter);
            // Key presses make the combo box emit `activated`, the signal on which the dialog
            // switches its filter; setting the index from code would change the list's display
            // without it. One press moves one entry, so going from index 0 to 1 takes a single
            // Down.
            types->setFocus();
            while (types->currentIndex() < target)
                QTest::keyClick(types, Qt::Key_Down);
            // Of the two loops at most one presses keys: this one serves a dialog that opens on a
            // later entry than the one asked for, as it can when it remembers the last type.
            while (types->currentIndex() > target)
                QTest::keyClick(types, Qt::Key_Up);
        }
        // The name goes in after the type, because Qt's save dialog swaps the extension of a name
        // already in the field when another type is chosen. A typed "prog.txt" would not survive
        // the other order.
        name->setText(answer.Name);
        QTest::keyClick(name, Qt::Key_Return);
        // Return normally accepts the dialog. Should it still be up, for instance because the name
        // field's completer took the key, accept is called through the meta-object, since
        // QFileDialog declares it protected.
        if (dialog->isVisible())
            QMetaObject::invokeMethod(dialog, "accept");
    });
}

// Clicks a check box on its indicator: a click beside a short caption, in the
// box's empty width, does not press it.
void ClickBox(QAbstractButton* box)
{
    // Without a position QTest clicks the middle of the widget. Five pixels from the left edge at
    // half the height is on the indicator: for a box 18 high the point is (5, 9).
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
}

// Types text as key presses that carry its characters; QTest's keyClicks
// passes Latin-1 only.
void TypeText(QWidget* widget, const QString& text)
{
    // One UTF-16 unit makes one press and one release. The key code is Key_unknown, so the widget
    // has to go by the text the event carries. A character outside the basic plane would arrive as
    // two halves.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        // sendEvent delivers synchronously, so an event on the stack is fine and the text is in
        // the widget when the loop goes on.
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

}  // namespace

// The slots are the tests. Qt Test calls init() before and cleanup() after each of them, and for a
// test with a table around each row, so a test starts with a fresh window and an empty folder. The
// private helpers reach the controls by their object names and stand for the user's steps:
// choosing options, saving, and working out the program text to expect.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsAsDesigned();
    // A slot ending in _data fills the table for the slot of the same name without the suffix,
    // which then runs once per row and picks its values up with QFETCH. The two have to agree on
    // column names and types.
    void captions_data();
    void captions();
    void menu();
    void layoutKeepsTheDesignedArrangement();
    void everyCaptionFits();
    void tabOrderFollowsTheDesign();

    void eachTaskControlWritesItsBlock();
    void digitFilter_data();
    void digitFilter();
    void keysWithoutCharacterKeepTheirEffect();
    void contextMenuPasteIsNotFiltered();
    void lineBreaksNeverEnterAField_data();
    void lineBreaksNeverEnterAField();

    void sizeFieldAndRunTimeBoxExcludeEachOther();
    void sizeRuleHoldsForEveryRoute();
    void inputMethodTextPassesTheDigitFilter();
    void fieldsTakeTextOfAnyLength();
    void radioGroupsAreIndependent();
    void resetClearsEveryChoiceOnly();
    void readGenerationOptionsTakesTextsUnchanged();

    void generationEqualsTheGenerator();
    void refusalShowsTheBoxThenEmptiesTheView();
    void menuCommandsClickTheirButtons();
    void clearKeepsTheChoices();
    void codeViewEditing();

    void copyRegeneratesAndCopiesTheWholeText();
    void copyAfterRefusalCopiesEmptyText();

    void saveAddsTheChosenTypesExtension_data();
    void saveAddsTheChosenTypesExtension();
    void saveWritesTheViewAsItStands();
    void saveReplacesAnExistingFile();
    void saveDialogRemembersNameFolderAndType();
    void saveCancelledWritesNothing();
    void saveEmptyViewGivesAnEmptyFile();
    void saveCreateFailureShowsTheErrorBox();
    void saveWriteFailureKeepsTheOldFile();
    void saveIntoAFifoNobodyReadsIsRefusedAtOnce();
    void slowSaveShowsItsBoxAndCanBeGivenUp_data();
    void slowSaveShowsItsBoxAndCanBeGivenUp();
    void slowSaveEndsOnItsOwnWhenTheReaderReads();
    void readerGoneInTheMiddleIsAFailedWrite();
    void slowDiskSaveGivenUpKeepsTheOldFile();
    void saveFailureOnTheDiskKeepsTheOldFile_data();
    void saveFailureOnTheDiskKeepsTheOldFile();
    void saveWritesThroughLinksAndKeepsTheMode();
    void saveRefusesACharacterOutsideTheCodePage();
    void saveRefusesALoneSurrogate();
    void saveRenameFailureIsACreateError();
    void saveWritesTheGoldenBytes();
    void copyReportsAClipboardThatTakesNothing();

    void trackBarSetsTheFontSize();
    void ctrlWheelAndZoomKeysMoveTheTrackBar();

    void oneFontInMenusBoxesAndTheSaveDialog();
    void qtTextsAreRussian();
    void highlightingColoursOnlyAndKeepsTheText();
    void statusBarShowsTheCaretAsTheCompilerCounts();
    void statusBarTellsWhereTheFileWent();
    void enterPressesAFocusedButton();
    void menuShortcutsRunTheirCommands();
    void windowKeepsItsTopLeftOnTheScreen();
    void windowMaximisedAtOnceStaysMaximised();
    void groupBoxContentsClearTheirFrames();
    void errorBoxAddsAFullStop();
    void exitEndsTheEventLoopWithStatus0();

private:
    // FindControl ends the whole run when a name is missing, so the callers use the pointer
    // without a null check.
    template <typename T>
    T* Find(const char* name) const
    {
        return FindControl<T>(window, name);
    }
    // The name is put together on the spot, so Edit(3) looks up "Edit3". The temporary string
    // lives to the end of the full expression, which covers the lookup that reads its bytes.
    QLineEdit* Edit(int number) const { return Find<QLineEdit>(qPrintable(QStringLiteral("Edit%1").arg(number))); }
    QCheckBox* Box(int number) const { return Find<QCheckBox>(qPrintable(QStringLiteral("CheckBox%1").arg(number))); }
    QRadioButton* Radio(int number) const
    {
        return Find<QRadioButton>(qPrintable(QStringLiteral("RadioButton%1").arg(number)));
    }
    QPlainTextEdit* Memo() const { return Find<QPlainTextEdit>("Memo1"); }
    QPushButton* Button(int number) const
    {
        return Find<QPushButton>(qPrintable(QStringLiteral("Button%1").arg(number)));
    }
    QAction* Menu(const char* name) const { return Find<QAction>(name); }
    void ChooseComplete();
    void Choose(const kodrel::TGenerationOptions& options);
    QString Expected() const;
    void Save(TSaveAnswer& answer);
    void SaveAs(const QString& path);
    TBoxSeen SaveExpectingError(const QString& path);

    // Created in init() and deleted in cleanup(); the helpers above work on it and are usable only
    // in between.
    TForm1* window = nullptr;
    std::unique_ptr<QTemporaryDir> folder;  // a new one for every test
};

void TestMainWindow::init()
{
    // The clipboard is shared by the tests of the process. Cleared, it cannot hold a program
    // copied by an earlier test that would pass for this one's.
    QGuiApplication::clipboard()->clear();
    folder = std::make_unique<QTemporaryDir>();
    window = new TForm1;
    window->show();
    window->activateWindow();
    // The tests send real mouse and key events, and some grab what is painted, so the window has
    // to be on the screen first. A failure here makes Qt Test skip the body of the test.
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void TestMainWindow::cleanup()
{
    // Asked while the window still exists: it waits through the event loop for modal windows that
    // are still pending, and those may belong to this window. It also drops what was armed and not
    // used, so leftovers do not answer the next test's boxes.
    const QString unused = UnusedAnswers();
    QVERIFY2(unused.isEmpty(), qPrintable(unused));
    delete window;
    window = nullptr;
    // The folder and its files go after the window that may have saved into them.
    folder.reset();
}

// A complete set of choices made through the controls, as a user makes them.
void TestMainWindow::ChooseComplete()
{
    // The result is a program for 5 integer elements filled at random, in which the highlighting
    // test finds "for i:=1 to 5 do a[i]:=random(100);". The tasks are those of boxes 1, 10 and 11,
    // and the 7 in field 2 goes with box 10.
    QTest::keyClicks(Edit(1), QStringLiteral("5"));
    QTest::mouseClick(Radio(5), Qt::LeftButton);
    QTest::mouseClick(Radio(4), Qt::LeftButton);
    QTest::mouseClick(Box(1), Qt::LeftButton);
    QTest::mouseClick(Box(10), Qt::LeftButton);
    QTest::keyClicks(Edit(2), QStringLiteral("7"));
    QTest::mouseClick(Box(11), Qt::LeftButton);
}

// The choices of a whole set of options, made through the controls.
void TestMainWindow::Choose(const kodrel::TGenerationOptions& o)
{
    // The reset comes first because the clicks below toggle: a box left ticked from an earlier set
    // of options would be cleared by its click.
    Menu("N2")->trigger();
    // Only one of the two is touched, as the window lets the size field and the run-time box
    // exclude each other; using both would undo the first.
    if (o.SizeInProgram)
        QTest::mouseClick(Box(14), Qt::LeftButton);
    else
        QTest::keyClicks(Edit(1), QString::fromStdString(o.SizeText));
    // Whatever is not etInteger selects the real type, and whatever is not fmManual the random
    // fill. Options with etNone or fmNone can therefore not be entered through this helper.
    QTest::mouseClick(Radio(o.ElementType == kodrel::etInteger ? 5 : 6), Qt::LeftButton);
    QTest::mouseClick(Radio(o.FillMode == kodrel::fmManual ? 3 : 4), Qt::LeftButton);
    // Through the controls the form binds to each row of the table.
    for (const kodrel::TTask& task : kodrel::kTasks) {
        // A table row names its option and points to the members that hold its flag and, for some
        // tasks, its text. The same name stands in the "task" property of the check box and the
        // "taskText" property of the field, so no control numbers are needed here.
        const QVariant option = QString::fromLatin1(task.Option);
        for (QCheckBox* box : window->findChildren<QCheckBox*>())
            if (o.*task.Flag && box->property("task") == option)
                ClickBox(box);
        // Text is null for a task without a field. Where there is one, it is typed whether or not
        // the flag is set, since the window reads the fields of unticked tasks too.
        for (QLineEdit* field : window->findChildren<QLineEdit*>())
            if (task.Text && field->property("taskText") == option)
                QTest::keyClicks(field, QString::fromStdString(o.*task.Text));
    }
    // Reading the size back shows that none of the later clicks emptied the field, as ticking the
    // run-time box would. With SizeInProgram set the field is empty, so the options must then
    // carry an empty SizeText.
    QCOMPARE(window->ReadGenerationOptions().SizeText, o.SizeText);
}

// The generator's own text for the choices the window holds now.
QString TestMainWindow::Expected() const
{
    // The generator is called directly here, so a refusal has to stay silent: its message is
    // dropped, where the window would open a box that the test does not expect.
    class TNoMessage : public kodrel::IMessageOwner {
        void ShowMessage(const std::string&, const std::string&) override {}
    } owner;
    kodrel::TTextView view;
    // The window's controls are read at the moment of the call, so this must be called after the
    // choices are made and before they change again.
    kodrel::GenerateProgramText(window->ReadGenerationOptions(), view, owner);
    // The text has CR LF line ends, as in "uses crt;\r\n". Compare it with CodeViewText(), which
    // gives the same, and not with the view's toPlainText(), whose lines end in a bare LF.
    return QString::fromStdString(std::string(view.Text()));
}

void TestMainWindow::Save(TSaveAnswer& answer)
{
    // Armed first, since the click below comes back only after the dialog has been answered.
    AnswerSaveDialog(answer);
    QTest::mouseClick(Button(4), Qt::LeftButton);
    // Tells that the right dialog came. Callers go on to AllModalsAnswered(), which tells whether
    // it also closed without being forced.
    QVERIFY(answer.Answered);
}

// Saves under the path, chosen through the save dialog's seam.
void TestMainWindow::SaveAs(const QString& path)
{
    // The name waits for the next file dialog, which then hands it back instead of opening. An
    // empty name counts as a cancelled dialog.
    TFileDialog::SetNextFileName(path);
    QTest::mouseClick(Button(4), Qt::LeftButton);
    // A name still waiting means that the click asked for no file at all. Checking it here points
    // at the save, while otherwise it would turn up only in cleanup().
    QVERIFY(!TFileDialog::HasNextFileName());
}

// Saves under the path, which is expected to fail, and gives what the error
// box showed.
TBoxSeen TestMainWindow::SaveExpectingError(const QString& path)
{
    TBoxSeen error;
    // Armed before the save, because the error box opens and is answered inside the click that
    // SaveAs() makes.
    ExpectMessageBox(error);
    SaveAs(path);
    // QVERIFY returns without a value, which a function with a result cannot do. qFail records the
    // failure and lets the empty record go back to the caller, whose comparisons then run against
    // it.
    if (!error.Shown)
        QTest::qFail("the error box did not come", __FILE__, __LINE__);
    return error;
}

void TestMainWindow::startsAsDesigned()
{
    QCOMPARE(window->windowTitle(), QStringLiteral("Kodrel"));
    for (int i = 1; i <= 6; ++i)
        QVERIFY(Edit(i)->text().isEmpty());
    for (QCheckBox* box : window->findChildren<QCheckBox*>())
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
    for (QRadioButton* radio : window->findChildren<QRadioButton*>())
        QVERIFY2(!radio->isChecked(), qPrintable(radio->objectName()));
    QVERIFY(Memo()->toPlainText().isEmpty());
    QVERIFY(window->statusBar()->currentMessage().isEmpty());
    // A default or auto-default button would be pressed by Enter in a text field, and
    // enterPressesAFocusedButton relies on that not happening.
    for (QPushButton* button : window->centralWidget()->findChildren<QPushButton*>())
        QVERIFY2(!button->isDefault() && !button->autoDefault(), qPrintable(button->objectName()));

    const kodrel::TGenerationOptions o = window->ReadGenerationOptions();
    QVERIFY(o.SizeText.empty() && o.SumAboveText.empty() && o.SumBelowText.empty() && o.SearchText.empty() &&
            o.ProductAboveText.empty() && o.ProductBelowText.empty());
    QCOMPARE(o.SizeInProgram, false);
    QCOMPARE(o.ElementType, kodrel::etNone);
    QCOMPARE(o.FillMode, kodrel::fmNone);
    // The flags are read through the table's member pointers, so a task added to the table is
    // checked here without a change; its option name is the failure message.
    for (const kodrel::TTask& task : kodrel::kTasks)
        QVERIFY2(!(o.*task.Flag), task.Option);

    // The window starts at its designed size, where the screen has room for
    // it: the client area and the code view as designed, at the scale of
    // the choices, which keep their size. It can be made smaller, grows and
    // maximises.
    const qreal scale = Find<QWidget>("GroupBox5")->width() / 441.0;
    // 441 is the designed width of GroupBox5 and 835 that of the client area. Were the group 882
    // wide, the scale would be 2 and the client area would have to be 1670, give or take a pixel
    // of rounding.
    QVERIFY(qAbs(window->centralWidget()->width() - 835 * scale) <= 1);
    QVERIFY(qAbs(Memo()->width() - 354 * scale) <= 1);
    // The client area may be taller than its designed 533, and the code view may take that
    // surplus. With a scale of 1 and a client height of 545 the tolerance is 2 + 545 - 533 = 14
    // pixels.
    QVERIFY(qAbs(Memo()->height() - 437 * scale) <= 2 + window->centralWidget()->height() - qCeil(533 * scale));
    QVERIFY(window->minimumSize().width() < window->width() && window->minimumSize().height() < window->height());
    QVERIFY(window->maximumSize().width() > window->width() && window->maximumSize().height() > window->height());
    QVERIFY(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
}

void TestMainWindow::captions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    const std::pair<const char*, const char*> rows[] = {
        {"GroupBox2", " Размерность: "},
        {"CheckBox14", "Вводится в программе"},
        {"GroupBox4", " Тип данных: "},
        {"RadioButton5", "Целые числа"},
        {"RadioButton6", "Вещественные числа"},
        {"GroupBox3", " Ввод данных: "},
        {"RadioButton3", "Вручную"},
        {"RadioButton4", "Случайные числа"},
        {"GroupBox5", " Необходимо найти: "},
        {"GroupBox6", " Код программы: "},
        {"Button1", "Вывести код программы"},
        {"Button2", "Очистить результат"},
        {"Button3", "Скопировать в буфер обмена"},
        {"Button4", "Сохранить в файл"},
    };
    for (const auto& [name, caption] : rows)
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption);
    // The captions of the tasks come from the pins that the other tests share, so the list above
    // holds the remaining controls only.
    for (const kodrel::test::TTaskPin& pin : kodrel::test::TaskPins())
        QTest::newRow(pin.CheckBox) << QString::fromLatin1(pin.CheckBox) << QString::fromUtf8(pin.Caption);
}

void TestMainWindow::captions()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    // Looked up directly rather than through Find(), which would end the run: a missing control
    // then fails its own row and the other captions are still checked.
    QWidget* control = window->findChild<QWidget*>(name);
    QVERIFY(control);
    // A group box is no button and keeps its caption in title(). The remaining rows name check
    // boxes, radio buttons and push buttons, which share QAbstractButton::text().
    if (auto* group = qobject_cast<QGroupBox*>(control))
        QCOMPARE(group->title(), caption);
    else
        QCOMPARE(qobject_cast<QAbstractButton*>(control)->text(), caption);
}

// Each task's check box, with its text typed into its own field, writes
// that task's block and declarations and no other's.
void TestMainWindow::eachTaskControlWritesItsBlock()
{
    for (const kodrel::test::TTaskPin& pin : kodrel::test::TaskPins()) {
        // Without the reset the previous pin's box would still be ticked and its block would stand
        // in this program too.
        Menu("N2")->trigger();
        QTest::keyClicks(Edit(1), QStringLiteral("10"));
        QTest::mouseClick(Radio(5), Qt::LeftButton);
        QTest::mouseClick(Radio(4), Qt::LeftButton);
        ClickBox(Find<QCheckBox>(pin.CheckBox));
        // Edit is null for a task that takes no value.
        if (pin.Edit)
            QTest::keyClicks(Find<QLineEdit>(pin.Edit), QString::fromLatin1(pin.Text));
        QTest::mouseClick(Button(1), Qt::LeftButton);
        std::vector<std::string> lines;
        for (const QString& line : Memo()->toPlainText().split(QLatin1Char('\n')))
            lines.push_back(line.toStdString());
        // The check returns an empty string when the program holds what the pin asks for, and
        // otherwise a description, to which the name of the check box is added because the loop
        // has no row names of its own.
        const std::string fault = kodrel::test::PinnedProgramFault(pin, lines);
        QVERIFY2(fault.empty(), (std::string(pin.CheckBox) + ": " + fault).c_str());
    }
}

void TestMainWindow::menu()
{
    QMenuBar* bar = window->menuBar();
    QCOMPARE(bar->objectName(), QStringLiteral("MainMenu1"));
    const QList<QAction*> entries = bar->actions();
    // Has to come before the loop below, which takes entries 0 to 3 by index.
    QCOMPARE(entries.size(), 4);
    const QStringList titles = {QStringLiteral("Файл"), QStringLiteral("Правка"), QStringLiteral("Код"),
                                QStringLiteral("Справка")};
    // An empty string stands for a separator line; the loop below writes the same into `seen`, so
    // the place of each separator is compared along with the items.
    const QList<QStringList> items = {
        {QStringLiteral("Перезапустить"), QString(), QStringLiteral("Открыть…"), QStringLiteral("Последние файлы"),
         QStringLiteral("Сохранить в файл"), QString(), QStringLiteral("Выход")},
        {QStringLiteral("Найти…"), QStringLiteral("Найти далее"), QStringLiteral("Заменить…"), QString(),
         QStringLiteral("Перейти к строке…")},
        {QStringLiteral("Вывести"), QStringLiteral("Скопировать в буфер обмена"), QStringLiteral("Очистить"), QString(),
         QStringLiteral("Условие задачи"), QStringLiteral("Проверить"), QString(), QStringLiteral("Запустить"),
         QStringLiteral("Остановить")},
        {QStringLiteral("Справка"), QStringLiteral("О программе")},
    };
    const QStringList names = {QStringLiteral("N1"), QStringLiteral("N16"), QStringLiteral("N5"), QStringLiteral("N11")};
    // Keyed by object name. For a name that is not listed value() gives an empty key sequence, so
    // the loop also proves that the other items have no shortcut.
    const QHash<QString, QKeySequence> shortcuts = {
        {QStringLiteral("N6"), QKeySequence(Qt::Key_F5)},
        {QStringLiteral("N4"), QKeySequence(Qt::CTRL | Qt::Key_S)},
        {QStringLiteral("N15"), QKeySequence(Qt::CTRL | Qt::Key_O)},
        {QStringLiteral("N12"), QKeySequence(Qt::Key_F1)},
        {QStringLiteral("N14"), QKeySequence(Qt::Key_F9)},
        {QStringLiteral("N24"), QKeySequence(Qt::CTRL | Qt::Key_F9)},
        {QStringLiteral("N17"), QKeySequence(Qt::CTRL | Qt::Key_F)},
        {QStringLiteral("N18"), QKeySequence(Qt::Key_F3)},
        {QStringLiteral("N19"), QKeySequence(Qt::CTRL | Qt::Key_H)},
        {QStringLiteral("N20"), QKeySequence(Qt::CTRL | Qt::Key_G)},
        {QStringLiteral("N22"), QKeySequence(Qt::CTRL | Qt::Key_F2)},
    };
    // "Последние файлы" is a menu of its own.
    QCOMPARE(Find<QMenu>("N21")->parentWidget(), Find<QMenu>("N1"));
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(entries[i]->text(), titles[i]);
        QCOMPARE(entries[i]->menu()->objectName(), names[i]);
        // Built afresh per menu and compared as a whole, so a missing, added or moved item shows
        // up in the failure message as a list that differs.
        QStringList seen;
        for (QAction* item : entries[i]->menu()->actions()) {
            seen << (item->isSeparator() ? QString() : item->text());
            // The shortcut is part of the item, so the menu shows it.
            QCOMPARE(item->shortcut(), shortcuts.value(item->objectName()));
        }
        QCOMPARE(seen, items[i]);
    }
}

void TestMainWindow::layoutKeepsTheDesignedArrangement()
{
    // Left, top, width of the designed controls; the layout may only grow as
    // a whole, by one factor.
    struct TPlace {
        const char* Name;
        // Relative to the parent, as x() and y() are: Edit1 at (52, 18) is measured inside
        // GroupBox2, while GroupBox2 itself is measured in the client area.
        int Left, Top, Width;
    };
    const TPlace places[] = {
        {"GroupBox2", 2, 1, 153},     {"Edit1", 52, 18, 61},        {"CheckBox14", 8, 40, 137},
        {"GroupBox4", 162, 2, 150},   {"RadioButton5", 13, 20, 92}, {"RadioButton6", 13, 39, 131},
        {"GroupBox3", 319, 2, 124},   {"RadioButton3", 7, 20, 91},  {"RadioButton4", 7, 39, 111},
        {"GroupBox5", 2, 70, 441},    {"CheckBox1", 7, 20, 272},    {"CheckBox2", 7, 47, 276},
        {"CheckBox7", 7, 75, 280},    {"CheckBox3", 7, 102, 189},   {"Edit3", 189, 99, 33},
        {"CheckBox4", 7, 130, 186},   {"Edit4", 189, 127, 33},      {"CheckBox5", 7, 157, 186},
        {"CheckBox8", 7, 185, 226},   {"Edit5", 228, 181, 33},      {"CheckBox6", 7, 212, 226},
        {"Edit6", 228, 209, 33},      {"CheckBox9", 7, 240, 278},   {"CheckBox10", 7, 264, 186},
        {"Edit2", 188, 257, 33},      {"CheckBox11", 7, 288, 250},  {"CheckBox12", 7, 314, 418},
        {"CheckBox13", 7, 338, 242},  {"CheckBox16", 7, 362, 306},  {"GroupBox6", 456, 0, 369},
        {"Memo1", 7, 20, 354},        {"Button1", 32, 472, 185},    {"Button2", 240, 472, 185},
        {"Button3", 32, 504, 185},    {"Button4", 240, 504, 185},   {"TrackBar1", 456, 480, 369},
    };
    // 835 is the designed client width, so a window with 1670 pixels there is scaled by 2, and a
    // field designed at 52 has to stand at 104.
    const qreal scale = window->centralWidget()->width() / 835.0;
    QVERIFY(scale >= 1.0);
    // The status bar is added because the 552 below counts it: 533 for the client area and 19 for
    // the bar.
    const int clientHeight = window->centralWidget()->height() + window->statusBar()->height();
    // Where the style draws group box titles above their frames, the two
    // rows of group boxes push what lies below them down, by as much each.
    const int titles = clientHeight - qCeil(552 * scale);
    // With a scale of 1 and a height of 560 the titles take 8 pixels. Minus one is allowed for
    // rounding; less would mean that the window is lower than its design.
    QVERIFY2(titles >= -1, qPrintable(QString::number(titles)));
    QCOMPARE(window->statusBar()->height(), qCeil(19 * scale));
    for (const TPlace& place : places) {
        const QWidget* control = Find<QWidget>(place.Name);
        QVERIFY2(qAbs(control->x() - place.Left * scale) <= 1, place.Name);
        QVERIFY2(qAbs(control->width() - place.Width * scale) <= 1, place.Name);
        // Controls may sit lower than designed by up to the height the titles take, and no higher.
        // The same allowance goes for the controls inside a group, whose contents the title moves
        // down.
        if (!qobject_cast<const QAbstractButton*>(control))  // may grow about their middle
            QVERIFY2(control->y() >= place.Top * scale - 1 && control->y() <= place.Top * scale + titles + 1,
                     place.Name);
    }
    // The threshold fields stand right of their check boxes' captions.
    QVERIFY(Edit(3)->geometry().left() > Box(3)->x());
    QCOMPARE(Find<QSlider>("TrackBar1")->orientation(), Qt::Horizontal);
    QCOMPARE(Find<QSlider>("TrackBar1")->tickPosition(), QSlider::TicksBelow);
}

void TestMainWindow::everyCaptionFits()
{
    for (QAbstractButton* button : window->centralWidget()->findChildren<QAbstractButton*>()) {
        // The size hint is what the current style and font need for the caption, so a caption that
        // would be cut off shows as a hint wider than the control.
        const int needed = button->sizeHint().width();
        QVERIFY2(needed <= button->width(),
                 qPrintable(QStringLiteral("%1 needs %2, has %3").arg(button->objectName()).arg(needed).arg(button->width())));
        QVERIFY2(button->sizeHint().height() <= button->height(),
                 qPrintable(QStringLiteral("%1 needs %2, has %3").arg(button->objectName()).arg(button->sizeHint().height()).arg(button->height())));
    }
    // A group box does not have to be as wide as its title, so the title is measured with the
    // group's own font.
    for (QGroupBox* group : window->centralWidget()->findChildren<QGroupBox*>())
        QVERIFY2(group->fontMetrics().horizontalAdvance(group->title()) < group->width(),
                 qPrintable(group->objectName()));
}

void TestMainWindow::tabOrderFollowsTheDesign()
{
    const QStringList expected = {
        "Edit1",      "CheckBox14", "RadioButton5", "RadioButton6", "RadioButton3", "RadioButton4", "CheckBox1",
        "CheckBox2",  "CheckBox3",  "CheckBox4",    "CheckBox5",    "CheckBox7",    "Edit4",        "Edit3",
        "CheckBox8",  "CheckBox6",  "Edit5",        "Edit6",        "CheckBox9",    "CheckBox10",   "Edit2",
        "CheckBox11", "CheckBox12", "CheckBox13",   "CheckBox16",   "Memo1",        "Button1",      "Button2",
        "Button3",    "Button4",    "TrackBar1",
    };
    QStringList order;
    // The focus chain is a ring. Starting at Edit1 makes the collected list begin where the
    // expected one does, whatever widget the ring was built from.
    QWidget* start = Edit(1);
    QWidget* widget = start;
    do {
        // The ring also passes through inner parts such as viewports and scroll bars, and through
        // controls outside the list, and these are passed over. What is compared is the relative
        // order of the listed controls; one that lost its Tab focus is missing from the result and
        // fails the comparison.
        if (widget->focusPolicy() & Qt::TabFocus && !widget->objectName().isEmpty() &&
            window->centralWidget()->isAncestorOf(widget) && expected.contains(widget->objectName()))
            order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != start);
    QCOMPARE(order, expected);
}

void TestMainWindow::digitFilter_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");      // the character the key types
    QTest::addColumn<QString>("expected");  // field text after "12" and the key
    const struct {
        const char* Name;
        int Key;
        int Modifiers;
        // What the platform sends along with the key: for Ctrl and a letter that is a control
        // character, 0x16 for Ctrl+V, and not the letter.
        const char* Text;
        const char* Expected;
    } keys[] = {
        {"letter", Qt::Key_A, 0, "a", "12"},
        {"cyrillic", Qt::Key_unknown, 0, "ж", "12"},
        {"minus", Qt::Key_Minus, 0, "-", "12"},
        {"comma", Qt::Key_Comma, 0, ",", "12"},
        {"full stop", Qt::Key_Period, 0, ".", "12"},
        {"blank", Qt::Key_Space, 0, " ", "12"},
        {"digit", Qt::Key_7, 0, "7", "127"},
        {"backspace", Qt::Key_Backspace, 0, "\b", "1"},
        {"enter", Qt::Key_Return, 0, "\r", "12"},
        {"escape", Qt::Key_Escape, 0, "\x1b", "12"},
        {"ctrl+a", Qt::Key_A, Qt::ControlModifier, "\x01", "12"},
        {"ctrl+v", Qt::Key_V, Qt::ControlModifier, "\x16", "12"},
        {"ctrl+x", Qt::Key_X, Qt::ControlModifier, "\x18", "12"},
        {"ctrl+z", Qt::Key_Z, Qt::ControlModifier, "\x1a", "12"},
    };
    // The size field and every task's field.
    std::vector<int> fields = {1};
    // The field numbers are cut from the names: "Edit3" without its first four characters is 3.
    // Tasks without a field are passed over.
    for (const kodrel::test::TTaskPin& pin : kodrel::test::TaskPins())
        if (pin.Edit)
            fields.push_back(QString::fromLatin1(pin.Edit).mid(4).toInt());
    // All 14 keys are tried on each field, in a row of its own, so a failure names both, as in
    // "Edit3 comma".
    for (int field : fields)
        for (const auto& k : keys)
            QTest::newRow(qPrintable(QStringLiteral("Edit%1 %2").arg(field).arg(QString::fromLatin1(k.Name))))
                << field << k.Key << k.Modifiers << QString::fromUtf8(k.Text) << QString::fromLatin1(k.Expected);
}

void TestMainWindow::digitFilter()
{
    QFETCH(int, field);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Something to paste, so that a Ctrl+V that got through would show as "1299" instead of
    // passing unnoticed on an empty clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("99"));
    QLineEdit* edit = Edit(field);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("12"));
    QCOMPARE(edit->text(), QStringLiteral("12"));
    // The key with the character it types, as the platform delivers it; and
    // for Ctrl+A the selection must not have been taken either.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), text);
    QApplication::sendEvent(edit, &release);
    QCOMPARE(edit->text(), expected);
    QVERIFY(!edit->hasSelectedText());
    // QTest's own Ctrl+V, which carries the letter, does nothing either.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), expected);
}

void TestMainWindow::keysWithoutCharacterKeepTheirEffect()
{
    QLineEdit* edit = Edit(3);
    // Traced: Home and Delete turn 123 into 23, Right puts the caret behind the 2, and the 9 typed
    // there gives 293. Keys that carry no character thus have to reach the field although the
    // filter lets only digits in.
    QTest::keyClicks(edit, QStringLiteral("123"));
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), QStringLiteral("23"));
    QTest::keyClick(edit, Qt::Key_Right);
    QTest::keyClicks(edit, QStringLiteral("9"));
    QCOMPARE(edit->text(), QStringLiteral("293"));
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Left);
    // Delete as X11 delivers it, with the character DEL.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
    QApplication::sendEvent(edit, &press);
    // The caret stood before the 3 of 293, so a working Delete leaves 29. The key has to be told
    // by its code: the character it carries here is no digit and would be refused like a letter.
    QCOMPARE(edit->text(), QStringLiteral("29"));
    // Tab moves on to the next control; it is not a character for the field.
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());  // once the window is active
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(edit->text(), QStringLiteral("29"));
    // CheckBox8 follows Edit3 in the designed tab order.
    QCOMPARE(QApplication::focusWidget(), Box(8));
}

void TestMainWindow::contextMenuPasteIsNotFiltered()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    QCheckBox* runTime = Box(14);
    // Ticked beforehand, so that the end of the test can show the paste clearing it.
    QTest::mouseClick(runTime, Qt::LeftButton);
    QVERIFY(runTime->isChecked());
    QLineEdit* edit = Edit(1);
    bool pasted = false;
    // The context menu is a popup, not a modal window: find it and paste.
    QTimer::singleShot(50, [&pasted] {
        // Armed before the context menu event is sent, so it works whether or not the menu holds
        // up the code that opens it. If no popup is up, `pasted` stays false and the wait below
        // fails.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Found by its shortcut, in whatever language the menu speaks.
        const QString paste = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        for (QAction* action : menu->actions()) {
            // The standard menu writes the shortcut behind the caption, so the text ends in
            // "Ctrl+V" however the caption itself is translated. The object name serves where the
            // text has no shortcut.
            if (action->objectName() == QLatin1String("edit-paste") || action->text().endsWith(paste)) {
                pasted = true;
                action->trigger();
            }
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &event);
    QTRY_VERIFY(pasted);
    // Letters arrive whole, where typed ones would be dropped: the digit filter covers keys and
    // input methods, not this paste.
    QCOMPARE(edit->text(), QStringLiteral("abc"));
    // The paste was the user's change to the size field.
    QVERIFY(!runTime->isChecked());
}

void TestMainWindow::lineBreaksNeverEnterAField_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    // Of a text with several lines the first is kept and the rest dropped, the break included.
    // Simply removing the break would give 1234.
    QTest::newRow("LF") << QString() << 0 << QStringLiteral("12\n34") << QStringLiteral("12");
    QTest::newRow("CR LF") << QString() << 0 << QStringLiteral("12\r\n34") << QStringLiteral("12");
    QTest::newRow("leading break") << QString() << 0 << QStringLiteral("\n34") << QString();
    // The cut is made in the pasted text, not in the field: "5" goes in between 12 and 34, so what
    // stood behind the caret is kept and the result is 12534.
    QTest::newRow("into the middle") << QStringLiteral("1234") << 2 << QStringLiteral("5\n6\n7")
                                     << QStringLiteral("12534");
    // U+2029 counts as a line break like LF and CR LF; of "8", separator, "7" only the 8 is added
    // behind the 9.
    QTest::newRow("paragraph separator") << QStringLiteral("9") << 1 << QStringLiteral("8\u20297")
                                         << QStringLiteral("98");
}

void TestMainWindow::lineBreaksNeverEnterAField()
{
    QFETCH(QString, before);
    QFETCH(int, caret);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    QLineEdit* edit = Edit(4);
    edit->setText(before);
    edit->setCursorPosition(caret);
    QGuiApplication::clipboard()->setText(pasted);
    edit->paste();
    QCOMPARE(edit->text(), expected);
    // A text the program sets is cut the same way.
    edit->setText(before + pasted);
    // Checks for the break characters alone, as the text set by the program need not come out the
    // same as the paste.
    QVERIFY(!edit->text().contains(QLatin1Char('\n')) && !edit->text().contains(QLatin1Char('\r')));
    QVERIFY(!edit->text().contains(QChar::ParagraphSeparator));
}

void TestMainWindow::sizeFieldAndRunTimeBoxExcludeEachOther()
{
    QLineEdit* size = Edit(1);
    QCheckBox* runTime = Box(14);
    QTest::keyClicks(size, QStringLiteral("25"));
    // The tick has to empty the field: with the size read at run time, a fixed 25 would contradict
    // it.
    QTest::mouseClick(runTime, Qt::LeftButton);
    QVERIFY(runTime->isChecked());
    QCOMPARE(size->text(), QString());

    QTest::keyClicks(size, QStringLiteral("3"));
    QCOMPARE(size->text(), QStringLiteral("3"));
    QVERIFY(!runTime->isChecked());

    QTest::mouseClick(runTime, Qt::LeftButton);
    QVERIFY(runTime->isChecked());
    QTest::mouseClick(runTime, Qt::LeftButton);
    QVERIFY(!runTime->isChecked());
    // Unticking gives no old size back. The window now has neither, which a generation would
    // refuse.
    QCOMPARE(size->text(), QString());

    // Space on the focused box is a click too; backspace in the field a change.
    QTest::keyClicks(size, QStringLiteral("4"));
    runTime->setFocus();
    QTest::keyClick(runTime, Qt::Key_Space);
    QVERIFY(runTime->isChecked());
    QCOMPARE(size->text(), QString());
    size->setText(QStringLiteral("45"));
    size->setFocus();
    // Puts the caret behind the 5 with nothing selected, so that Backspace takes one digit and
    // leaves "4", which still counts as a change to the size.
    size->end(false);
    QTest::keyClick(size, Qt::Key_Backspace);
    QCOMPARE(size->text(), QStringLiteral("4"));
    QVERIFY(!runTime->isChecked());
}

// The rule holds for changes by every route, not only mouse and keys: the
// accessibility interface's actions and text, and an input method.
void TestMainWindow::sizeRuleHoldsForEveryRoute()
{
    QLineEdit* size = Edit(1);
    QCheckBox* runTime = Box(14);
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(runTime);
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(size);
    // Checked together because the interfaces are used without further tests: the box is toggled
    // through its action interface, the field is changed both by its value and by inserting text.
    QVERIFY(box && box->actionInterface() && field && field->editableTextInterface());

    QTest::keyClicks(size, QStringLiteral("25"));
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(runTime->isChecked());
    QCOMPARE(size->text(), QString());

    field->setText(QAccessible::Value, QStringLiteral("12"));
    QCOMPARE(size->text(), QStringLiteral("12"));
    QVERIFY(!runTime->isChecked());

    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(runTime->isChecked());
    QCOMPARE(size->text(), QString());
    // The field is empty at this point, since the toggle before has cleared it, so position 0 is
    // its start as well as its end.
    field->editableTextInterface()->insertText(0, QStringLiteral("7"));
    QCOMPARE(size->text(), QStringLiteral("7"));
    QVERIFY(!runTime->isChecked());

    // A committed input method text is a change by the user as well.
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    size->setFocus();
    // No text under composition and no attributes: the event carries only the committed string, as
    // when an input method has finished.
    QInputMethodEvent commit(QString(), {});
    commit.setCommitString(QStringLiteral("3"));
    QApplication::sendEvent(size, &commit);
    QCOMPARE(size->text(), QStringLiteral("3"));
    QVERIFY(!runTime->isChecked());

    // After any of them, the generation uses what the window shows.
    QTest::mouseClick(Radio(5), Qt::LeftButton);
    QTest::mouseClick(Radio(4), Qt::LeftButton);
    QTest::mouseClick(Button(1), Qt::LeftButton);
    // The bound 3 is the text committed last; an older value such as 12 or 7 would show that the
    // generator works from something other than the controls.
    QVERIFY(Memo()->toPlainText().contains(QStringLiteral("array [1..3] of integer;")));
}

void TestMainWindow::inputMethodTextPassesTheDigitFilter()
{
    for (int number = 1; number <= 6; ++number) {
        QLineEdit* edit = Edit(number);
        edit->setFocus();
        QInputMethodEvent commit(QString(), {});
        // Of the characters in "1a-2 ж,3" the filter drops the letters, the minus, the blank and
        // the comma, one by one. It does not refuse the whole text, so 123 is left.
        commit.setCommitString(QStringLiteral("1a-2 ж,3"));
        QApplication::sendEvent(edit, &commit);
        QCOMPARE(edit->text(), QStringLiteral("123"));
    }
}

// Qt's fields hold 32767 characters unless told otherwise; these take any.
void TestMainWindow::fieldsTakeTextOfAnyLength()
{
    // Beyond the 32767 that Qt allows by default, so a field left at that limit would cut the
    // paste and fail on its size.
    const QString text(40000, QLatin1Char('7'));
    QGuiApplication::clipboard()->setText(text);
    for (int number = 1; number <= 6; ++number) {
        Edit(number)->clear();
        Edit(number)->paste();
        QCOMPARE(Edit(number)->text().size(), text.size());
    }
    QTest::mouseClick(Radio(5), Qt::LeftButton);
    QTest::mouseClick(Radio(4), Qt::LeftButton);
    // Box 10 brings the text of field 2 into the program, which proves that the long text also
    // passes the generator and the view uncut, within a single line.
    ClickBox(Box(10));
    QTest::mouseClick(Button(1), Qt::LeftButton);
    QVERIFY(Memo()->toPlainText().contains(QStringLiteral("  if a[i]=") + text + QStringLiteral(" then ")));
    QCOMPARE(CodeViewText(Memo()), Expected());
}

void TestMainWindow::radioGroupsAreIndependent()
{
    QTest::mouseClick(Radio(3), Qt::LeftButton);
    QTest::mouseClick(Radio(5), Qt::LeftButton);
    // Changes the type after the fill was chosen. Buttons under one parent exclude each other, so
    // the fill would be lost here if the two pairs shared a group.
    QTest::mouseClick(Radio(6), Qt::LeftButton);
    QVERIFY(!Radio(5)->isChecked());
    QVERIFY(Radio(6)->isChecked());
    QVERIFY(Radio(3)->isChecked());
    QVERIFY(!Radio(4)->isChecked());
    QTest::mouseClick(Radio(6), Qt::LeftButton);  // a selected button stays selected
    QVERIFY(Radio(6)->isChecked());
    QCOMPARE(window->ReadGenerationOptions().ElementType, kodrel::etReal);
    QCOMPARE(window->ReadGenerationOptions().FillMode, kodrel::fmManual);
}

void TestMainWindow::resetClearsEveryChoiceOnly()
{
    for (int i = 1; i <= 6; ++i)
        QTest::keyClicks(Edit(i), QStringLiteral("1"));
    for (QCheckBox* box : window->centralWidget()->findChildren<QCheckBox*>()) {
        // Box 14 is left for later: ticking it empties the size field, and the reset should find
        // that field filled for the generation below.
        if (box != Box(14)) {
            ClickBox(box);
            QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
        }
    }
    QTest::mouseClick(Radio(5), Qt::LeftButton);
    QTest::mouseClick(Radio(3), Qt::LeftButton);
    QTest::mouseClick(Button(1), Qt::LeftButton);
    QVERIFY(!Memo()->toPlainText().isEmpty());
    QTest::mouseClick(Box(14), Qt::LeftButton);  // the size field then gives way
    QVERIFY(Box(14)->isChecked());
    auto* trackBar = Find<QSlider>("TrackBar1");
    // Any value other than the smallest, 8, would do to show that the reset leaves the font size
    // alone.
    trackBar->setValue(15);
    const QPoint position = window->pos();

    Menu("N2")->trigger();
    for (int i = 1; i <= 6; ++i)
        QVERIFY(Edit(i)->text().isEmpty());
    for (QCheckBox* box : window->centralWidget()->findChildren<QCheckBox*>())
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
    for (QRadioButton* radio : window->centralWidget()->findChildren<QRadioButton*>())
        QVERIFY2(!radio->isChecked(), qPrintable(radio->objectName()));
    QVERIFY(Memo()->toPlainText().isEmpty());
    QCOMPARE(trackBar->value(), 15);
    QCOMPARE(Memo()->font().pointSize(), 15);
    QCOMPARE(window->pos(), position);

    // The groups are usable again, and nothing-selected is only the reset's.
    QTest::mouseClick(Radio(6), Qt::LeftButton);
    QVERIFY(Radio(6)->isChecked() && !Radio(5)->isChecked());
}

void TestMainWindow::readGenerationOptionsTakesTextsUnchanged()
{
    // The leading zeros have to survive: the options carry the size as text, not as a number that
    // would turn into 7.
    QTest::keyClicks(Edit(1), QStringLiteral("007"));
    QGuiApplication::clipboard()->setText(QStringLiteral(" 1,5 ё"));
    // Pasted because the blank, the comma and the letter could not be typed. The text has to come
    // through as it is, blank included, and in UTF-8 for the Cyrillic letter.
    Edit(3)->paste();
    QTest::mouseClick(Box(3), Qt::LeftButton);
    QTest::mouseClick(Box(16), Qt::LeftButton);
    QTest::mouseClick(Box(9), Qt::LeftButton);
    Edit(5)->setText(QStringLiteral("x"));
    const kodrel::TGenerationOptions o = window->ReadGenerationOptions();
    QCOMPARE(QString::fromStdString(o.SizeText), QStringLiteral("007"));
    QCOMPARE(QString::fromStdString(o.SumAboveText), QStringLiteral(" 1,5 ё"));
    QCOMPARE(QString::fromStdString(o.ProductAboveText), QStringLiteral("x"));  // read though unchecked
    QVERIFY(o.SumAbove && o.SortQuick && o.Mean);
    // The flag follows the box alone: a text in field 5 does not switch its task on.
    QVERIFY(!o.SumAll && !o.ProductAbove);
}

void TestMainWindow::generationEqualsTheGenerator()
{
    ChooseComplete();
    // Text that has to be replaced; if the generation only added to the view, the comparison would
    // find "old" in front.
    Memo()->setPlainText(QStringLiteral("old"));
    QTest::mouseClick(Button(1), Qt::LeftButton);
    const QString expected = Expected();
    QVERIFY(expected.startsWith(QStringLiteral("uses crt;\r\n")));
    QCOMPARE(CodeViewText(Memo()), expected);
    // The caret after "uses crt;", the view at its top.
    QCOMPARE(Memo()->textCursor().blockNumber(), 0);
    // "uses crt;" is nine characters long, so position 9 is the end of the first line, before its
    // break.
    QCOMPARE(Memo()->textCursor().position(), 9);
    QCOMPARE(Memo()->verticalScrollBar()->value(), 0);
    // Generating again gives the program once.
    QTest::mouseClick(Button(1), Qt::LeftButton);
    QCOMPARE(CodeViewText(Memo()), expected);
}

void TestMainWindow::refusalShowsTheBoxThenEmptiesTheView()
{
    ChooseComplete();
    QTest::mouseClick(Button(1), Qt::LeftButton);
    const QString program = Memo()->toPlainText();
    QTest::mouseClick(Radio(4), Qt::LeftButton);
    Menu("N2")->trigger();  // nothing chosen any more
    // The reset has emptied the view, so the program is put back. Without a text in it the test
    // could not tell whether the view is emptied before the box or after it.
    Memo()->setPlainText(program);

    TBoxSeen seen;
    AnswerMessageBox(seen, Memo());
    QTest::mouseClick(Button(1), Qt::LeftButton);
    QVERIFY(AllModalsAnswered());
    QCOMPARE(seen.Caption, QStringLiteral("Внимание!"));
    QCOMPARE(seen.Text, QStringLiteral("Заполнены не все данные!"));
    QCOMPARE(seen.Icon, QMessageBox::Information);
    QCOMPARE(seen.Buttons, 1);
    // The program is still in the view while the box is up; the clearing follows once the user has
    // answered.
    QCOMPARE(seen.ViewWhileShown, program);
    QCOMPARE(Memo()->toPlainText(), QString());

    // Each missing piece alone is refused.
    for (int missing = 0; missing < 3; ++missing) {
        // In round 0 the size is left out, in round 1 the element type, in round 2 the fill. The
        // reset makes sure that the missing piece is not still there from the round before.
        Menu("N2")->trigger();
        if (missing != 0)
            QTest::keyClicks(Edit(1), QStringLiteral("3"));
        if (missing != 1)
            QTest::mouseClick(Radio(6), Qt::LeftButton);
        if (missing != 2)
            QTest::mouseClick(Radio(3), Qt::LeftButton);
        TBoxSeen again;
        ExpectMessageBox(again);
        QTest::mouseClick(Button(1), Qt::LeftButton);
        QCOMPARE(again.Text, QStringLiteral("Заполнены не все данные!"));
        // The box has to belong to the main window, so that it is modal to it and stands over it.
        QCOMPARE(again.Owner, window);
    }
    // The run-time size box stands in for the size.
    Menu("N2")->trigger();
    QTest::mouseClick(Box(14), Qt::LeftButton);
    QTest::mouseClick(Radio(6), Qt::LeftButton);
    QTest::mouseClick(Radio(3), Qt::LeftButton);
    QTest::mouseClick(Button(1), Qt::LeftButton);
    QVERIFY(Memo()->toPlainText().contains(QStringLiteral("readln(n);")));
}

void TestMainWindow::menuCommandsClickTheirButtons()
{
    ChooseComplete();
    struct TCase {
        const char* Action;
        int Button;
    };
    for (const TCase& c : {TCase{"N6", 1}, TCase{"N10", 2}, TCase{"N7", 3}, TCase{"N4", 4}}) {
        // Spies on the button, not on the menu item: the command is to go through the button's own
        // click, so that both share one handler.
        QSignalSpy clicked(Button(c.Button), &QPushButton::clicked);
        // Saving asks for a file. The empty name answers that dialog in advance as cancelled, so
        // nothing opens and nothing is written.
        if (c.Button == 4)
            TFileDialog::SetNextFileName(QString());  // cancelled
        Menu(c.Action)->trigger();
        QCOMPARE(clicked.count(), 1);
    }
    Menu("N6")->trigger();
    QCOMPARE(CodeViewText(Memo()), Expected());
    Menu("N10")->trigger();
    QCOMPARE(Memo()->toPlainText(), QString());
}

void TestMainWindow::clearKeepsTheChoices()
{
    ChooseComplete();
    QTest::mouseClick(Button(1), Qt::LeftButton);
    const QString before = CodeViewText(Memo());
    QTest::mouseClick(Button(2), Qt::LeftButton);
    QCOMPARE(Memo()->toPlainText(), QString());
    QCOMPARE(Edit(1)->text(), QStringLiteral("5"));
    QVERIFY(Radio(5)->isChecked() && Box(11)->isChecked());
    QTest::mouseClick(Button(1), Qt::LeftButton);
    // The same choices give the same program, so an equal text proves that clearing the view
    // changed none of them.
    QCOMPARE(CodeViewText(Memo()), before);
}

void TestMainWindow::codeViewEditing()
{
    QPlainTextEdit* memo = Memo();
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(!memo->isReadOnly());
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("ab"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("c"));
    QCOMPARE(CodeViewText(memo), QStringLiteral("ab\r\nc"));
    // Tab alone is text for an editor, so Ctrl+Tab is the way out of the view by keyboard: the
    // text stays the same and the focus moves on.
    QTest::keyClick(memo, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(CodeViewText(memo), QStringLiteral("ab\r\nc"));
    QVERIFY(!memo->hasFocus());
    // A long text is kept whole; wrapping changes nothing in it.
    const QString longLine(20000, QLatin1Char('x'));
    // A single line without a blank, so the view has to break it anywhere on the screen. The text
    // read back must not contain those breaks.
    memo->setPlainText(longLine);
    QCOMPARE(CodeViewText(memo), longLine);
}

void TestMainWindow::copyRegeneratesAndCopiesTheWholeText()
{
    ChooseComplete();
    QTest::mouseClick(Button(1), Qt::LeftButton);
    Memo()->setFocus();
    QTest::keyClicks(Memo(), QStringLiteral("hand edit"));
    QTest::mouseClick(Button(3), Qt::LeftButton);
    const QString expected = Expected();
    // The copy generates anew before it copies, so the words typed into the view are gone from it
    // as well as from the clipboard.
    QCOMPARE(CodeViewText(Memo()), expected);
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    QVERIFY(QGuiApplication::clipboard()->text().endsWith(QStringLiteral("end.\r\n")));
}

void TestMainWindow::copyAfterRefusalCopiesEmptyText()
{
    // Shows that the clipboard is really overwritten with an empty text, and not just left alone
    // after the refusal.
    QGuiApplication::clipboard()->setText(QStringLiteral("held before"));
    QTest::keyClicks(Edit(1), QStringLiteral("5"));
    QTest::mouseClick(Radio(4), Qt::LeftButton);  // no element type
    Memo()->setPlainText(QStringLiteral("old"));
    TBoxSeen seen;
    ExpectMessageBox(seen);
    Menu("N7")->trigger();
    QCOMPARE(seen.Text, QStringLiteral("Заполнены не все данные!"));
    QCOMPARE(Memo()->toPlainText(), QString());
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    QCOMPARE(window->statusBar()->currentMessage(), QString());  // nothing said to be copied
}

void TestMainWindow::saveAddsTheChosenTypesExtension_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    const QString pas = QStringLiteral("Исходный код (*.pas)");
    const QString txt = QStringLiteral("Текстовый файл (*.txt)");
    // The type adds its extension only to a name that has none: "prog" becomes "prog.pas", while
    // "notes.dat" keeps its own even with the text type chosen.
    QTest::newRow("pas, no extension") << pas << "prog" << "prog.pas";
    QTest::newRow("txt, no extension") << txt << "prog" << "prog.txt";
    QTest::newRow("pas, own extension") << pas << "prog.txt" << "prog.txt";
    QTest::newRow("txt, own extension") << txt << "notes.dat" << "notes.dat";
}

void TestMainWindow::saveAddsTheChosenTypesExtension()
{
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    ChooseComplete();
    QTest::mouseClick(Button(1), Qt::LeftButton);
    TSaveAnswer answer;
    answer.Filter = filter;
    // A full path, so the dialog leaves its own folder and the file lands in the test's.
    answer.Name = folder->filePath(typed);
    Save(answer);
    QVERIFY(AllModalsAnswered());
    // The offer is recorded before the row's type is chosen, so a new window is expected to start
    // with the source type in every row.
    QCOMPARE(answer.OfferedFilter, QStringLiteral("Исходный код (*.pas)"));
    // The generated program is plain ASCII here, for which Latin-1 and Windows-1251 give the same
    // bytes.
    QCOMPARE(ReadBytes(folder->filePath(saved)), CodeViewText(Memo()).toLatin1());
    QFile::remove(folder->filePath(saved));
}

void TestMainWindow::saveWritesTheViewAsItStands()
{
    ChooseComplete();
    QTest::mouseClick(Button(1), Qt::LeftButton);
    Memo()->moveCursor(QTextCursor::End);
    // Letters that Latin-1 lacks, plus a no-break space, which has to be saved as itself and not
    // as an ordinary blank. They are typed through TypeText() because QTest's own key clicks
    // cannot carry them.
    TypeText(Memo(), QStringLiteral("{правка}\u00a0"));
    const QString path = folder->filePath(QStringLiteral("edited.pas"));
    SaveAs(path);
    const QByteArray bytes = ReadBytes(path);
    const std::string program = Expected().toStdString();
    // In Windows-1251 the six letters take one byte each, EF F0 E0 E2 EA E0, and the no-break
    // space is A0. UTF-8 would take two bytes for each of these.
    QCOMPARE(bytes, QByteArray::fromStdString(program) + "{\xEF\xF0\xE0\xE2\xEA\xE0}\xA0");
    // Every line of the generated part is followed by CR LF: the length is the
    // lines' lengths plus two bytes a line.
    const auto lines = QString::fromStdString(program).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    qsizetype total = 0;
    for (const QString& line : lines)
        total += line.size() + 2;
    // "uses crt;" adds 9 + 2 = 11. The split drops the empty part behind the last break, so a
    // program that did not end in CR LF would be two bytes shorter than the total.
    QCOMPARE(qsizetype(program.size()), total);
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
}

void TestMainWindow::saveReplacesAnExistingFile()
{
    const QString path = folder->filePath(QStringLiteral("existing.pas"));
    // A file that was overwritten from its start without being cut would keep some of these bytes
    // behind the program, and the comparison would show them.
    WriteBytes(path, QByteArray(10000, 'z'));
    ChooseComplete();
    QTest::mouseClick(Button(1), Qt::LeftButton);
    SaveAs(path);  // no question before replacing: no box expected
    QCOMPARE(ReadBytes(path), CodeViewText(Memo()).toLatin1());
}

void TestMainWindow::saveDialogRemembersNameFolderAndType()
{
    // A second folder, so that the folder offered next can be told from the test's own and from
    // the dialog's starting folder.
    QTemporaryDir other;
    TSaveAnswer first;
    first.Filter = QStringLiteral("Текстовый файл (*.txt)");
    first.Name = other.filePath(QStringLiteral("first"));
    Save(first);
    QVERIFY(AllModalsAnswered());
    QVERIFY(QFile::exists(other.filePath(QStringLiteral("first.txt"))));

    TSaveAnswer second;  // cancelled: only what it offers counts
    Save(second);
    QVERIFY(AllModalsAnswered());
    QCOMPARE(second.OfferedFilter, QStringLiteral("Текстовый файл (*.txt)"));
    // The remembered name is the one that was written, with the extension the save added, not the
    // "first" that was typed.
    QCOMPARE(second.OfferedName, QStringLiteral("first.txt"));
    // Compared in canonical form, because the temporary folder may be reached through a symbolic
    // link and then has two spellings.
    QCOMPARE(QDir(second.OfferedFolder).canonicalPath(), QDir(other.path()).canonicalPath());

    // The reset leaves the dialog's memory as it is.
    Menu("N2")->trigger();
    TSaveAnswer third;
    Save(third);
    QVERIFY(AllModalsAnswered());
    QCOMPARE(third.OfferedName, QStringLiteral("first.txt"));
}

void TestMainWindow::saveCancelledWritesNothing()
{
    ChooseComplete();
    QTest::mouseClick(Button(1), Qt::LeftButton);
    SaveAs(QString());  // cancelled
    // The folder is new for this test, so any entry at all would have been left by the cancelled
    // save.
    QCOMPARE(QDir(folder->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestMainWindow::saveEmptyViewGivesAnEmptyFile()
{
    const QString path = folder->filePath(QStringLiteral("empty.pas"));
    // An empty view is no reason to refuse: a file of length 0 has to appear.
    SaveAs(path);
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFileInfo(path).size(), 0);
}

void TestMainWindow::saveCreateFailureShowsTheErrorBox()
{
    ChooseComplete();
    QTest::mouseClick(Button(1), Qt::LeftButton);
    const QString before = Memo()->toPlainText();
    // The folder "missing" does not exist, so creating the file fails. The save must not make the
    // folder either, which is checked further down.
    const QString path = folder->filePath(QStringLiteral("missing/prog.pas"));
    const TBoxSeen error = SaveExpectingError(path);
    QCOMPARE(error.Caption, QStringLiteral("Kodrel"));
    QCOMPARE(error.Icon, QMessageBox::Critical);
    QCOMPARE(error.Buttons, 1);
    QVERIFY2(error.Text.startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(QDir::toNativeSeparators(path))),
             qPrintable(error.Text));
    // The system's reason is followed by exactly one full stop, whether or not it brought its own.
    QVERIFY(error.Text.endsWith(QLatin1Char('.')) && !error.Text.endsWith(QStringLiteral("..")));
    // The text on the right is the message with an empty reason, so a longer one means that a
    // reason really stands between the path and the full stop.
    QVERIFY(error.Text.size() > QStringLiteral("Cannot create file \"%1\". .").arg(path).size());
    QCOMPARE(Memo()->toPlainText(), before);
    QVERIFY(!QFileInfo::exists(folder->filePath(QStringLiteral("missing"))));
    // The window carries on.
    QTest::mouseClick(Button(1), Qt::LeftButton);
    QCOMPARE(Memo()->toPlainText(), before);
}

// A step of the save that the disk fails (injected by the test's write shim,
// preloaded by the ctest entry gui_save_faults): the error box, and the old
// file stays whole with nothing beside it.
void TestMainWindow::saveFailureOnTheDiskKeepsTheOldFile_data()
{
    QTest::addColumn<QByteArray>("function");
    // False switches the unnamed temporary file off for the row, so that the same failure is also
    // tried on the way that goes through a named one.
    QTest::addColumn<bool>("unnamedTemporary");
    QTest::addColumn<QString>("shown");  // the start of the box's text
    QTest::newRow("fsync") << QByteArray("fsync") << true << QStringLiteral("Stream write error.");
    QTest::newRow("fsync, named temporary") << QByteArray("fsync") << false << QStringLiteral("Stream write error.");
    QTest::newRow("close") << QByteArray("close") << true << QStringLiteral("Stream write error.");
    QTest::newRow("close, named temporary") << QByteArray("close") << false << QStringLiteral("Stream write error.");
    // From here on the data is written and only putting the file in its place fails, which the
    // user is told as a create error. linkat gives an unnamed file its name, so it has no row for
    // the named way.
    QTest::newRow("linkat") << QByteArray("linkat") << true << QStringLiteral("Cannot create file");
    QTest::newRow("renameat") << QByteArray("renameat") << true << QStringLiteral("Cannot create file");
    QTest::newRow("renameat, named temporary") << QByteArray("renameat") << false << QStringLiteral("Cannot create file");
}

void TestMainWindow::saveFailureOnTheDiskKeepsTheOldFile()
{
    // Without the shim nothing would fail and the save would succeed, so an ordinary run skips the
    // test.
    if (!qgetenv("LD_PRELOAD").contains("kodrel_write_shim"))
        QSKIP("runs with the write shim preloaded (ctest entry gui_save_faults)");
    QFETCH(QByteArray, function);
    QFETCH(bool, unnamedTemporary);
    QFETCH(QString, shown);
    const QString out = folder->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkdir(out));
    const QString path = out + QStringLiteral("/old.pas");
    WriteBytes(path, "old program\r\n");
    ChooseComplete();
    QTest::mouseClick(Button(1), Qt::LeftButton);
    // The variables are set around the save alone: the old file has been written before, and they
    // are cleared again before it is read back.
    qputenv("KODREL_SHIM_FAIL", function);
    qputenv("KODREL_SHIM_FAIL_UNDER", QFile::encodeName(out));
    if (!unnamedTemporary)
        qputenv("KODREL_SHIM_NO_TMPFILE", "1");
    const TBoxSeen error = SaveExpectingError(path);
    qunsetenv("KODREL_SHIM_FAIL");
    qunsetenv("KODREL_SHIM_FAIL_UNDER");
    qunsetenv("KODREL_SHIM_NO_TMPFILE");
    QVERIFY2(error.Text.startsWith(shown), qPrintable(error.Text));
    // The injected failure is reported in the system's words for EIO. For the write errors the box
    // says no more than its fixed text.
    if (shown.startsWith(QLatin1String("Cannot")))
        QCOMPARE(error.Text, QStringLiteral("Cannot create file \"%1\". Input/output error.").arg(path));
    QCOMPARE(ReadBytes(path), QByteArray("old program\r\n"));
    // Hidden entries are listed too, since a temporary file left behind may have a name that
    // starts with a dot.
    QCOMPARE(QDir(out).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList{"old.pas"});
    QVERIFY(!window->statusBar()->currentMessage().startsWith(QStringLiteral("Сохранено")));
}

// The save writes what kodrel-gen -o writes: through a link, keeping the
// file's mode.
void TestMainWindow::saveWritesThroughLinksAndKeepsTheMode()
{
#ifdef _WIN32
    QSKIP("POSIX links and modes");
#else
    const QString real = folder->filePath(QStringLiteral("real.pas"));
    const QString link = folder->filePath(QStringLiteral("link.pas"));
    WriteBytes(real, "old\r\n");
    QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QVERIFY(QFile::link(real, link));
    ChooseComplete();
    QTest::mouseClick(Button(1), Qt::LeftButton);
    SaveAs(link);
    // A save that puts a new file in the place of the path it was given would have replaced the
    // link itself, and real.pas would still hold the old text.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(ReadBytes(real), CodeViewText(Memo()).toLatin1());
    // The mask leaves out the digit that Qt fills with the rights of the current user, 0x0700, and
    // keeps owner, group and others. Read and write for the owner with read for the group is
    // 0x6040.
    QCOMPARE(QFile::permissions(real) & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
#endif
}

void TestMainWindow::saveWriteFailureKeepsTheOldFile()
{
#ifdef _WIN32
    QSKIP("needs a file size limit (POSIX)");
#else
    const QString path = folder->filePath(QStringLiteral("old.pas"));
    WriteBytes(path, "old program\r\n");
    ChooseComplete();
    QTest::mouseClick(Button(1), Qt::LeftButton);

    // A real write limit: files of this process may not grow past 100 bytes.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when the limit is hit. Ignored, it leaves the write
    // to fail with an error code, which the save can report.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard one stays, so that the process may raise the soft
    // limit again afterwards.
    limited.rlim_cur = 100;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const TBoxSeen error = SaveExpectingError(path);
    // Restored before the first check, because a failed comparison leaves the function, and the
    // remaining tests would then run under the limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    QCOMPARE(error.Text, QStringLiteral("Stream write error."));
    QCOMPARE(error.Caption, QStringLiteral("Kodrel"));
    QCOMPARE(ReadBytes(path), QByteArray("old program\r\n"));
    QCOMPARE(QDir(folder->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{"old.pas"});
#endif
}

#ifndef _WIN32
namespace {

// A FIFO in the folder, and its path.
QString MakeFifo(const QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("fifo"));
    // The function returns a path, so it cannot use QVERIFY. It ends the run instead, since the
    // tests that ask for a FIFO make no sense without one.
    if (mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        qFatal("mkfifo failed");
    return path;
}

// Opens the FIFO for reading after a while, so that a writer that waits for
// a reader is let go rather than holding the test for ever; what it read is
// kept. Gone with the object.
class TLateReader {
public:
    explicit TLateReader(const QString& path) : path_(QFile::encodeName(path))
    {
        // Started in the body rather than in the initialiser list: stop_ and read_ are declared
        // after thread_, so a thread started there could use them before they are initialised.
        thread_ = std::thread([this] {
            // Waits up to 300 × 10 ms, about three seconds, in short steps, so that the destructor
            // does not have to sit through the rest once the test is done.
            for (int i = 0; i < 300 && !stop_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (stop_)
                return;
            // Opening the FIFO for reading is what releases a writer blocked in its own open. The
            // loop then empties it until the writer closes, so that the writer does not get stuck
            // on a full pipe either.
            const int fd = open(path_.constData(), O_RDONLY);
            char buffer[65536];
            for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;)
                read_ += n;
            if (fd >= 0)
                close(fd);
        });
    }
    ~TLateReader()
    {
        // Set before the join, which would otherwise wait for the full delay. A std::thread must
        // be joined before it is destroyed, or the program is terminated.
        stop_ = true;
        thread_.join();
    }
    qint64 Read() const { return read_; }

private:
    QByteArray path_;
    std::thread thread_;
    // Both values are shared between the test's thread and the reader's, hence atomic: the test
    // sets stop_ while the reader polls it, and reads the count that the reader adds up.
    std::atomic<bool> stop_{false};
    std::atomic<qint64> read_{0};
};

// A text larger than a pipe holds, typed over, so that it is unsaved.
QString LargeUnsavedText(QPlainTextEdit* memo)
{
    QString text;
    // At one byte a character in Windows-1251 this is some 300 KB, far above the 64 KiB a Linux
    // pipe holds by default. The writer fills the pipe and then has to wait.
    for (int line = 0; text.size() < 300000; ++line)
        text += QStringLiteral("  writeln('строка %1');\n").arg(line);
    memo->setPlainText(text);
    memo->moveCursor(QTextCursor::End);
    // Typed, because setPlainText() resets the document's modified flag; the key presses set it
    // again, and the tests check whether the save clears it.
    QTest::keyClicks(memo, QStringLiteral("end."));
    return memo->toPlainText();
}

}  // namespace
#endif

// A FIFO that nobody reads: refused at once with the box, instead of the
// window waiting for a reader; the text stays, unsaved.
void TestMainWindow::saveIntoAFifoNobodyReadsIsRefusedAtOnce()
{
#ifdef _WIN32
    QSKIP("POSIX FIFOs");
#else
    const QString fifo = MakeFifo(*folder);
    Memo()->setFocus();
    QTest::keyClicks(Memo(), QStringLiteral("begin end."));
    const TLateReader rescue(fifo);  // should the save wait after all
    const TBoxSeen error = SaveExpectingError(fifo);
    QCOMPARE(error.Text, QStringLiteral("Никто не читает \"%1\": программа туда не записана.").arg(fifo));
    QCOMPARE(error.Icon, QMessageBox::Critical);
    // The helper stopped without having read anything, so the refusal came before its three
    // seconds were over.
    QCOMPARE(rescue.Read(), 0);
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("begin end."));
    QVERIFY(Memo()->document()->isModified());
    QVERIFY(!window->statusBar()->currentMessage().startsWith(QStringLiteral("Сохранено")));
    // The FIFO is still one: the save has not put an ordinary file in its place.
    QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
#endif
}

// A FIFO whose reader does not read: the write waits on its own thread, the
// window goes on (its timers run), the box "Запись в файл …" comes, and
// "Отмена", Escape or closing the box gives the write up; the text stays,
// unsaved, and no error box follows.
void TestMainWindow::slowSaveShowsItsBoxAndCanBeGivenUp_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Отмена") << "click";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("the title bar") << "close";
}

void TestMainWindow::slowSaveShowsItsBoxAndCanBeGivenUp()
{
#ifdef _WIN32
    QSKIP("POSIX FIFOs");
#else
    QFETCH(QString, how);
    const QString fifo = MakeFifo(*folder);
    // Opened without blocking, since a plain open for reading would wait for a writer in the
    // test's own thread. The save now finds a reader and starts, but nothing is read, so it gets
    // stuck once the pipe is full.
    const int reader = open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    const QString text = LargeUnsavedText(Memo());
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    // Ticks only while the window's event loop runs. If the save blocked the main thread, the
    // count would still be 0 when the box is looked at.
    ticker.start(20);
    QString boxText;
    // Stays -1 if the box never came, so the check for more than 0 fails in that case too.
    int ticksWhileShown = -1;
    AnswerNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // Identified by object name, so that some other message box is not taken for it; boxText
        // then stays empty and the comparison below fails.
        if (!box || box->objectName() != QLatin1String("WriteBox")) {
            modal->close();
            return;
        }
        boxText = box->text();
        ticksWhileShown = ticks;
        if (how == QLatin1String("click"))
            box->button(QMessageBox::Cancel)->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->close();
    });
    SaveAs(fifo);
    // Closed after the save has returned. Earlier, the write would fail for want of a reader
    // instead of being given up by the user.
    close(reader);
    QVERIFY(AllModalsAnswered());
    QCOMPARE(boxText, QStringLiteral("Запись в файл \"%1\"…").arg(fifo));
    QVERIFY2(ticksWhileShown > 0, "the window's timers stood still while the save waited");
    QCOMPARE(Memo()->toPlainText(), text);
    QVERIFY(Memo()->document()->isModified());
    QVERIFY(!window->statusBar()->currentMessage().startsWith(QStringLiteral("Сохранено")));
#endif
}

// A reader that reads late: the box comes and goes by itself once the whole
// program has been written, and the save counts.
void TestMainWindow::slowSaveEndsOnItsOwnWhenTheReaderReads()
{
#ifdef _WIN32
    QSKIP("POSIX FIFOs");
#else
    const QString fifo = MakeFifo(*folder);
    const int reader = open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    LargeUnsavedText(Memo());
    // Taken before the save, in the coding and with the line ends of the file, so that it can be
    // compared with the raw bytes from the FIFO.
    const QByteArray expected = QByteArray::fromStdString(CodeViewBytes(Memo()).Bytes);
    // Reads once the box is up, to the end; the box then goes by itself.
    QByteArray received;
    QString boxName;
    // The answer leaves the box open on purpose. It gets ten seconds to go by itself; the default
    // half second could close it by force on a slow machine and count it as a failure.
    AnswerNextModal(
        [&](QWidget* modal) {
            boxName = modal->objectName();
            // Made blocking for the loop below: a non-blocking read would stop at the first moment
            // the pipe is empty, while now it ends at 0, when the writer has closed. Waiting here
            // holds up the main thread, which works because the write has a thread of its own.
            fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK);
            char buffer[65536];
            for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
                received.append(buffer, int(n));
        },
        nullptr, 10000);
    SaveAs(fifo);
    close(reader);
    QVERIFY(AllModalsAnswered());
    QCOMPARE(boxName, QStringLiteral("WriteBox"));
    QCOMPARE(received.size(), expected.size());
    QVERIFY(received == expected);
    // A finished save counts as saved: the modified flag goes, unlike in the tests where the write
    // is given up or fails.
    QVERIFY(!Memo()->document()->isModified());
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Сохранено: %1 (Windows-1251, CR LF)").arg(fifo));
    QVERIFY(!QApplication::activeModalWidget());
#endif
}

// The reader goes away in the middle of the write: a failed write in the
// error box, not the end of Kodrel (SIGPIPE).
void TestMainWindow::readerGoneInTheMiddleIsAFailedWrite()
{
#ifdef _WIN32
    QSKIP("POSIX FIFOs");
#else
    const QString fifo = MakeFifo(*folder);
    int reader = open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    const QString text = LargeUnsavedText(Memo());
    // The reader goes once the box is up; the box then goes by itself.
    QString boxName;
    AnswerNextModal(
        [&](QWidget* modal) {
            boxName = modal->objectName();
            // With the last reader gone the waiting write fails with EPIPE and raises SIGPIPE,
            // whose default action would end the process.
            close(reader);
            reader = -1;
        },
        nullptr, 10000);
    // Two boxes come in turn: the WriteBox as a real window, answered by the lambda above, and
    // then the error box, which is answered unseen.
    const TBoxSeen error = SaveExpectingError(fifo);
    QVERIFY(AllModalsAnswered());
    QCOMPARE(boxName, QStringLiteral("WriteBox"));
    // Shows that the reader was closed by the lambda, in the middle of the write, and that no
    // descriptor is left open.
    QCOMPARE(reader, -1);
    QCOMPARE(error.Text, QStringLiteral("Stream write error."));
    QCOMPARE(Memo()->toPlainText(), text);
    QVERIFY(Memo()->document()->isModified());
#endif
}

// A disk slow to flush (the write shim holds fsync, ctest entry
// gui_save_faults): the box comes, and "Отмена" keeps the old file whole,
// with nothing beside it, once the flush is through.
void TestMainWindow::slowDiskSaveGivenUpKeepsTheOldFile()
{
    if (!qgetenv("LD_PRELOAD").contains("kodrel_write_shim"))
        QSKIP("runs with the write shim preloaded (ctest entry gui_save_faults)");
    const QString out = folder->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkdir(out));
    const QString path = out + QStringLiteral("/old.pas");
    WriteBytes(path, "old program\r\n");
    ChooseComplete();
    QTest::mouseClick(Button(1), Qt::LeftButton);
    // The file named here is looked for at the end: it proves that the save reached the held
    // flush. It lies outside `out`, so that the listing of that folder stays clean.
    qputenv("KODREL_SHIM_FSYNC_MARK", QFile::encodeName(folder->filePath(QStringLiteral("fsync"))));
    qputenv("KODREL_SHIM_FSYNC_DELAY_MS", "2000");
    // The box stays until the flush is through, up to the shim's delay.
    QString boxText, boxName;
    // The click on Cancel does not close the box at once; it stays until the flush returns, up to
    // two seconds later. The grace of ten seconds leaves room for that.
    AnswerNextModal(
        [&](QWidget* modal) {
            boxName = modal->objectName();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                boxText = box->text();
                box->button(QMessageBox::Cancel)->click();
            }
        },
        nullptr, 10000);
    SaveAs(path);
    QVERIFY(AllModalsAnswered());
    QCOMPARE(boxName, QStringLiteral("WriteBox"));
    qunsetenv("KODREL_SHIM_FSYNC_MARK");
    qunsetenv("KODREL_SHIM_FSYNC_DELAY_MS");
    QVERIFY(QFile::exists(folder->filePath(QStringLiteral("fsync"))));
    QCOMPARE(boxText, QStringLiteral("Запись в файл \"%1\"…").arg(path));
    QCOMPARE(ReadBytes(path), QByteArray("old program\r\n"));
    // With hidden entries in the list, this proves that the temporary file of the abandoned save
    // has been removed as well.
    QCOMPARE(QDir(out).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList{"old.pas"});
    QVERIFY(!window->statusBar()->currentMessage().startsWith(QStringLiteral("Сохранено")));
}

void TestMainWindow::saveRefusesACharacterOutsideTheCodePage()
{
    const QString path = folder->filePath(QStringLiteral("kept.pas"));
    WriteBytes(path, "kept");
    Memo()->setPlainText(QStringLiteral("first\nsecond \u263a line\nthird"));
    const TBoxSeen error = SaveExpectingError(path);
    // The message has to name the character itself, its code and its line. The blanks around the 2
    // make sure that the number stands alone and is not part of another one.
    QVERIFY2(error.Text.contains(QStringLiteral("\u263a")) && error.Text.contains(QStringLiteral("U+263A")) &&
                 error.Text.contains(QStringLiteral(" 2 ")),
             qPrintable(error.Text));
    QCOMPARE(error.Icon, QMessageBox::Critical);
    // The text is refused before the old file is touched, so it is neither emptied nor cut off at
    // the character.
    QCOMPARE(ReadBytes(path), QByteArray("kept"));
}

// With the file system's unnamed temporary files, a name too long for the
// folder fails only when the finished file is put in its place; elsewhere it
// fails at once. Either way it is a create error and nothing is left.
// A surrogate without its other half is no character of the code page: it
// is refused by its code, not written as "?".
void TestMainWindow::saveRefusesALoneSurrogate()
{
    const QString path = folder->filePath(QStringLiteral("kept.pas"));
    WriteBytes(path, "kept");
    // 0xD83D is the first half of a surrogate pair, here followed by a quote instead of the second
    // half, on the second line of the text.
    Memo()->setPlainText(QStringLiteral("uses crt;\nwriteln('") + QChar(0xD83D) + QStringLiteral("');"));
    const TBoxSeen error = SaveExpectingError(path);
    QVERIFY2(error.Text.contains(QStringLiteral("U+D83D")) && error.Text.contains(QStringLiteral(" 2 ")),
             qPrintable(error.Text));
    QCOMPARE(ReadBytes(path), QByteArray("kept"));
}

void TestMainWindow::saveRenameFailureIsACreateError()
{
    ChooseComplete();
    QTest::mouseClick(Button(1), Qt::LeftButton);
    // 304 characters, above the 255 that common file systems allow for one name.
    const QString path = folder->filePath(QString(300, QLatin1Char('n')) + QStringLiteral(".pas"));
    const TBoxSeen error = SaveExpectingError(path);
    QVERIFY2(error.Text.startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(QDir::toNativeSeparators(path))),
             qPrintable(error.Text));
    QCOMPARE(error.Icon, QMessageBox::Critical);
    QCOMPARE(QDir(folder->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
}

void TestMainWindow::saveWritesTheGoldenBytes()
{
    for (const TGolden& golden : Goldens()) {
        // Starts with the reset, so the options of one reference file do not run over into the
        // next.
        Choose(golden.Options);
        QTest::mouseClick(Button(1), Qt::LeftButton);
        const QString path = folder->filePath(QString::fromLatin1(golden.File));
        SaveAs(path);
        // The folder is a string literal from the build, joined with the "/" at compile time. The
        // files are compared byte for byte, so line ends and coding count as well.
        QFile expected(QStringLiteral(KODREL_GOLDEN_DIR "/") + QString::fromLatin1(golden.File));
        QVERIFY(expected.open(QIODevice::ReadOnly));
        QCOMPARE(ReadBytes(path), expected.readAll());
    }
}

void TestMainWindow::copyReportsAClipboardThatTakesNothing()
{
    ChooseComplete();
    QStringList offered;
    // Returns false for every text, as if the clipboard could not be opened, and notes what it was
    // given.
    const TClipboardWriter previous = SetClipboardWriter([&offered](const QString& text) {
        offered << text;
        return false;
    });
    TBoxSeen error;
    ExpectMessageBox(error);
    QTest::mouseClick(Button(3), Qt::LeftButton);
    // Put back before the first comparison, because a failed one leaves the function and the later
    // tests would have no working clipboard.
    SetClipboardWriter(previous);
    // One entry exactly: the whole program was offered, and once.
    QCOMPARE(offered, QStringList{Expected()});
    QCOMPARE(error.Text, QStringLiteral("Cannot open clipboard."));
    QCOMPARE(error.Caption, QStringLiteral("Kodrel"));
    QCOMPARE(error.Icon, QMessageBox::Critical);
    QCOMPARE(error.Owner, window);
    // The generation of the copy has happened all the same.
    QCOMPARE(CodeViewText(Memo()), Expected());
}

void TestMainWindow::trackBarSetsTheFontSize()
{
    auto* trackBar = Find<QSlider>("TrackBar1");
    QCOMPARE(trackBar->minimum(), 8);
    QCOMPARE(trackBar->maximum(), 20);
    QCOMPARE(trackBar->value(), 8);
    QCOMPARE(trackBar->singleStep(), 1);
    QCOMPARE(trackBar->pageStep(), 2);
    QCOMPARE(Memo()->font().pointSize(), 8);
    const QString family = Memo()->font().family();
    trackBar->setFocus();
    // Traced: Right takes 8 to 9, Page Up adds the page step of 2 and gives 11, End goes to 20.
    // Right at the top and Left at the bottom stay where they are.
    QTest::keyClick(trackBar, Qt::Key_Right);
    QCOMPARE(Memo()->font().pointSize(), 9);
    QTest::keyClick(trackBar, Qt::Key_PageUp);
    QCOMPARE(trackBar->value(), 11);
    QCOMPARE(Memo()->font().pointSize(), 11);
    QTest::keyClick(trackBar, Qt::Key_End);
    QCOMPARE(Memo()->font().pointSize(), 20);
    QTest::keyClick(trackBar, Qt::Key_Right);
    QCOMPARE(trackBar->value(), 20);
    QTest::keyClick(trackBar, Qt::Key_Home);
    QTest::keyClick(trackBar, Qt::Key_Left);
    QCOMPARE(trackBar->value(), 8);
    QCOMPARE(Memo()->font().pointSize(), 8);
    // Changing the size must not replace the face, for instance by building a new font from the
    // size alone.
    QCOMPARE(Memo()->font().family(), family);
    QCOMPARE(Edit(1)->font().pointSize(), window->font().pointSize());  // only the view changes
}

void TestMainWindow::errorBoxAddsAFullStop()
{
    for (const auto& [message, shown] : {std::pair{"Stream write error", "Stream write error."},
                                         std::pair{"Already ends.", "Already ends."}}) {
        TBoxSeen seen;
        AnswerMessageBox(seen);
        ShowApplicationError(window, QString::fromLatin1(message));
        QVERIFY(AllModalsAnswered());
        QCOMPARE(seen.Text, QString::fromLatin1(shown));
        QCOMPARE(seen.Caption, QStringLiteral("Kodrel"));
    }
}

void TestMainWindow::exitEndsTheEventLoopWithStatus0()
{
    ChooseComplete();
    QTest::mouseClick(Button(1), Qt::LeftButton);  // an unsaved program asks nothing
    // Queued before exec() starts, so it runs as the first thing in the event loop. Triggered
    // directly, the command would come before there is a loop to end.
    QTimer::singleShot(0, window, [this] { Menu("N9")->trigger(); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!window->isVisible());
}

void TestMainWindow::ctrlWheelAndZoomKeysMoveTheTrackBar()
{
    auto* trackBar = Find<QSlider>("TrackBar1");
    QPlainTextEdit* memo = Memo();
    const auto wheel = [memo](int delta, Qt::KeyboardModifiers modifiers) {
        const QPointF at(20, 20);
        // The vertical angle is given in eighths of a degree, in which one notch of an ordinary
        // wheel is 120.
        QWheelEvent event(at, memo->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(memo->viewport(), &event);
    };
    QCOMPARE(trackBar->value(), 8);
    wheel(120, Qt::ControlModifier);
    QCOMPARE(trackBar->value(), 9);
    QCOMPARE(memo->font().pointSize(), 9);
    // A touchpad's small steps add up to one.
    wheel(60, Qt::ControlModifier);
    QCOMPARE(trackBar->value(), 9);
    wheel(60, Qt::ControlModifier);
    QCOMPARE(trackBar->value(), 10);
    wheel(-120, Qt::ControlModifier);
    QCOMPARE(trackBar->value(), 9);
    wheel(-120, Qt::NoModifier);  // scrolling stays scrolling
    QCOMPARE(trackBar->value(), 9);

    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(trackBar->value(), 10);
    // On many keyboards plus is the shifted equals key, so Ctrl with the unshifted key has to
    // enlarge as well.
    QTest::keyClick(memo, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(trackBar->value(), 11);
    QTest::keyClick(memo, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(trackBar->value(), 10);
    QCOMPARE(memo->font().pointSize(), 10);
    // More steps than there is room for: from 10 the value would reach 30, and it stops at 20. The
    // way down needs 12 of the 20 presses to arrive at 8.
    for (int i = 0; i < 20; ++i)
        wheel(120, Qt::ControlModifier);
    QCOMPARE(trackBar->value(), 20);
    QCOMPARE(memo->font().pointSize(), 20);
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(memo, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(trackBar->value(), 8);
    QCOMPARE(memo->font().pointSize(), 8);
    QVERIFY(memo->toPlainText().isEmpty());  // no key went into the text
}

void TestMainWindow::oneFontInMenusBoxesAndTheSaveDialog()
{
    const QFont designed = DesignedFont(kDesignedPointSize);
    // The size is compared with a small tolerance, because point sizes are floating-point numbers
    // that may have been converted on the way.
    const auto same = [&designed](const QFont& font) {
        return font.family() == designed.family() && qAbs(font.pointSizeF() - designed.pointSizeF()) < 0.01;
    };
    QVERIFY2(same(Find<QMenu>("N1")->font()), qPrintable(Find<QMenu>("N1")->font().toString()));
    QVERIFY(same(Find<QMenu>("N5")->font()));
    QVERIFY(same(window->menuBar()->font()));
    QVERIFY(same(Edit(1)->font()));
    // The code alone is in the fixed-width face; its size is the track bar's.
    QVERIFY2(QFontInfo(Memo()->font()).fixedPitch(), qPrintable(QFontInfo(Memo()->font()).family()));
    // The view's inner widgets, its viewport and scroll bars among them, take over its font and
    // are left out along with it.
    for (QWidget* control : window->findChildren<QWidget*>())
        if (control != Memo() && !Memo()->isAncestorOf(control))
            QVERIFY2(!QFontInfo(control->font()).fixedPitch(), qPrintable(control->objectName()));

    QFont boxFont;
    // The font is read inside the answer, the one moment at which the box exists; it is answered
    // without being shown.
    TMessageBox::SetNextAnswer([&boxFont](QMessageBox& box) {
        boxFont = box.font();
        return QMessageBox::Ok;
    });
    ShowApplicationError(window, QStringLiteral("x"));
    QVERIFY2(same(boxFont), qPrintable(boxFont.toString()));

    QFont dialogFont;
    QFont dialogButtonFont;
    // A real dialog is opened here, since a name given through the seam would leave no widgets
    // whose fonts could be read.
    AnswerNextModal([&](QWidget* modal) {
        dialogFont = modal->font();
        if (auto* buttons = modal->findChild<QDialogButtonBox*>())
            if (!buttons->buttons().isEmpty())
                dialogButtonFont = buttons->buttons().front()->font();
        modal->close();
    });
    QTest::mouseClick(Button(4), Qt::LeftButton);
    QVERIFY(AllModalsAnswered());
    QVERIFY2(same(dialogFont), qPrintable(dialogFont.toString()));
    QVERIFY2(same(dialogButtonFont), qPrintable(dialogButtonFont.toString()));
}

void TestMainWindow::qtTextsAreRussian()
{
    const QString catalogue = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm");
    // The catalogue belongs to the Qt installation and not to the program, so its absence skips
    // the test on a developer's machine. Under CI it is a failure, so that the check cannot
    // silently drop out there.
    if (!QFile::exists(catalogue)) {
        if (qgetenv("CI") == "true")
            QFAIL("Qt's Russian catalogue (Debian's qt6-translations-l10n) is needed under CI");
        QSKIP("Qt's Russian catalogue is not installed");
    }
    QStringList cancel;
    AnswerNextModal([&cancel](QWidget* modal) {
        if (auto* buttons = modal->findChild<QDialogButtonBox*>())
            if (QPushButton* button = buttons->button(QDialogButtonBox::Cancel))
                cancel << button->text();
        modal->close();
    });
    QTest::mouseClick(Button(4), Qt::LeftButton);
    QVERIFY(AllModalsAnswered());
    QCOMPARE(cancel.size(), 1);
    // The mnemonic mark is removed first: it may stand before or inside the word, and "&Cancel"
    // would pass for a translated text.
    QVERIFY2(!cancel.front().remove(QLatin1Char('&')).startsWith(QLatin1String("Cancel")), qPrintable(cancel.front()));
    // The system's own texts stay as they are.
    TBoxSeen error;
    ExpectMessageBox(error);
    SaveAs(folder->filePath(QStringLiteral("missing/prog.pas")));
    QVERIFY(error.Text.startsWith(QStringLiteral("Cannot create file")));
}

// The formats laid over one line of the view: what each character shows.
QList<QTextLayout::FormatRange> Formats(QPlainTextEdit* memo, int line)
{
    // These ranges lie on the layout alone. The document's own character formats and its text are
    // not affected by them, which is what lets the colours stay out of the saved file.
    return memo->document()->findBlockByNumber(line).layout()->formats();
}

bool Formatted(QPlainTextEdit* memo, int line, int column)
{
    // A range without a foreground colour does not count, so a format that is laid over a word but
    // colours nothing is not taken for highlighting.
    for (const QTextLayout::FormatRange& range : Formats(memo, line))
        if (column >= range.start && column < range.start + range.length && range.format.hasProperty(QTextFormat::ForegroundBrush))
            return true;
    return false;
}

void TestMainWindow::highlightingColoursOnlyAndKeepsTheText()
{
    ChooseComplete();
    QTest::mouseClick(Button(1), Qt::LeftButton);
    QPlainTextEdit* memo = Memo();
    const QString text = CodeViewText(memo);
    QCOMPARE(text, Expected());
    const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    const auto lineOf = [&lines](const QString& start) { return int(lines.indexOf(start)); };
    const int uses = lineOf(QStringLiteral("uses crt;"));
    const int comment = lineOf(QStringLiteral("{vivod ishodnogo massiva}"));
    const int string = lineOf(QStringLiteral("writeln('ishodnii massiv:');"));
    const int loop = lineOf(QStringLiteral("for i:=1 to 5 do a[i]:=random(100);"));
    // indexOf gives -1 for a line that is not in the program. Checked here, since the columns
    // below would otherwise be looked up in a line that does not exist.
    QVERIFY(uses >= 0 && comment > 0 && string > 0 && loop > 0);
    QVERIFY(Formatted(memo, uses, 0));          // uses
    QVERIFY(!Formatted(memo, uses, 5));         // crt
    // Column 24 is the closing brace, so the comment is coloured with both of its ends.
    QVERIFY(Formatted(memo, comment, 0) && Formatted(memo, comment, 24));
    QVERIFY(!Formatted(memo, string, 0));       // writeln
    // The literal begins behind "writeln(" in column 8 and ends with its closing quote in column
    // 25.
    QVERIFY(Formatted(memo, string, 8) && Formatted(memo, string, 25));  // the string, quotes included
    QVERIFY(Formatted(memo, loop, 0) && Formatted(memo, loop, 7));       // for, 1
    QVERIFY(!Formatted(memo, loop, 4));         // i
    // The number 100 covers columns 30 to 32, so 31 lies in its middle.
    QVERIFY(Formatted(memo, loop, 31));         // 100
    // Colours only: no weight, slant or size that could change the wrapping.
    for (int line = 0; line < memo->document()->blockCount(); ++line)
        for (const QTextLayout::FormatRange& range : Formats(memo, line))
            QVERIFY(!range.format.hasProperty(QTextFormat::FontWeight) &&
                    !range.format.hasProperty(QTextFormat::FontItalic) &&
                    !range.format.hasProperty(QTextFormat::FontPointSize) &&
                    !range.format.hasProperty(QTextFormat::FontFamilies));
    QCOMPARE(memo->font().pointSize(), 8);
    QCOMPARE(CodeViewText(memo), text);

    // What the user types is coloured as it is typed, a comment over lines
    // and a string with a doubled quote included.
    memo->moveCursor(QTextCursor::End);
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("(* one"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("two *) x:='it''s';"));
    const int last = memo->document()->blockCount() - 1;
    // In the last line "two *)" covers columns 0 to 5. That it is coloured at all comes from the
    // line above, in which the comment was opened.
    QVERIFY(Formatted(memo, last - 1, 0) && Formatted(memo, last, 0) && Formatted(memo, last, 5));
    QVERIFY(!Formatted(memo, last, 7));                                  // x
    // The literal runs from column 10 to 16. The doubled quote in columns 13 and 14 does not end
    // it, so the s in column 15 is still coloured.
    QVERIFY(Formatted(memo, last, 10) && Formatted(memo, last, 15));     // 'it''s'
    QVERIFY(!Formatted(memo, last, 17));                                 // ;
    QVERIFY(CodeViewText(memo).endsWith(QStringLiteral("(* one\r\ntwo *) x:='it''s';")));
}

void TestMainWindow::statusBarShowsTheCaretAsTheCompilerCounts()
{
    auto* position = Find<QLabel>("CaretPosition");
    QCOMPARE(position->text(), QStringLiteral("Строка 1, столбец 1"));
    // A line much wider than the view wraps on the screen, but stays one line.
    Memo()->setPlainText(QStringLiteral("uses crt;\n") + QStringLiteral("abc ").repeated(150) + QStringLiteral("\nend."));
    QTextCursor caret(Memo()->document()->findBlockByNumber(1));
    // 300 characters into a line of 600. Columns are counted from 1, so the status bar has to say
    // 301.
    caret.setPosition(caret.position() + 300);
    Memo()->setTextCursor(caret);
    QTextCursor lineStart(Memo()->document()->findBlockByNumber(1));
    // Makes sure that the line really wraps before the caret; in a very wide view the test would
    // otherwise prove nothing.
    QVERIFY(Memo()->cursorRect(caret).top() > Memo()->cursorRect(lineStart).top());  // wrapped above the caret
    QTRY_COMPARE(position->text(), QStringLiteral("Строка 2, столбец 301"));
    // Keys move it by lines on the screen; the count stays the program's.
    Memo()->setFocus();
    QTest::keyClick(Memo(), Qt::Key_Down);
    QTRY_VERIFY(position->text().startsWith(QStringLiteral("Строка 2, столбец ")));
    QTest::keyClick(Memo(), Qt::Key_End, Qt::ControlModifier);
    // "end." has four characters, so the caret behind the last of them is in column 5.
    QTRY_COMPARE(position->text(), QStringLiteral("Строка 3, столбец 5"));
    // Told once the caret has come to rest, after every move.
    for (int column : {2, 3, 4}) {
        QTest::keyClick(Memo(), Qt::Key_Home);
        // Home puts the caret in column 1, so column - 1 presses of Right lead to the column
        // wanted.
        for (int i = 1; i < column; ++i)
            QTest::keyClick(Memo(), Qt::Key_Right);
        QTRY_COMPARE(position->text(), QStringLiteral("Строка 3, столбец %1").arg(column));
    }
    // A tab is one column, as Free Pascal counts it.
    Memo()->setPlainText(QStringLiteral("begin\n\t\tx := y;\nend."));
    QTextCursor tabbed(Memo()->document()->findBlockByNumber(1));
    // Two tabs and "x := " make seven characters, hence column 8. With tabs widened to eight
    // places it would be 22.
    tabbed.setPosition(tabbed.position() + 7);
    Memo()->setTextCursor(tabbed);
    QTRY_COMPARE(position->text(), QStringLiteral("Строка 2, столбец 8"));
    // A generation leaves the caret at the end of line 1.
    ChooseComplete();
    QTest::mouseClick(Button(1), Qt::LeftButton);
    QTRY_COMPARE(position->text(), QStringLiteral("Строка 1, столбец 10"));
}

void TestMainWindow::statusBarTellsWhereTheFileWent()
{
    ChooseComplete();
    QTest::mouseClick(Button(1), Qt::LeftButton);
    const QString path = folder->filePath(QStringLiteral("prog.pas"));
    SaveAs(path);
    // The path is looked for in the system's own spelling, with backslashes on Windows.
    QVERIFY2(window->statusBar()->currentMessage().contains(QDir::toNativeSeparators(path)),
             qPrintable(window->statusBar()->currentMessage()));
    QTest::mouseClick(Button(3), Qt::LeftButton);
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Программа скопирована в буфер обмена"));
    // A failed save says so in its box, not as done.
    window->statusBar()->clearMessage();
    TBoxSeen error;
    ExpectMessageBox(error);
    SaveAs(folder->filePath(QStringLiteral("missing/prog.pas")));
    QCOMPARE(window->statusBar()->currentMessage(), QString());
    // The message goes after a few seconds; the caret's position is back.
    QTest::mouseClick(Button(3), Qt::LeftButton);
    // The waiting time is longer than the message stays, so that a slow machine does not fail the
    // test.
    QTRY_VERIFY_WITH_TIMEOUT(window->statusBar()->currentMessage().isEmpty(), 8000);
    QVERIFY(Find<QLabel>("CaretPosition")->isVisible());
}

void TestMainWindow::enterPressesAFocusedButton()
{
    ChooseComplete();
    Button(1)->setFocus();
    QTest::keyClick(Button(1), Qt::Key_Return);
    QCOMPARE(CodeViewText(Memo()), Expected());
    Button(2)->setFocus();
    // The keypad's Enter is a key of its own with its own code, so it needs handling beside
    // Return.
    QTest::keyClick(Button(2), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(Memo()->toPlainText(), QString());
    // Still no default button: Enter in a field presses nothing.
    Edit(1)->setFocus();
    QTest::keyClick(Edit(1), Qt::Key_Return);
    QCOMPARE(Memo()->toPlainText(), QString());
}

void TestMainWindow::menuShortcutsRunTheirCommands()
{
    ChooseComplete();
    // Qt runs a shortcut only in the active window, and F5 sent to an inactive one would have no
    // effect.
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_F5);
    QCOMPARE(CodeViewText(Memo()), Expected());
    TFileDialog::SetNextFileName(QString());  // cancelled
    QSignalSpy saved(Button(4), &QPushButton::clicked);
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(saved.count(), 1);
    // Ctrl+C in the view copies the selection, not the whole program.
    Memo()->setFocus();
    QTextCursor selection(Memo()->document());
    // A new cursor stands at position 0, so this selects the first word of the program, "uses".
    // With the menu's copy command in its place the clipboard would hold the whole text.
    selection.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    Memo()->setTextCursor(selection);
    QTest::keyClick(Memo(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("uses"));
}

// Where the window's frame is, against where it belongs on the desktop:
// empty when it is there.
QString PlacementFault(const QMainWindow* window)
{
    const QRect desktop = window->screen()->availableGeometry();
    // Asked of the window handle, which knows the frame the window manager has drawn.
    const QRect frame = window->windowHandle()->frameGeometry();  // as the system has it now
    QString fault;
    // Larger than the screen: the top-left corner, with the title bar and
    // the menu, on it; else centred.
    if (frame.width() > desktop.width() ? frame.left() != desktop.left()
                                        : qAbs(frame.center().x() - desktop.center().x()) > 2)
        fault += QStringLiteral("across ");
    // On a desktop 1000 high, a frame of 600 has to be centred to within 2 pixels, while one of
    // 1200 has to start at the very top. Centring the taller one would push its title bar off the
    // screen.
    if (frame.height() > desktop.height() ? frame.top() != desktop.top()
                                          : qAbs(frame.center().y() - desktop.center().y()) > 2)
        fault += QStringLiteral("down ");
    // A point just inside the menu bar has to be on the desktop, so that the user can reach the
    // commands even where the rest of the window does not fit.
    if (!desktop.contains(window->menuBar()->mapToGlobal(QPoint(2, 2))))
        fault += QStringLiteral("menu ");
    if (fault.isEmpty())
        return fault;
    // Added only when something is wrong, so that an empty string keeps meaning a correct place.
    QDebug(&fault) << "frame" << frame << "window" << window->geometry() << "desktop" << desktop;
    return fault;
}

void TestMainWindow::windowKeepsItsTopLeftOnTheScreen()
{
    // Under a window manager its frame, title bar included, which it puts
    // around the window once the window is on the screen.
    if (qEnvironmentVariableIsSet("KODREL_TEST_WINDOW_MANAGER"))
        QTRY_VERIFY2(window->windowHandle()->frameMargins().top() > 0, "no window manager's title bar around the window");
    // The window manager may move the window some time after it is shown, so the check is repeated
    // until it holds or time runs out; the message then gives the last position.
    QTRY_VERIFY2(PlacementFault(window).isEmpty(), qPrintable(PlacementFault(window)));
}

// Maximised right as it comes up, by the user or by a window manager that
// maximises every window (KODREL_MAXIMISED_BY_THE_WINDOW_MANAGER): once it
// has been placed and fitted to its frame, it is maximised still.
void TestMainWindow::windowMaximisedAtOnceStaysMaximised()
{
    if (!qEnvironmentVariableIsSet("KODREL_TEST_WINDOW_MANAGER"))
        QSKIP("a window manager maximises the window");
    if (!qEnvironmentVariableIsSet("KODREL_MAXIMISED_BY_THE_WINDOW_MANAGER"))
        window->showMaximized();
    // These two waits let the placing come to its end: as long as the helper objects with these
    // names exist, the window may still be moved or resized. Checking before that could pass
    // although a later step takes the window out of its maximised state.
    QTRY_VERIFY(!window->findChild<QObject*>(QStringLiteral("PlaceWhenShown")));
    QTRY_VERIFY(!window->findChild<QTimer*>(QStringLiteral("FrameWait")));
    const QRect desktop = window->screen()->availableGeometry();
    const auto frame = [this] { return window->windowHandle()->frameGeometry(); };
    QTRY_VERIFY2(window->isMaximized() && frame().width() >= desktop.width() - 1 &&
                     frame().height() >= desktop.height() - 1,
                 qPrintable(QStringLiteral("%1x%2").arg(frame().width()).arg(frame().height())));
}

// The row in which a group box's frame first crosses its right edge, where
// no control stands, as it is painted.
int FrameTop(QGroupBox* group)
{
    const QImage image = group->grab().toImage();
    // Four pixels from the right edge, counted on the device: at a pixel ratio of 2 that is 8
    // pixels of the image.
    const int x = image.width() - 4 * int(image.devicePixelRatio());
    // The topmost pixel of the column is taken as the background, so the first row must lie above
    // the frame. The frame is then the first row that differs by more than 12 grey levels, given
    // back in layout pixels: row 16 at a ratio of 2 is 8.
    const int background = qGray(image.pixel(x, 0));
    for (int y = 0; y < image.height(); ++y)
        if (qAbs(qGray(image.pixel(x, y)) - background) > 12)
            return int(y / image.devicePixelRatio());
    // No frame found; the caller checks for this before it measures against the result.
    return -1;
}

void TestMainWindow::groupBoxContentsClearTheirFrames()
{
    for (QGroupBox* group : window->centralWidget()->findChildren<QGroupBox*>()) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        // Where the title is drawn depends on the style, so the style is asked for it with the
        // same caption and parts that the group box has.
        const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        const int frame = FrameTop(group);
        QVERIFY2(frame >= 0, qPrintable(group->objectName()));
        // Direct children only, because their geometry is relative to the group box, as the title
        // and the frame row are. That of deeper ones would be relative to their own parents.
        for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QString what = group->objectName() + QLatin1Char(' ') + child->objectName();
            QVERIFY2(!child->geometry().intersects(title), qPrintable(what));
            // With the frame in row 8 a control may start in row 10 at the earliest.
            QVERIFY2(child->y() >= frame + 2, qPrintable(what + QStringLiteral(" at %1, frame at %2").arg(child->y()).arg(frame)));
            QVERIFY2(group->rect().contains(child->geometry()), qPrintable(what));
        }
        // The group box stays inside the window, or inside the choices'
        // scroll area where the window is too low for them.
        QVERIFY2(group->parentWidget()->rect().contains(group->geometry()), qPrintable(group->objectName()));
    }
    // The scroll area is not there in every window, so it is checked only when found.
    if (auto* area = window->findChild<QWidget*>(QStringLiteral("ScrollBox1")))
        QVERIFY(window->centralWidget()->rect().contains(area->geometry()));
    for (const char* below : {"Button3", "Button4", "TrackBar1"})
        QVERIFY(window->centralWidget()->rect().contains(Find<QWidget>(below)->geometry()));
}

int main(int argc, char** argv)
{
    // Created before there is an application object, which works because the test makes no widget
    // until init(). RunGuiTests() needs that order: it sets the folders and the environment before
    // it creates the application.
    TestMainWindow test;
    return RunGuiTests(argc, argv, &test);
}

#include "MainWindowTest.moc"
