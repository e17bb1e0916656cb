// Kodrel itself, the program, ended as a session or a user ends it: a
// stopping signal with unsaved text (while compiling, while the close
// question is up) and without, and SIGKILL after the autosave, whose text
// the next start offers and restores. Under Xvfb with openbox: the keys are
// typed with xdotool (XTEST), as a user types them; every instance's data
// and runtime folders are the test's own.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

#include "GuiTestSupport.h"
#include "Recovery.h"
#include "Unit1.h"

using namespace kodrel::test;

namespace {

// Whether the process is gone, or a zombie that nobody has reaped yet.
bool Ended(const QByteArray& pid)
{
    const QString stat = QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid.trimmed()));
    return !QFile::exists(stat) || ReadBytes(stat).contains(") Z ");
}

}  // namespace

class TestRecoveryProcess : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stoppingSignalKeepsTheTextAndEnds_data();
    void stoppingSignalKeepsTheTextAndEnds();
    void killedInstancesTextIsRestoredAtTheNextStart();
    void liveInstancesFileIsPassedOver();

private:
    void Start(QProcess& kodrel);
    QString Xdotool(const QStringList& arguments);
    QStringList Windows(const QProcess& kodrel);
    void TypeIntoCodeView(const QString& window, const QString& text);
    QStringList RecoveryFiles() const;
    // The path of the first recovery file.
    QString RecoveryFile() const { return Recovery() + QLatin1Char('/') + RecoveryFiles().value(0); }
    // Whether the recovery file, the only one, ends with the whole text: every
    // key typed has come and the autosave has written it.
    bool Autosaved(const QString& text) const
    {
        return RecoveryFiles().size() == 1 && ReadBytes(RecoveryFile()).endsWith("\n\n" + text.toUtf8());
    }
    QString Recovery() const { return folder->filePath(QStringLiteral("data/%1/recovery").arg(appName)); }
    QString Runtime() const { return folder->filePath(QStringLiteral("runtime")); }

    std::unique_ptr<QTemporaryDir> folder;
    QString xdotool;
    QString appName;
    QPoint codeView;  // the code view's middle, in the main window
};

void TestRecoveryProcess::initTestCase()
{
    xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (qgetenv("CI") == "true")
            QFAIL("xdotool (Debian's xdotool) and an X display are needed under CI");
        QSKIP("needs xdotool and an X display (Xvfb)");
    }
    appName = QFileInfo(QStringLiteral(KODREL_APP)).completeBaseName();
    // Where the code view is in Kodrel's window: in one made here alike.
    TForm1 probe;
    probe.setAttribute(Qt::WA_DontShowOnScreen);
    probe.show();
    auto* memo = FindControl<QPlainTextEdit>(&probe, "Memo1");
    codeView = memo->mapTo(&probe, memo->rect().center());
}

void TestRecoveryProcess::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(Runtime()));
    QFile::setPermissions(Runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A compiler that does not end until it is stopped, and tells its
    // process number.
    const QString compiler = folder->filePath(QStringLiteral("fpc"));
    WriteBytes(compiler, "#!/bin/sh\necho $$ > \"$0.pid\"\nexec sleep 60\n");
    QFile::setPermissions(compiler, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestRecoveryProcess::cleanup()
{
    folder.reset();
}

// Kodrel on this display, with folders of the test's own, its window up.
void TestRecoveryProcess::Start(QProcess& kodrel)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.insert(QString::fromLatin1(name), folder->filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime());
    environment.insert(QStringLiteral("KODREL_FPC"), folder->filePath(QStringLiteral("fpc")));
    kodrel.setProcessEnvironment(environment);
    kodrel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    kodrel.start(QStringLiteral(KODREL_APP), {});
    QVERIFY(kodrel.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!Windows(kodrel).isEmpty(), 20000);
}

QString TestRecoveryProcess::Xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(xdotool, arguments);
    if (!tool.waitForFinished(20000)) {
        tool.kill();
        tool.waitForFinished();
    }
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

// Kodrel's visible windows (the main window first, then its boxes): of its
// process, with its title.
QStringList TestRecoveryProcess::Windows(const QProcess& kodrel)
{
    return Xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                    QString::number(kodrel.processId()), QStringLiteral("--name"), QStringLiteral("^Kodrel$")})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A click into the code view, and the keys of the text.
void TestRecoveryProcess::TypeIntoCodeView(const QString& window, const QString& text)
{
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(codeView.x()),
             QString::number(codeView.y()), QStringLiteral("click"), QStringLiteral("1")});
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

QStringList TestRecoveryProcess::RecoveryFiles() const
{
    return QDir(Recovery()).entryList({QStringLiteral("*.kodrel-recovery")}, QDir::Files, QDir::Name);
}

void TestRecoveryProcess::stoppingSignalKeepsTheTextAndEnds_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("text");  // typed, empty for none
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("SIGTERM while compiling") << int(SIGTERM) << "begin writeln(1) end." << "compiling";
    QTest::newRow("SIGHUP while compiling") << int(SIGHUP) << "{logout} begin end." << "compiling";
    QTest::newRow("SIGINT") << int(SIGINT) << "begin {Ctrl+C} end." << "";
    QTest::newRow("SIGHUP while the close question is up") << int(SIGHUP) << "{asked} begin end." << "question";
    QTest::newRow("SIGTERM with nothing unsaved") << int(SIGTERM) << "" << "";
}

// The signal ends Kodrel at once with status 0, asking nothing: the unsaved
// text in the recovery file byte for byte, the compiler stopped and no run
// folder left.
void TestRecoveryProcess::stoppingSignalKeepsTheTextAndEnds()
{
    QFETCH(int, signal);
    QFETCH(QString, text);
    QFETCH(QString, meanwhile);
    QProcess kodrel;
    Start(kodrel);
    const QString window = Windows(kodrel).value(0);
    if (!text.isEmpty()) {
        TypeIntoCodeView(window, text);
        // Every key has come once the autosave holds the whole text; that
        // file is then taken away, for the signal to write it again.
        QTRY_VERIFY_WITH_TIMEOUT(Autosaved(text), 20000);
        QVERIFY(QFile::remove(RecoveryFile()));
    }
    QByteArray compiler;
    if (meanwhile == QLatin1String("compiling")) {
        Xdotool({QStringLiteral("key"), QStringLiteral("F9")});
        const QString pidFile = folder->filePath(QStringLiteral("fpc.pid"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pidFile) && !ReadBytes(pidFile).trimmed().isEmpty(), 20000);
        compiler = ReadBytes(pidFile);
        QVERIFY(!QDir(Runtime()).entryList({QStringLiteral("kodrel-run-*")}, QDir::Dirs).isEmpty());
    } else if (meanwhile == QLatin1String("question")) {
        Xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
        QTRY_VERIFY_WITH_TIMEOUT(Windows(kodrel).size() == 2, 20000);
    }

    ::kill(pid_t(kodrel.processId()), signal);
    QVERIFY2(kodrel.waitForFinished(10000), "Kodrel did not end");
    QCOMPARE(kodrel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kodrel.exitCode(), 0);
    if (text.isEmpty()) {
        QCOMPARE(RecoveryFiles(), QStringList());
    } else {
        QCOMPARE(RecoveryFiles().size(), 1);
        const QByteArray bytes = ReadBytes(RecoveryFile());
        QVERIFY2(bytes.endsWith("\n\n" + text.toUtf8()), bytes.constData());
        TRecoveredProgram kept;
        QVERIFY(ParseRecoveryFile(bytes, kept));
        QCOMPARE(kept.Text, text);
    }
    // Its lock gone with it, so the next start takes the file.
    QCOMPARE(QDir(Recovery()).entryList({QStringLiteral("*.lock")}, QDir::Files), QStringList());
    QCOMPARE(QDir(Runtime()).entryList({QStringLiteral("kodrel-run-*")}, QDir::Dirs | QDir::Hidden), QStringList());
    if (!compiler.isEmpty())
        QTRY_VERIFY(Ended(compiler));
}

// Killed after the autosave: the next start offers the text, "Восстановить"
// (Enter) puts it back as an unsaved change, which that instance keeps in
// turn.
void TestRecoveryProcess::killedInstancesTextIsRestoredAtTheNextStart()
{
    const QString text = QStringLiteral("begin {killed} writeln(2) end.");
    QString left;
    {
        QProcess first;
        Start(first);
        TypeIntoCodeView(Windows(first).value(0), text);
        QTRY_VERIFY_WITH_TIMEOUT(Autosaved(text), 20000);
        left = RecoveryFiles().value(0);
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);
    }
    // Its lock is left behind, from a process that no longer runs.
    QCOMPARE(QDir(Recovery()).entryList({QStringLiteral("*.lock")}, QDir::Files).size(), 1);

    QProcess second;
    Start(second);
    QTRY_VERIFY_WITH_TIMEOUT(Windows(second).size() == 2, 20000);
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), Windows(second).value(1)});
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    // The file is the second instance's now, the first one's lock gone.
    QTRY_VERIFY_WITH_TIMEOUT(RecoveryFiles().size() == 1 && RecoveryFiles().value(0) != left, 20000);
    QTRY_COMPARE(QDir(Recovery()).entryList({QStringLiteral("*.lock")}, QDir::Files).size(), 1);
    QVERIFY(Windows(second).size() == 1);
    // Restored as unsaved: the signal keeps it again, in a file taken away
    // here.
    QVERIFY(QFile::remove(RecoveryFile()));
    ::kill(pid_t(second.processId()), SIGTERM);
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(RecoveryFiles().size(), 1);
    TRecoveredProgram kept;
    QVERIFY(ParseRecoveryFile(ReadBytes(RecoveryFile()), kept));
    QCOMPARE(kept.Text, text);
}

// A Kodrel that still runs keeps its file: another one started beside it
// passes it over, goes on to the next file (a damaged one, which it sets
// aside and reports) and never changes it; ended while its box is up, it
// ends as usual.
void TestRecoveryProcess::liveInstancesFileIsPassedOver()
{
    const QString text = QStringLiteral("begin {live} end.");
    QProcess first;
    Start(first);
    TypeIntoCodeView(Windows(first).value(0), text);
    QTRY_VERIFY_WITH_TIMEOUT(Autosaved(text), 20000);
    const QString live = RecoveryFile();
    const QByteArray bytes = ReadBytes(live);
    const QDateTime written = QFileInfo(live).lastModified();
    // Offered after the live one, oldest first: left by a process that has
    // ended.
    QProcess ended;
    ended.start(QStringLiteral("true"));
    QVERIFY(ended.waitForFinished());
    const QString damaged = Recovery() + QStringLiteral("/%1-zzzzzz").arg(ended.processId());
    WriteBytes(damaged + QStringLiteral(".kodrel-recovery"), "not a recovery file");
    {
        QFile file(damaged + QStringLiteral(".kodrel-recovery"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(written.addSecs(3600), QFileDevice::FileModificationTime));
    }

    QProcess second;
    Start(second);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(damaged + QStringLiteral(".damaged")), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(Windows(second).size() == 2, 20000);  // the error box
    QCOMPARE(ReadBytes(live), bytes);
    QCOMPARE(QFileInfo(live).lastModified(), written);
    QCOMPARE(first.state(), QProcess::Running);
    ::kill(pid_t(second.processId()), SIGTERM);
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    ::kill(pid_t(first.processId()), SIGTERM);
    QVERIFY(first.waitForFinished(10000));
    QCOMPARE(first.exitCode(), 0);
    TRecoveredProgram kept;
    QVERIFY(ParseRecoveryFile(ReadBytes(live), kept));
    QCOMPARE(kept.Text, text);
}

int main(int argc, char** argv)
{
    TestRecoveryProcess test;
    return RunGuiTests(argc, argv, &test);
}

#include "RecoveryProcessTest.moc"
