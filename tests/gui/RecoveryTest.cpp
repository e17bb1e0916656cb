// The recovery file of the unsaved program, in the window: its format and
// what counts as damaged, when the autosave writes it and when it goes, and
// the offer at start-up of the files that ended instances left (restored as
// an unsaved change, deleted, two in turn, a live instance's untouched, a
// damaged one reported and kept aside). The data folder is the test's own.

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLockFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include "Dialogs.h"
#include "GuiTestSupport.h"
#include "Recovery.h"
#include "Startup.h"
#include "Unit1.h"

using namespace kodrel::test;

namespace {

// A left file in the recovery folder under the instance name given, and its
// path.
QString LeaveFile(const QString& id, const QByteArray& bytes)
{
    QDir().mkpath(RecoveryFolder());
    const QString path = RecoveryFolder() + QLatin1Char('/') + id + QStringLiteral(".kodrel-recovery");
    WriteBytes(path, bytes);
    return path;
}

// The recovery files and the files kept aside in the folder, by name.
QStringList FolderFiles()
{
    return QDir(RecoveryFolder()).entryList({QStringLiteral("*.kodrel-recovery"), QStringLiteral("*.damaged")},
                                            QDir::Files | QDir::Hidden, QDir::Name);
}

const QDateTime kChristmas(QDate(2026, 12, 25), QTime(14, 3, 27));

void SetModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(time, QFileDevice::FileModificationTime))
        qFatal("cannot set the time of %s", qPrintable(path));
}

// What a box asked and how it was answered.
struct TAsked {
    QString Text;
    QStringList Buttons;
    QString Default;
};

void Answer(QList<TAsked>& asked, QMessageBox::StandardButton answer)
{
    TMessageBox::SetNextAnswer([&asked, answer](QMessageBox& box) {
        TAsked seen;
        seen.Text = box.text();
        for (QAbstractButton* button : box.buttons())
            seen.Buttons << button->text();
        seen.Buttons.sort();
        if (box.defaultButton())
            seen.Default = box.defaultButton()->text();
        asked << seen;
        return answer;
    });
}

}  // namespace

class TestRecovery : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileHoldsTheTextByteForByte_data();
    void fileHoldsTheTextByteForByte();
    void damagedFilesAreNotTaken_data();
    void damagedFilesAreNotTaken();
    void autosaveIsDueAfterAPauseAtMostEvery30s_data();
    void autosaveIsDueAfterAPauseAtMostEvery30s();
    void typedTextIsKeptAfterAPause();
    void keptTextNamesItsFile_data();
    void keptTextNamesItsFile();
    void failedAutosaveIsShownInTheStatusBar();
    void fileGoesWhenNothingIsLeftUnsaved_data();
    void fileGoesWhenNothingIsLeftUnsaved();
    void largeTextIsKeptWhole();
    void editWhileTheTextIsReadIsKept();
    void writeNowKeepsTheTextAtOnce();
    void leftProgramIsRestoredAsAnUnsavedChange();
    void leftProgramIsDeleted();
    void twoLeftProgramsAreOfferedInTurn();
    void liveInstancesFileIsNotTouched();
    void damagedFileIsReportedAndKeptAside();
    void sessionEndAsksOnlyWhereItMay_data();
    void sessionEndAsksOnlyWhereItMay();
    void sessionEndWithoutInteractionLetsAnEditAskAgain();
    void sessionManagerIsAnswered_data();
    void sessionManagerIsAnswered();

private:
    QPlainTextEdit* Memo() const { return FindControl<QPlainTextEdit>(window, "Memo1"); }
    void Type(const QString& text);
    void Offer();

    TForm1* window = nullptr;
    std::unique_ptr<QTemporaryDir> folder;
};

void TestRecovery::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QDir(RecoveryFolder()).removeRecursively();
    QFile::remove(RecoveryFolder());
    window = new TForm1;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void TestRecovery::cleanup()
{
    const QString unused = UnusedAnswers();
    if (window)
        Memo()->document()->setModified(false);
    delete window;
    window = nullptr;
    QDir(RecoveryFolder()).removeRecursively();
    folder.reset();
    QVERIFY2(unused.isEmpty(), qPrintable(unused));
}

void TestRecovery::Type(const QString& text)
{
    Memo()->setFocus();
    Memo()->moveCursor(QTextCursor::End);
    QTest::keyClicks(Memo(), text);
}

void TestRecovery::Offer()
{
    OfferLeftPrograms(window, window->Autosave(),
                      [this](const TRecoveredProgram& program) { return window->RestoreUnsaved(program); });
}

void TestRecovery::fileHoldsTheTextByteForByte_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<bool>("byteOrderMark");
    QTest::addColumn<int>("lineEnd");
    QTest::addColumn<QByteArray>("header");  // its format lines
    QTest::newRow("a program") << "begin\n  writeln(1);\nend." << "/home/u/prog.pas" << false << false
                               << int(kodrel::TLineEnd::CrLf) << QByteArray("encoding: windows-1251\nline-end: crlf");
    QTest::newRow("any character, kept as it is")
        << QStringLiteral("{строка}\u00a0x\u2028y\tz\n\n") << "" << true << false << int(kodrel::TLineEnd::Lf)
        << QByteArray("encoding: utf-8\nline-end: lf");
    QTest::newRow("a file name with a line break and a per cent")
        << "x" << QStringLiteral("/tmp/a\nb%0A.pas") << true << true << int(kodrel::TLineEnd::Cr)
        << QByteArray("encoding: utf-8 with byte-order mark\nline-end: cr");
    QTest::newRow("an empty text") << "" << "" << false << false << int(kodrel::TLineEnd::CrLf)
                                   << QByteArray("encoding: windows-1251\nline-end: crlf");
}

void TestRecovery::fileHoldsTheTextByteForByte()
{
    QFETCH(QString, text);
    QFETCH(QString, fileName);
    QFETCH(bool, utf8);
    QFETCH(bool, byteOrderMark);
    QFETCH(int, lineEnd);
    QFETCH(QByteArray, header);
    const kodrel::TTextFormat format{utf8 ? kodrel::TTextEncoding::Utf8 : kodrel::TTextEncoding::Windows1251,
                                     byteOrderMark, kodrel::TLineEnd(lineEnd)};
    const QByteArray bytes = FormatRecoveryFile({text, fileName, format, kChristmas});
    // The text itself after the header's empty line, in UTF-8.
    QVERIFY(bytes.startsWith("Kodrel recovery 1\nwritten: "));
    QVERIFY(bytes.contains("\n" + header + "\n"));
    QVERIFY(bytes.endsWith("\n\n" + text.toUtf8()));
    QVERIFY(bytes.contains("\nlength: " + QByteArray::number(text.toUtf8().size()) + "\n"));
    TRecoveredProgram back;
    QVERIFY(ParseRecoveryFile(bytes, back));
    QCOMPARE(back.Text, text);
    QCOMPARE(back.FileName, fileName);
    QVERIFY(back.Format == format);
    QCOMPARE(back.Written, kChristmas);
}

void TestRecovery::damagedFilesAreNotTaken_data()
{
    const QByteArray good = FormatRecoveryFile({QStringLiteral("begin end."), {}, {}, kChristmas});
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("whole") << good;  // the one taken
    QTest::newRow("cut short") << good.chopped(1);
    QTest::newRow("a byte more") << good + "x";
    QByteArray changed = good;
    changed[changed.size() - 3] = 'E';
    QTest::newRow("a character changed") << changed;
    QTest::newRow("another program's file") << QByteArray(good).replace("Kodrel recovery 1", "Kodrel recovery 2");
    QTest::newRow("no header") << QByteArray("begin end.");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no checksum") << QByteArray(good).replace("sha256: ", "sha-256: ");
    QTest::newRow("a field twice") << QByteArray(good).replace("file: \n", "file: \nfile: \n");
    QTest::newRow("no time") << QByteArray(good).replace("written: 2026", "written: x2026");
    QTest::newRow("no file field") << QByteArray(good).replace("file: \n", "");
    QTest::newRow("an encoding not known") << QByteArray(good).replace("encoding: windows-1251", "encoding: koi8-r");
    QTest::newRow("no line ends") << QByteArray(good).replace("line-end: crlf\n", "");
    QTest::newRow("a length that is not the text's") << QByteArray(good).replace("length: 10\n", "length: 9\n");
}

void TestRecovery::damagedFilesAreNotTaken()
{
    QFETCH(QByteArray, bytes);
    TRecoveredProgram program;
    QCOMPARE(ParseRecoveryFile(bytes, program), QByteArray(QTest::currentDataTag()) == "whole");
}

void TestRecovery::autosaveIsDueAfterAPauseAtMostEvery30s_data()
{
    QTest::addColumn<qint64>("firstEdit");
    QTest::addColumn<qint64>("lastEdit");
    QTest::addColumn<qint64>("lastWrite");
    QTest::addColumn<qint64>("due");
    QTest::newRow("3 s after the edit") << qint64(0) << qint64(0) << qint64(-1) << qint64(3000);
    QTest::newRow("3 s after the last edit") << qint64(1000) << qint64(20000) << qint64(-1) << qint64(23000);
    QTest::newRow("typing on: 30 s after the first edit") << qint64(1000) << qint64(30000) << qint64(-1)
                                                          << qint64(31000);
    QTest::newRow("30 s after the last write") << qint64(5000) << qint64(5000) << qint64(3000) << qint64(33000);
    QTest::newRow("long after the last write") << qint64(60000) << qint64(61000) << qint64(3000) << qint64(64000);
}

void TestRecovery::autosaveIsDueAfterAPauseAtMostEvery30s()
{
    QFETCH(qint64, firstEdit);
    QFETCH(qint64, lastEdit);
    QFETCH(qint64, lastWrite);
    QFETCH(qint64, due);
    QCOMPARE(NextAutosaveDue(firstEdit, lastEdit, lastWrite), due);
}

// Typed text reaches the recovery file by itself, after the pause, as it
// stands, and with the file it came from.
void TestRecovery::typedTextIsKeptAfterAPause()
{
    const QString path = window->Autosave()->Path();
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(RecoveryFolder()).absoluteFilePath());
    Type(QStringLiteral("begin end."));
    QVERIFY(!QFileInfo::exists(path));  // not at once
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 15000);
    TRecoveredProgram kept;
    QVERIFY(ParseRecoveryFile(ReadBytes(path), kept));
    QCOMPARE(kept.Text, QStringLiteral("begin end."));
    QVERIFY(qAbs(kept.Written.secsTo(QDateTime::currentDateTime())) < 120);
    QCOMPARE(kept.FileName, QString());
#ifndef _WIN32
    // The folder is the user's alone.
    QCOMPARE(QFileInfo(RecoveryFolder()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
#endif
}

// The file the text was saved to or opened from, and its format (encoding,
// line ends), go with it.
void TestRecovery::keptTextNamesItsFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("saved, a new program: Windows-1251") << "save" << false;
    QTest::newRow("opened from UTF-8") << "open" << true;
}

void TestRecovery::keptTextNamesItsFile()
{
    QFETCH(QString, how);
    QFETCH(bool, utf8);
    const QString file = folder->filePath(QStringLiteral("prog.pas"));
    if (how == QLatin1String("save")) {
        Type(QStringLiteral("begin"));
        TFileDialog::SetNextFileName(file);
        FindControl<QPushButton>(window, "Button4")->click();
    } else {
        WriteBytes(file, "{привет}\nbegin");
        TFileDialog::SetNextFileName(file);
        FindControl<QAction>(window, "N15")->trigger();
    }
    QVERIFY(!TFileDialog::HasNextFileName());
    Type(QStringLiteral(" end."));
    TRecoveredProgram kept;
    QTRY_VERIFY_WITH_TIMEOUT(ParseRecoveryFile(ReadBytes(window->Autosave()->Path()), kept), 15000);
    QCOMPARE(kept.Text, utf8 ? QStringLiteral("{привет}\nbegin end.") : QStringLiteral("begin end."));
    QCOMPARE(kept.FileName, file);
    QCOMPARE(kept.Format.Encoding, utf8 ? kodrel::TTextEncoding::Utf8 : kodrel::TTextEncoding::Windows1251);
    QCOMPARE(kept.Format.LineEnd, utf8 ? kodrel::TLineEnd::Lf : kodrel::TLineEnd::CrLf);
}

// A recovery folder that cannot be made (a file in its place): said in the
// status bar, and the window carries on.
void TestRecovery::failedAutosaveIsShownInTheStatusBar()
{
    QDir().mkpath(QFileInfo(RecoveryFolder()).absolutePath());
    WriteBytes(RecoveryFolder(), "not a folder");
    Type(QStringLiteral("x"));
    QTRY_COMPARE_WITH_TIMEOUT(window->statusBar()->currentMessage(),
                              QStringLiteral("Папка \"%1\" для файла восстановления не создана")
                                  .arg(QDir::toNativeSeparators(RecoveryFolder())),
                              15000);
    QFile::remove(RecoveryFolder());
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("x"));
}

// After the autosave has kept the typed text, what leaves nothing unsaved
// takes the file away with it.
void TestRecovery::fileGoesWhenNothingIsLeftUnsaved_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a save") << "save";
    QTest::newRow("a generation over the edits") << "generate";
    QTest::newRow("\"Не сохранять\" before a file is opened") << "open";
    QTest::newRow("the view emptied") << "clear";
    QTest::newRow("undone to the text as it was") << "undo";
    QTest::newRow("\"Не сохранять\" as the window closes") << "close, discard";
    QTest::newRow("\"Сохранить\" as the window closes") << "close, save";
}

void TestRecovery::fileGoesWhenNothingIsLeftUnsaved()
{
    QFETCH(QString, how);
    const QString path = window->Autosave()->Path();
    Type(QStringLiteral("x"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 15000);
    if (how == QLatin1String("save")) {
        TFileDialog::SetNextFileName(folder->filePath(QStringLiteral("prog.pas")));
        FindControl<QPushButton>(window, "Button4")->click();
    } else if (how == QLatin1String("generate")) {
        FindControl<QLineEdit>(window, "Edit1")->setText(QStringLiteral("5"));
        FindControl<QRadioButton>(window, "RadioButton5")->setChecked(true);
        FindControl<QRadioButton>(window, "RadioButton4")->setChecked(true);
        FindControl<QPushButton>(window, "Button1")->click();
    } else if (how == QLatin1String("open")) {
        const QString other = folder->filePath(QStringLiteral("other.pas"));
        WriteBytes(other, "begin\r\nend.\r\n");
        TFileDialog::SetNextFileName(other);
        TMessageBox::SetNextAnswer([](QMessageBox&) { return QMessageBox::Discard; });
        FindControl<QAction>(window, "N15")->trigger();
    } else if (how == QLatin1String("clear")) {
        FindControl<QPushButton>(window, "Button2")->click();
    } else if (how == QLatin1String("undo")) {
        QTest::keyClick(Memo(), Qt::Key_Z, Qt::ControlModifier);
    } else {
        // The window goes at once, as the application's end follows.
        const bool save = how.endsWith(QLatin1String("save"));
        TMessageBox::SetNextAnswer([save](QMessageBox&) { return save ? QMessageBox::Save : QMessageBox::Discard; });
        if (save)
            TFileDialog::SetNextFileName(folder->filePath(QStringLiteral("prog.pas")));
        QVERIFY(window->close());
        delete window;
        window = nullptr;
        QVERIFY(!QFileInfo::exists(path));
    }
    QTRY_VERIFY(!QFileInfo::exists(path));
    QCOMPARE(FolderFiles(), QStringList());
}

// 10 MB of text, read out in slices: kept whole, each line as it is.
void TestRecovery::largeTextIsKeptWhole()
{
    QString text;
    for (int line = 0; text.size() < 10 * 1024 * 1024; ++line)
        text += QStringLiteral("  writeln('строка %1');\n").arg(line);
    Memo()->setPlainText(text);
    Type(QStringLiteral("end."));
    const QString path = window->Autosave()->Path();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 20000);
    TRecoveredProgram kept;
    QVERIFY(ParseRecoveryFile(ReadBytes(path), kept));
    QCOMPARE(kept.Text.size(), text.size() + 4);
    QVERIFY(kept.Text == text + QStringLiteral("end."));
}

// An edit between two slices of the reading (the autosave's timer for the
// next slice due, none for a later write): the reading starts again, and
// the file never holds a text the view did not.
void TestRecovery::editWhileTheTextIsReadIsKept()
{
    QString text;
    for (int line = 0; text.size() < 10 * 1024 * 1024; ++line)
        text += QStringLiteral("  writeln('%1');\n").arg(line);
    Memo()->setPlainText(text);
    Type(QStringLiteral("end."));
    const QList<QTimer*> timers = window->Autosave()->findChildren<QTimer*>();
    bool edited = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        bool slice = false, later = false;
        for (const QTimer* timer : timers) {
            slice = slice || (timer->isActive() && timer->interval() == 0);
            later = later || (timer->isActive() && timer->interval() > 0);
        }
        if (edited || !slice || later)
            return;
        edited = true;
        QTextCursor(Memo()->document()).insertText(QStringLiteral("{top}"));
    });
    watch.start(0);
    const QString path = window->Autosave()->Path();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 30000);
    watch.stop();
    QVERIFY2(edited, "the text was read in one slice");
    TRecoveredProgram kept;
    QVERIFY(ParseRecoveryFile(ReadBytes(path), kept));
    QVERIFY(kept.Text.startsWith(QLatin1String("{top}")));
    QVERIFY(kept.Text == Memo()->toPlainText());
}

// A stopping signal's way: the text on the disk before it returns, and the
// file gone once nothing is unsaved.
void TestRecovery::writeNowKeepsTheTextAtOnce()
{
    const QString path = window->Autosave()->Path();
    Type(QStringLiteral("{a}"));
    // On a disk slow to flush (the write shim, ctest entry
    // gui_recovery_slow_disk) too.
    const bool slow = qgetenv("LD_PRELOAD").contains("kodrel_write_shim");
    if (slow) {
        qputenv("KODREL_SHIM_FSYNC_MARK", QFile::encodeName(folder->filePath(QStringLiteral("fsync"))));
        qputenv("KODREL_SHIM_FSYNC_DELAY_MS", "1000");
    }
    const QString failure = window->Autosave()->WriteNow();
    qunsetenv("KODREL_SHIM_FSYNC_MARK");
    qunsetenv("KODREL_SHIM_FSYNC_DELAY_MS");
    QCOMPARE(failure, QString());
    QCOMPARE(QFile::exists(folder->filePath(QStringLiteral("fsync"))), slow);
    TRecoveredProgram kept;
    QVERIFY(ParseRecoveryFile(ReadBytes(path), kept));
    QCOMPARE(kept.Text, QStringLiteral("{a}"));
    Memo()->document()->setModified(false);
    QCOMPARE(window->Autosave()->WriteNow(), QString());
    QVERIFY(!QFileInfo::exists(path));
}

// "Восстановить": the text in the view as an unsaved change that undo takes
// back, the file's name offered for saving, and the left file this
// instance's own.
void TestRecovery::leftProgramIsRestoredAsAnUnsavedChange()
{
    const QString original = folder->filePath(QStringLiteral("prog.pas"));
    const QString text = QStringLiteral("begin\n  writeln('привет');\nend.");
    const kodrel::TTextFormat format{kodrel::TTextEncoding::Utf8, false, kodrel::TLineEnd::Lf};
    const QString left =
        LeaveFile(QStringLiteral("999999-aaaaaa"), FormatRecoveryFile({text, original, format, kChristmas}));
    QList<TAsked> asked;
    Answer(asked, QMessageBox::Yes);
    Offer();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].Text, QStringLiteral("Восстановить программу, не сохранённую 25.12.2026 в 14:03?"));
    QCOMPARE(asked[0].Buttons, (QStringList{QStringLiteral("Восстановить"), QStringLiteral("Удалить")}));
    QCOMPARE(asked[0].Default, QStringLiteral("Восстановить"));
    QCOMPARE(Memo()->toPlainText(), text);
    QVERIFY(Memo()->document()->isModified());
    // The left file is now this instance's: left again should it end.
    QVERIFY(!QFileInfo::exists(left));
    TRecoveredProgram kept;
    QVERIFY(ParseRecoveryFile(ReadBytes(window->Autosave()->Path()), kept));
    QCOMPARE(kept.Text, text);
    QCOMPARE(kept.FileName, original);
    QVERIFY(kept.Format == format);
    auto* saveDialog = window->findChild<QFileDialog*>(QStringLiteral("SaveDialog1"));
    QVERIFY(saveDialog);
    QCOMPARE(saveDialog->selectedFiles().value(0), original);
    // One step of the undo stack, and back.
    QTest::keyClick(Memo(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Memo()->toPlainText(), QString());
    QTest::keyClick(Memo(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Memo()->toPlainText(), text);
    QVERIFY(Memo()->document()->isModified());
    // Kept on as this instance's, with the file it came from.
    Type(QStringLiteral("x"));
    QCOMPARE(window->Autosave()->WriteNow(), QString());
    QVERIFY(ParseRecoveryFile(ReadBytes(window->Autosave()->Path()), kept));
    QCOMPARE(kept.Text, text + QStringLiteral("x"));
    QCOMPARE(kept.FileName, original);
    QVERIFY(kept.Format == format);
    // And saved as the file was: UTF-8 with LF.
    TFileDialog::SetNextFileName(original);
    FindControl<QPushButton>(window, "Button4")->click();
    QCOMPARE(ReadBytes(original), (text + QStringLiteral("x")).toUtf8());
}

void TestRecovery::leftProgramIsDeleted()
{
    const QString left =
        LeaveFile(QStringLiteral("999999-bbbbbb"), FormatRecoveryFile({QStringLiteral("x"), {}, {}, kChristmas}));
    QList<TAsked> asked;
    Answer(asked, QMessageBox::Discard);
    Offer();
    QCOMPARE(asked.size(), 1);
    QVERIFY(!QFileInfo::exists(left));
    QCOMPARE(Memo()->toPlainText(), QString());
    QCOMPARE(FolderFiles(), QStringList());
}

// Two left files, the older first: restoring the second over the first,
// unsaved, asks the close question first.
void TestRecovery::twoLeftProgramsAreOfferedInTurn()
{
    const QString older = LeaveFile(QStringLiteral("999999-cccccc"),
                                    FormatRecoveryFile({QStringLiteral("{older}"), {}, {}, kChristmas}));
    SetModified(older, kChristmas);
    const QString newer = LeaveFile(QStringLiteral("999998-dddddd"),
                                    FormatRecoveryFile({QStringLiteral("{newer}"), {}, {}, kChristmas.addDays(1)}));
    SetModified(newer, kChristmas.addDays(1));
    QList<TAsked> asked;
    Answer(asked, QMessageBox::Yes);
    Answer(asked, QMessageBox::Yes);
    Answer(asked, QMessageBox::Discard);  // "Сохранить изменения в программе?": "Не сохранять"
    Offer();
    QCOMPARE(asked.size(), 3);
    QCOMPARE(asked[0].Text, QStringLiteral("Восстановить программу, не сохранённую 25.12.2026 в 14:03?"));
    QCOMPARE(asked[1].Text, QStringLiteral("Восстановить программу, не сохранённую 26.12.2026 в 14:03?"));
    QCOMPARE(asked[2].Text, QStringLiteral("Сохранить изменения в программе?"));
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("{newer}"));
    QVERIFY(!QFileInfo::exists(older) && !QFileInfo::exists(newer));
    TRecoveredProgram kept;
    QVERIFY(ParseRecoveryFile(ReadBytes(window->Autosave()->Path()), kept));
    QCOMPARE(kept.Text, QStringLiteral("{newer}"));
    QCOMPARE(FolderFiles().size(), 1);
}

// The file of an instance that still runs (its lock held) is neither
// offered nor read nor changed.
void TestRecovery::liveInstancesFileIsNotTouched()
{
    const QByteArray bytes = FormatRecoveryFile({QStringLiteral("{live}"), {}, {}, kChristmas});
    const QString left = LeaveFile(QStringLiteral("999997-eeeeee"), bytes);
    SetModified(left, kChristmas);
    QLockFile live(RecoveryFolder() + QStringLiteral("/999997-eeeeee.lock"));
    QVERIFY(live.tryLock(0));
    QList<TAsked> asked;
    Answer(asked, QMessageBox::Discard);  // should it be offered after all
    Offer();
    QCOMPARE(asked.size(), 0);
    TMessageBox::ClearAnswers();
    QCOMPARE(ReadBytes(left), bytes);
    QCOMPARE(QFileInfo(left).lastModified(), kChristmas);
    QVERIFY(QFileInfo::exists(RecoveryFolder() + QStringLiteral("/999997-eeeeee.lock")));
    QCOMPARE(Memo()->toPlainText(), QString());

    // Nor is one named for a process that runs, whatever its lock says
    // (here none).
    const QString running = LeaveFile(QStringLiteral("%1-gggggg").arg(QCoreApplication::applicationPid()), bytes);
    Answer(asked, QMessageBox::Discard);
    Offer();
    QCOMPARE(asked.size(), 0);
    TMessageBox::ClearAnswers();
    QCOMPARE(ReadBytes(running), bytes);
}

// A damaged file: the error box says so and where it is kept; nothing is
// offered from it and its bytes stay.
void TestRecovery::damagedFileIsReportedAndKeptAside()
{
    const QByteArray damaged = FormatRecoveryFile({QStringLiteral("begin end."), {}, {}, kChristmas}).chopped(2);
    const QString left = LeaveFile(QStringLiteral("999996-ffffff"), damaged);
    TBoxSeen error;
    ExpectMessageBox(error);
    Offer();
    QVERIFY(error.Shown);
    const QString aside = RecoveryFolder() + QStringLiteral("/999996-ffffff.damaged");
    QCOMPARE(error.Text, QStringLiteral("Файл восстановления \"%1\" повреждён: программа из него не восстановлена, "
                                        "он сохранён как \"%2\".")
                             .arg(QDir::toNativeSeparators(left), QDir::toNativeSeparators(aside)));
    QCOMPARE(error.Icon, QMessageBox::Critical);
    QVERIFY(!QFileInfo::exists(left));
    QCOMPARE(ReadBytes(aside), damaged);
    QCOMPARE(Memo()->toPlainText(), QString());
    // Not offered again at the next start.
    Offer();
    QCOMPARE(ReadBytes(aside), damaged);
}

// A session manager's request before the session ends: the close question
// where the manager allows interaction, the text kept where it does not;
// after either, the window closes without a question.
void TestRecovery::sessionEndAsksOnlyWhereItMay_data()
{
    QTest::addColumn<bool>("mayAsk");
    QTest::addColumn<int>("answer");  // to the close question
    QTest::addColumn<bool>("mayEnd");
    QTest::addColumn<bool>("kept");   // the recovery file holds the text
    QTest::newRow("no interaction: kept, not asked") << false << 0 << true << true;
    QTest::newRow("asked, \"Не сохранять\"") << true << int(QMessageBox::Discard) << true << false;
    QTest::newRow("asked, \"Сохранить\"") << true << int(QMessageBox::Save) << true << false;
    QTest::newRow("asked, \"Отмена\"") << true << int(QMessageBox::Cancel) << false << false;
}

void TestRecovery::sessionEndAsksOnlyWhereItMay()
{
    QFETCH(bool, mayAsk);
    QFETCH(int, answer);
    QFETCH(bool, mayEnd);
    QFETCH(bool, kept);
    const QString path = window->Autosave()->Path();
    Type(QStringLiteral("{session}"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 15000);  // kept already
    Type(QStringLiteral("!"));  // and more, which the next autosave would keep only in 30 s
    QList<TAsked> asked;
    if (mayAsk)
        Answer(asked, QMessageBox::StandardButton(answer));
    const QString saved = folder->filePath(QStringLiteral("saved.pas"));
    if (answer == QMessageBox::Save)
        TFileDialog::SetNextFileName(saved);
    QCOMPARE(window->MayEndSession(mayAsk), mayEnd);
    QCOMPARE(asked.size(), mayAsk ? 1 : 0);
    if (kept) {
        TRecoveredProgram program;
        QVERIFY(ParseRecoveryFile(ReadBytes(path), program));
        QCOMPARE(program.Text, QStringLiteral("{session}!"));
    } else if (mayEnd) {
        QTRY_VERIFY(!QFileInfo::exists(path));
    }
    if (answer == QMessageBox::Save)
        QCOMPARE(ReadBytes(saved), QByteArray("{session}!"));
    if (!mayEnd) {
        // Not ending: the next close asks again.
        Answer(asked, QMessageBox::Cancel);
        QVERIFY(!window->close());
        QCOMPARE(asked.size(), 2);
        return;
    }
    QVERIFY(window->close());  // no question: none is armed
    QCOMPARE(asked.size(), mayAsk ? 1 : 0);
    QCOMPARE(QFileInfo::exists(path), kept);
}

// The session went on after all, and the text is edited again: the close
// question is back.
void TestRecovery::sessionEndWithoutInteractionLetsAnEditAskAgain()
{
    Type(QStringLiteral("{a}"));
    QVERIFY(window->MayEndSession(false));
    Type(QStringLiteral("{b}"));
    QList<TAsked> asked;
    Answer(asked, QMessageBox::Cancel);
    QVERIFY(!window->close());
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].Text, QStringLiteral("Сохранить изменения в программе?"));
}

// What the session manager is told: the interaction given back where it
// was allowed, the end of the session cancelled only on "Отмена".
void TestRecovery::sessionManagerIsAnswered_data()
{
    QTest::addColumn<bool>("mayAsk");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("released");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("no interaction") << false << 0 << false << false;
    QTest::newRow("\"Не сохранять\"") << true << int(QMessageBox::Discard) << true << false;
    QTest::newRow("\"Отмена\"") << true << int(QMessageBox::Cancel) << true << true;
}

void TestRecovery::sessionManagerIsAnswered()
{
    QFETCH(bool, mayAsk);
    QFETCH(int, answer);
    QFETCH(bool, released);
    QFETCH(bool, cancelled);
    Type(QStringLiteral("{session}"));
    QList<TAsked> asked;
    if (mayAsk)
        Answer(asked, QMessageBox::StandardButton(answer));
    bool wasReleased = false, wasCancelled = false;
    Form1 = window;
    AnswerSessionEnd(mayAsk, [&] { wasReleased = true; }, [&] { wasCancelled = true; });
    Form1 = nullptr;
    QCOMPARE(asked.size(), mayAsk ? 1 : 0);
    QCOMPARE(wasReleased, released);
    QCOMPARE(wasCancelled, cancelled);
    QCOMPARE(QFileInfo::exists(window->Autosave()->Path()), !mayAsk);
}

int main(int argc, char** argv)
{
    TestRecovery test;
    return RunGuiTests(argc, argv, &test);
}

#include "RecoveryTest.moc"
