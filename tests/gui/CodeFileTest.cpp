// The program's file as the main window keeps it: the title, the encoding a
// save keeps, Файл → "Последние файлы" across a restart, a new open dialog
// each time, and Qt's dialogs in Russian.

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "Dialogs.h"
#include "GuiTestSupport.h"
#include "RecentFiles.h"
#include "Unit1.h"

using namespace kodrel::test;

// Drives the real main window through its menus, buttons and keys, and compares what the user
// would see or find on disk: title, status line, editor text, file bytes and recent list. A fresh
// settings file, temporary folder and window surround each test and each data row. The tests go
// through small helpers: Open and SaveAs hand a path to the next file dialog before triggering its
// menu action, while tests of the dialogs themselves queue a callback that runs inside the modal
// one. Either kind of answer must be prepared before the action, because triggering it does not
// return until the dialog is done.
class TestCodeFile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this pair around each test function, and around each row of a data-driven one,
    // so rows share no window, files or recent list.
    void init();
    void cleanup();

    void titleNamesTheFileAndItsUnsavedChanges_data();
    void titleNamesTheFileAndItsUnsavedChanges();
    void utf8FileTakesWhatWindows1251CannotHold();
    void f9CompilesTheBytesASaveWrites();
    void recentFilesKeepTheLastEightAcrossARestart();
    void recentFileThatHasGoneIsTakenOff();
    void fileLargerThanItsSizeIsReadWhole();
    void openDialogIsNewEachTime();
    void saveDialogLeavesNoListBehind();
    void qtDialogsSpeakRussian();

private:
    // Controls are looked up by object name in the current window at each call. A pointer kept
    // from before NewWindow would point into a deleted window.
    template <typename T>
    T* Find(const char* name) const
    {
        return FindControl<T>(window, name);
    }
    QPlainTextEdit* Memo() const { return Find<QPlainTextEdit>("Memo1"); }
    QAction* Menu(const char* name) const { return Find<QAction>(name); }
    QString Path(const QString& name) const { return folder->filePath(name); }
    QString Status() const { return window->statusBar()->currentMessage(); }
    // What the window system is given as the title.
    QString ShownTitle() const { return window->windowHandle()->title(); }
    QStringList RecentItems() const;
    void Open(const QString& path);
    void SaveAs(const QString& path);
    void Type(const QString& text);
    void NewWindow();

    // Owned here, with no parent to delete it: NewWindow and cleanup do that. Null means that
    // there is no window to replace.
    TForm1* window = nullptr;
    std::unique_ptr<QTemporaryDir> folder;
};

// The settings are emptied before the window is built, so whatever it reads from them cannot come
// from an earlier test.
void TestCodeFile::init()
{
    // Each test starts with an empty list.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kodrel"), QStringLiteral("Kodrel")).clear();
    folder = std::make_unique<QTemporaryDir>();
    NewWindow();
}

void TestCodeFile::cleanup()
{
    // Asked before the window goes. A non-empty text fails the test even if its own checks passed:
    // an answer was prepared that nothing took.
    const QString unused = UnusedAnswers();
    QVERIFY2(unused.isEmpty(), qPrintable(unused));
    // Typed text is marked as unchanged first, so the window is destroyed with no unsaved changes
    // left to deal with.
    Memo()->document()->setModified(false);
    delete window;
    // The next init calls NewWindow, which deletes a window that is not null; a stale pointer here
    // would be deleted twice.
    window = nullptr;
    // QTemporaryDir removes the folder with its contents, so it goes after the window that had
    // files from it open.
    folder.reset();
}

void TestCodeFile::NewWindow()
{
    // Not taken from init, where window is null. The restart test comes here with a live window,
    // and its settings and folder stay as they are.
    if (window) {
        Memo()->document()->setModified(false);
        delete window;
    }
    window = new TForm1;
    window->show();
    window->activateWindow();
    // The wait runs the event loop until the window is on screen. ShownTitle needs this too:
    // windowHandle is null until the native window has been created.
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

// The menus are not really opened, so their aboutToShow signals are sent by hand, the outer one
// first, to let the window fill the list. The texts come back as displayed, with the number and
// its ampersand.
QStringList TestCodeFile::RecentItems() const
{
    // As when Файл opens, and the list in it.
    emit Find<QMenu>("N1")->aboutToShow();
    auto* menu = Find<QMenu>("N21");
    emit menu->aboutToShow();
    QStringList items;
    for (QAction* item : menu->actions())
        items << item->text();
    return items;
}

// The path is left for the next file dialog to return, so none has to be operated. The check
// afterwards proves that the action did ask for a name; one left over would be taken by a later
// dialog.
void TestCodeFile::Open(const QString& path)
{
    TFileDialog::SetNextFileName(path);
    Menu("N15")->trigger();
    QVERIFY(!TFileDialog::HasNextFileName());
}

// Works as Open does, through the save action. Saving under the current name passes that name
// again, since this action is expected to ask each time.
void TestCodeFile::SaveAs(const QString& path)
{
    TFileDialog::SetNextFileName(path);
    Menu("N4")->trigger();
    QVERIFY(!TFileDialog::HasNextFileName());
}

// Sends real key presses, which go through the editor's undo history, and appends them at the end
// of the text wherever the cursor was.
void TestCodeFile::Type(const QString& text)
{
    Memo()->setFocus();
    Memo()->moveCursor(QTextCursor::End);
    QTest::keyClicks(Memo(), text);
}

void TestCodeFile::titleNamesTheFileAndItsUnsavedChanges_data()
{
    // The steps are words that the test function turns into actions, in order. They run on one
    // window, so a later step sees what the earlier ones left.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("title");  // as the window system shows it
    QTest::addColumn<bool>("modified");
    QTest::newRow("a new program") << QStringList{} << "Kodrel" << false;
    // Without a file there is no mark and no modified window, although the text has changed.
    QTest::newRow("typed into a new program") << QStringList{"type"} << "Kodrel" << false;
    QTest::newRow("opened") << QStringList{"open"} << "prog.pas — Kodrel" << false;
    QTest::newRow("opened, then typed") << QStringList{"open", "type"} << "prog.pas* — Kodrel" << true;
    QTest::newRow("typed, then undone") << QStringList{"open", "type", "undo"} << "prog.pas — Kodrel" << false;
    QTest::newRow("typed, then saved") << QStringList{"open", "type", "save"} << "prog.pas — Kodrel" << false;
    // Square brackets alone are ordinary characters in a title and must come through as they are;
    // Qt gives a meaning to the sequence [*] alone.
    QTest::newRow("saved under another name") << QStringList{"type", "save as"} << "другая [1].txt — Kodrel"
                                              << false;
    QTest::newRow("generated over it") << QStringList{"open", "type", "generate"} << "Kodrel" << false;
    QTest::newRow("cleared") << QStringList{"open", "clear"} << "Kodrel" << false;
    QTest::newRow("reset") << QStringList{"open", "type", "reset"} << "Kodrel" << false;
#ifndef _WIN32  // where a name may hold an asterisk
    // Qt replaces [*] in a window title with the modified mark or with nothing, so a file name
    // holding it must be escaped. Shown right, the name keeps its own asterisk and the mark
    // follows it.
    QTest::newRow("a name with the mark's brackets") << QStringList{"open odd", "type"} << "x[*].pas* — Kodrel"
                                                     << true;
#endif
}

void TestCodeFile::titleNamesTheFileAndItsUnsavedChanges()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, title);
    QFETCH(bool, modified);
    // Written with CRLF, while the editor's text has plain line feeds. That is why the undo step
    // compares with "begin\nend.\n".
    WriteBytes(Path(QStringLiteral("prog.pas")), "begin\r\nend.\r\n");
    for (const QString& step : steps) {
        if (step == QLatin1String("open")) {
            Open(Path(QStringLiteral("prog.pas")));
        } else if (step == QLatin1String("open odd")) {
            WriteBytes(Path(QStringLiteral("x[*].pas")), "begin end.");
            Open(Path(QStringLiteral("x[*].pas")));
        } else if (step == QLatin1String("type")) {
            Type(QStringLiteral("{mine}"));
        } else if (step == QLatin1String("undo")) {
            // How many characters one undo takes back is left open. "{mine}" has six, so six
            // presses are enough even at one each, and the loop stops as soon as the text is the
            // file's again.
            for (int i = 0; i < 6 && Memo()->toPlainText() != QLatin1String("begin\nend.\n"); ++i)
                QTest::keyClick(Memo(), Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(Memo()->toPlainText(), QStringLiteral("begin\nend.\n"));
        } else if (step == QLatin1String("save")) {
            SaveAs(Path(QStringLiteral("prog.pas")));
        } else if (step == QLatin1String("save as")) {
            SaveAs(Path(QStringLiteral("другая [1].txt")));
        } else if (step == QLatin1String("generate")) {
            QTest::keyClicks(Find<QLineEdit>("Edit1"), QStringLiteral("5"));
            QTest::mouseClick(Find<QRadioButton>("RadioButton5"), Qt::LeftButton);
            QTest::mouseClick(Find<QRadioButton>("RadioButton4"), Qt::LeftButton);
            QTest::mouseClick(Find<QPushButton>("Button1"), Qt::LeftButton);
        } else if (step == QLatin1String("clear")) {
            QTest::mouseClick(Find<QPushButton>("Button2"), Qt::LeftButton);
        } else if (step == QLatin1String("reset")) {
            Menu("N2")->trigger();
        }
    }
    // Two separate things are compared: the text given to the window system, where the mark is
    // already worked in, and the widget's own modified flag.
    QCOMPARE(ShownTitle(), title);
    QCOMPARE(window->isWindowModified(), modified);
    // The widget's raw title would still show a [*] placeholder. Before any step it must be the
    // bare program name.
    if (steps.isEmpty())
        QCOMPARE(window->windowTitle(), QStringLiteral("Kodrel"));
}

// An opened UTF-8 file stays one: what Windows-1251 has no byte for is
// written; a new program refuses it, as before.
void TestCodeFile::utf8FileTakesWhatWindows1251CannotHold()
{
    const QString path = Path(QStringLiteral("smile.pas"));
    // The two bytes are one Cyrillic letter in UTF-8. They give the file something to be
    // recognised by, and its single LF sets the line ends that the save must keep.
    WriteBytes(path, "writeln('\xD0\xAF');\n");
    Open(path);
    Memo()->moveCursor(QTextCursor::End);
    // The first character takes three bytes in UTF-8. The second is a surrogate pair in a QString
    // and takes four, so the pair must be written as one character, not as two halves.
    Memo()->insertPlainText(QStringLiteral("writeln('\u263A \U0001F600');"));
    SaveAs(path);
    QCOMPARE(ReadBytes(path), QByteArray("writeln('\xD0\xAF');\nwriteln('\xE2\x98\xBA \xF0\x9F\x98\x80');"));
    QVERIFY2(Status().endsWith(QStringLiteral("(UTF-8, LF)")), qPrintable(Status()));

    // A lone half of a pair has no place in UTF-8 either.
    Memo()->insertPlainText(QString(QChar(0xD83D)));
    // Filled in when the message box appears during the save, so it is handed over before SaveAs
    // and read after it.
    TBoxSeen error;
    ExpectMessageBox(error);
    SaveAs(path);
    QVERIFY(error.Shown);
    QCOMPARE(error.Text, QStringLiteral("Символ U+D83D в строке 2 нельзя записать в кодировке UTF-8, файл не сохранён."));
    // A refused save must leave the file as the last good one wrote it, neither emptied nor cut
    // short at the bad character.
    QCOMPARE(ReadBytes(path), QByteArray("writeln('\xD0\xAF');\nwriteln('\xE2\x98\xBA \xF0\x9F\x98\x80');"));

    Menu("N10")->trigger();  // a new program
    Memo()->insertPlainText(QStringLiteral("\u263A"));
    ExpectMessageBox(error);
    SaveAs(Path(QStringLiteral("new.pas")));
    // The same box record is used again. This text names another character, line and encoding than
    // the first one, so a match shows that a second box came.
    QCOMPARE(error.Text, QStringLiteral("Символ \"\u263A\" (U+263A) в строке 1 нельзя записать в кодировке Windows-1251, "
                                        "файл не сохранён."));
    // For a name that did not exist, a refused save must not leave an empty file behind.
    QVERIFY(!QFile::exists(Path(QStringLiteral("new.pas"))));
}

// F9 compiles an opened file as a save would write it, in its encoding and
// with its line ends.
void TestCodeFile::f9CompilesTheBytesASaveWrites()
{
#ifdef _WIN32
    QSKIP("the stand-in compiler is a POSIX shell script");
#else
    // The six Cyrillic letters are twelve bytes in UTF-8 and would be six in Windows-1251, and
    // CRLF would add a byte per line. Either conversion on the way to the compiler changes the
    // comparison at the end.
    const QByteArray bytes("begin\n  writeln('\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82');\nend.\n");
    const QString path = Path(QStringLiteral("hello.pas"));
    WriteBytes(path, bytes);
    Open(path);
    // A stand-in compiler: it keeps the source it was given and reports an
    // error, so that nothing is run.
    const QString kept = Path(QStringLiteral("compiled.pas"));
    const QString compiler = Path(QStringLiteral("fpc"));
    // The loop leaves the last argument in $last, so the script relies on the source file being
    // the last one on the command line. The quotes keep paths with spaces whole.
    WriteBytes(compiler, "#!/bin/sh\nfor a; do last=$a; done\ncp \"$last\" '" + kept.toLocal8Bit() +
                             "'\necho 'prog.pas(1,1) Error: stand-in'\nexit 1\n");
    QFile::setPermissions(compiler, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The variable belongs to the whole test process, so its value is put back afterwards. qgetenv
    // returns an empty array for an unset variable as well as for an empty one, and both end up
    // unset.
    const QByteArray before = qgetenv("KODREL_FPC");
    qputenv("KODREL_FPC", compiler.toLocal8Bit());
    Menu("N14")->trigger();
    // The status is polled with the event loop running, for up to 20 seconds, because the
    // compiler's result may arrive after the menu action has returned.
    QTRY_VERIFY_WITH_TIMEOUT(Status().startsWith(QStringLiteral("Ошибок компиляции")), 20000);
    if (before.isEmpty())
        qunsetenv("KODREL_FPC");
    else
        qputenv("KODREL_FPC", before);
    QCOMPARE(ReadBytes(kept), bytes);
#endif
}

void TestCodeFile::recentFilesKeepTheLastEightAcrossARestart()
{
    // Nothing yet: the menu cannot be opened.
    emit Find<QMenu>("N1")->aboutToShow();
    QVERIFY(!Find<QMenu>("N21")->menuAction()->isEnabled());
    QVERIFY(RecentItems().isEmpty());
    QVERIFY(!Find<QMenu>("N21")->menuAction()->isEnabled());

    QStringList paths;
    // Nine files for a list of eight, so that one has to fall off.
    for (int i = 1; i <= 9; ++i) {
        paths << Path(QStringLiteral("p%1.pas").arg(i));
        WriteBytes(paths.back(), "begin end.");
    }
    // Opening p1 to p7 and saving p8 gives p8 down to p1, which is full. Opening p3 again moves it
    // to the front without a second entry, then p9 goes first and pushes out p1: p9, p3, p8, p7,
    // p6, p5, p4, p2.
    for (int i = 0; i < 7; ++i)
        Open(paths[i]);
    Type(QStringLiteral("{mine}"));
    SaveAs(paths[7]);             // saved: on the list too
    Open(paths[2]);               // again: first, once
    Open(paths[8]);
    // The ampersand makes the digit the item's keyboard shortcut in the menu. Paths are shown with
    // the system's own separators.
    const auto item = [](int number, const QString& path) {
        return QStringLiteral("&%1 %2").arg(number).arg(QDir::toNativeSeparators(path));
    };
    const QStringList expected = {item(1, paths[8]), item(2, paths[2]), item(3, paths[7]), item(4, paths[6]),
                                  item(5, paths[5]), item(6, paths[4]), item(7, paths[3]), item(8, paths[1])};
    QCOMPARE(RecentItems(), expected);
    QVERIFY(Find<QMenu>("N21")->menuAction()->isEnabled());

    // Kodrel started again: the same list, from the user's settings in the
    // test's own folder.
    NewWindow();
    QCOMPARE(RecentItems(), expected);
    const QString settings =
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kodrel"), QStringLiteral("Kodrel"))
            .fileName();
    QVERIFY(QFile::exists(settings));
    // init clears these settings, so they must lie under the test's own configuration folder and
    // not be the ones of the person running it.
    QVERIFY2(QDir::cleanPath(settings).startsWith(QDir::cleanPath(qEnvironmentVariable("XDG_CONFIG_HOME"))),
             qPrintable(settings));

    // Chosen from the menu: opened, and first again.
    WriteBytes(paths[4], "program chosen;");
    // Index 5 is the sixth item, p5, which is paths[4]. Its file has just been given new text, so
    // the editor's content shows that it was read again.
    Find<QMenu>("N21")->actions().at(5)->trigger();
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("program chosen;"));
    QCOMPARE(window->windowHandle()->title(), QStringLiteral("p5.pas — Kodrel"));
    QCOMPARE(RecentItems().value(0), item(1, paths[4]));
    // Choosing an item already on the list moves it; the length stays eight.
    QCOMPARE(RecentItems().size(), 8);
}

void TestCodeFile::recentFileThatHasGoneIsTakenOff()
{
    const QString kept = Path(QStringLiteral("kept.pas"));
    const QString gone = Path(QStringLiteral("gone.pas"));
    const QString alsoGone = Path(QStringLiteral("also-gone.pas"));
    // kept is opened twice and counts once, at its latest place, so the list is kept, gone,
    // alsoGone.
    for (const QString& path : {alsoGone, kept, gone, kept}) {
        WriteBytes(path, "program kept;");
        Open(path);
    }
    QVERIFY(QFile::remove(gone));
    QVERIFY(QFile::remove(alsoGone));
    // Showing the list does not check the files: both removed ones are still on it.
    QCOMPARE(RecentItems().size(), 3);
    // Index 1 is gone. Choosing it must take off that entry and leave the editor's text alone.
    Find<QMenu>("N21")->actions().at(1)->trigger();
    QCOMPARE(Status(), QStringLiteral("Файл \"%1\" не найден, он убран из последних файлов").arg(QDir::toNativeSeparators(gone)));
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("program kept;"));
    // Only that one: another file that has gone stays until it is chosen.
    QCOMPARE(RecentItems(), (QStringList{QStringLiteral("&1 %1").arg(QDir::toNativeSeparators(kept)),
                                         QStringLiteral("&2 %1").arg(QDir::toNativeSeparators(alsoGone))}));
    // The stored list holds plain paths, without the menu's numbers, and must agree with what the
    // menu shows.
    QCOMPARE(TRecentFiles::Files(), (QStringList{kept, alsoGone}));
}

// A file whose size the system does not tell (Linux's /proc) is read to
// its end all the same.
void TestCodeFile::fileLargerThanItsSizeIsReadWhole()
{
#ifndef __linux__
    QSKIP("needs Linux's /proc");
#else
    const QString path = QStringLiteral("/proc/self/maps");
    // The test means something only while the system reports zero here; a reader that trusted this
    // size would show an empty text.
    QCOMPARE(QFileInfo(path).size(), 0);
    Open(path);
    const QString shown = Memo()->toPlainText();
    QVERIFY2(shown.count(QLatin1Char('\n')) > 10, qPrintable(shown));
    // The stack's mapping stands near the end of this listing, so finding it shows that reading
    // did not stop after a first piece.
    QVERIFY(shown.contains(QStringLiteral("[stack]")));
    Menu("N10")->trigger();
#endif
}

// A path typed with Enter leaves neither its completion list over the
// window nor itself in the next dialog, which starts in the last folder.
void TestCodeFile::openDialogIsNewEachTime()
{
    const QString path = Path(QStringLiteral("typed.pas"));
    WriteBytes(path, "program typed;");
    // A second name beginning like the first, so that the list still has two to offer after "type"
    // has been typed.
    WriteBytes(Path(QStringLiteral("typed2.pas")), "program other;");
    bool typed = false;
    // The callback runs while the menu action waits in the dialog, so the locals it captures by
    // reference are still alive.
    AnswerNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        // An unexpected window is closed rather than left open, which would block the test; typed
        // stays false and fails it afterwards.
        if (!name) {
            modal->close();
            return;
        }
        typed = true;
        name->setFocus();
        // Typed as a user types, which brings the completion list up.
        QTest::keyClicks(name, path.left(path.size() - 5));
        QTest::qWait(200);
        QTest::keyClicks(name, path.right(5));
        QTest::keyClick(name, Qt::Key_Return);
        // The first Enter may go to the completion list instead of the dialog. It is pressed again
        // only if the dialog is still open.
        if (dialog->isVisible())
            QTest::keyClick(name, Qt::Key_Return);
    });
    Menu("N15")->trigger();
    QVERIFY(AllModalsAnswered());
    QVERIFY(typed);
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("program typed;"));
    // No list is left up, and the next keys are the main window's.
    for (QWidget* top : QApplication::topLevelWidgets())
        QVERIFY2(!(top->isVisible() && top->windowType() == Qt::Popup), qPrintable(top->metaObject()->className()));
    QVERIFY(!QApplication::activePopupWidget());
    // The dialog must be destroyed as well as hidden; one kept as a child of the window would
    // bring its old name along.
    QVERIFY(!window->findChild<QFileDialog*>(QStringLiteral("OpenDialog1")));

    // An empty name is the right answer below, so the starting value has to differ from it, or a
    // dialog without the field would pass.
    QString offeredName = QStringLiteral("<not shown>");
    QString offeredFolder;
    AnswerNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (name) {
            offeredName = name->text();
            offeredFolder = dialog->directory().absolutePath();
        }
        modal->close();
    });
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(AllModalsAnswered());
    QCOMPARE(offeredName, QString());
    QCOMPARE(offeredFolder, folder->path());
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("program typed;"));

    // A dialog cancelled in another folder: the next one starts there; a
    // file opened in a third: the next one starts there.
    const QString other = Path(QStringLiteral("other"));
    const QString third = Path(QStringLiteral("third"));
    QVERIFY(QDir().mkpath(other) && QDir().mkpath(third));
    // Queues an answer that notes the folder the dialog starts in, moves to goTo unless it is
    // empty, and cancels. goTo is captured by value because the inner callback runs after this
    // lambda has returned.
    const auto answer = [&offeredFolder](const QString& goTo) {
        AnswerNextModal([&offeredFolder, goTo](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                offeredFolder = dialog->directory().absolutePath();
                if (!goTo.isEmpty())
                    dialog->setDirectory(goTo);
                dialog->reject();
            } else {
                modal->close();
            }
        });
    };
    answer(other);
    Menu("N15")->trigger();
    // The second dialog overwrites the folder noted by the first, so the comparison sees where the
    // one after the move started.
    answer(QString());
    Menu("N15")->trigger();
    QVERIFY(AllModalsAnswered());
    QCOMPARE(offeredFolder, other);
    WriteBytes(third + QStringLiteral("/t.pas"), "program third;");
    Open(third + QStringLiteral("/t.pas"));
    answer(QString());
    Menu("N15")->trigger();
    QVERIFY(AllModalsAnswered());
    QCOMPARE(offeredFolder, third);
    // Saved in the folder before: there.
    SaveAs(other + QStringLiteral("/t.pas"));
    answer(QString());
    Menu("N15")->trigger();
    QVERIFY(AllModalsAnswered());
    QCOMPARE(offeredFolder, other);
}

// The save dialog, which keeps its folder, name and type from one save to
// the next, does not keep its completion list up over the window.
void TestCodeFile::saveDialogLeavesNoListBehind()
{
    // Two names with a common beginning that the typed name shares, so the completion list has
    // something to show.
    WriteBytes(Path(QStringLiteral("listed-one.pas")), "program one;");
    WriteBytes(Path(QStringLiteral("listed-two.pas")), "program two;");
    Type(QStringLiteral("program saved;"));
    bool listed = false;
    AnswerNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name || !name->completer()) {
            modal->close();
            return;
        }
        dialog->setDirectory(folder->path());
        name->setFocus();
        name->clear();
        // Typed as a user types: the list of both names comes up.
        QTest::keyClicks(name, QStringLiteral("listed-"));
        // Waits up to about three seconds. The folder may be read only after the keys have
        // arrived, so every half second the hyphen is deleted and typed again, which makes the
        // completer look once more and leaves the text "listed-".
        for (int wait = 0; wait < 300 && !name->completer()->popup()->isVisible(); ++wait) {
            QTest::qWait(10);
            if (wait % 50 == 49) {
                QTest::keyClick(name, Qt::Key_Backspace);
                QTest::keyClicks(name, QStringLiteral("-"));
            }
        }
        // Noted while the list is up and checked after the dialog has closed. Without it, a list
        // that never appeared would pass as one properly taken down.
        listed = name->completer()->popup()->isVisible();
        // Finishes the name as "listed-saved.pas", which is neither of the offered ones, so the
        // file below shows that the typed name was used.
        QTest::keyClicks(name, QStringLiteral("saved.pas"));
        QTest::keyClick(name, Qt::Key_Return);
        if (dialog->isVisible())
            QTest::keyClick(name, Qt::Key_Return);
    });
    Menu("N4")->trigger();
    QVERIFY(AllModalsAnswered());
    QVERIFY2(listed, "the completion list never came up");
    QCOMPARE(ReadBytes(Path(QStringLiteral("listed-saved.pas"))), QByteArray("program saved;"));
    for (QWidget* top : QApplication::topLevelWidgets())
        QVERIFY2(!(top->isVisible() && top->windowType() == Qt::Popup), qPrintable(top->metaObject()->className()));
    QVERIFY(!QApplication::activePopupWidget());
}

void TestCodeFile::qtDialogsSpeakRussian()
{
    QCOMPARE(QLocale().language(), QLocale::Russian);
    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("папка")));
    const QString file = Path(QStringLiteral("a.pas"));
    // 77 bytes is small enough for the size to be shown in bytes, so the column holds the Russian
    // word for them and not a larger unit.
    WriteBytes(file, QByteArray(77, 'x'));
    // Only the type column depends on Qt's translation file. Size and date are formatted by
    // QLocale and are checked whether or not it is installed.
    const bool catalogue =
        QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm"));
    QStringList folderRow;
    QStringList fileRow;
    AnswerNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        dialog->setDirectory(folder->path());
        auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
        QAbstractItemModel* model = list ? list->model() : nullptr;
        // The list is read in the background: until both rows are there.
        for (int wait = 0; model && wait < 300; ++wait) {
            folderRow.clear();
            fileRow.clear();
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < model->rowCount(root); ++row) {
                QStringList cells;
                // The columns are name, size, type and date, in that order.
                for (int column = 0; column < 4; ++column)
                    cells << model->index(row, column, root).data().toString();
                if (cells[0] == QStringLiteral("папка"))
                    folderRow = cells;
                else if (cells[0] == QLatin1String("a.pas"))
                    fileRow = cells;
            }
            // A row can appear before its details have been read, so the name alone is not enough:
            // the file's size and date must be filled in too.
            if (!folderRow.isEmpty() && !fileRow.isEmpty() && !fileRow[1].isEmpty() && !fileRow[3].isEmpty())
                break;
            QTest::qWait(10);
        }
        dialog->reject();
    });
    Menu("N15")->trigger();
    QVERIFY(AllModalsAnswered());
    // The row stays empty if the file was never listed; checking its length first keeps the
    // indexing below within bounds.
    QCOMPARE(fileRow.size(), 4);
    QCOMPARE(fileRow[1], QLocale(QLocale::Russian).formattedDataSize(77));
    QVERIFY2(fileRow[1].contains(QStringLiteral("байт")), qPrintable(fileRow[1]));
    QCOMPARE(fileRow[3], QLocale(QLocale::Russian).toString(QFileInfo(file).lastModified(), QLocale::ShortFormat));
    QCOMPARE(folderRow.size(), 4);
    if (!catalogue) {
        // A missing catalogue is a failure under CI, where a skip could go unnoticed, and a skip
        // on other machines.
        if (qgetenv("CI") == "true")
            QFAIL("Qt's Russian catalogue (Debian's qt6-translations-l10n) is needed under CI");
        QSKIP("Qt's Russian catalogue is not installed");
    }
#ifdef _WIN32
    QCOMPARE(folderRow[2], QStringLiteral("Папка с файлами"));  // "File Folder", as Explorer names it
#else
    QCOMPARE(folderRow[2], QStringLiteral("Папка"));
#endif
}

int main(int argc, char** argv)
{
    // Constructing the test object creates no widget: window and folder are empty until init, so
    // it can exist before RunGuiTests is called.
    TestCodeFile test;
    return RunGuiTests(argc, argv, &test);
}

#include "CodeFileTest.moc"
