// The run folders on their own: where a private folder may go, each check
// of a private folder, the sweep of left folders and the removals, none of
// which follows a name that could have been swapped.

#include <atomic>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include "ReportWatch.h"
#include "RunFolders.h"
#include "RunSupport.h"

namespace {

bool MakeFolder(const QString& path, mode_t mode)
{
    return QDir().mkpath(path) && chmod(path.toLocal8Bit().constData(), mode) == 0;
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A process number that no process has: one that has just ended.
qint64 DeadProcess()
{
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ended.waitForFinished();
    return ended.processId();
}

// Nobody, for the cases that need another user (as root only).
constexpr uid_t kNobody = 65534;

}  // namespace

class TestRunFolders : public QObject {
    Q_OBJECT

private slots:
    void init();
    void privateFolderOnlyWhereNoOtherUserMayChangeIt_data();
    void privateFolderOnlyWhereNoOtherUserMayChangeIt();
    void noParentLeftSaysWhichAndWhatToSet();
    void eachCheckOfThePrivateFolderRefusesAlone_data();
    void eachCheckOfThePrivateFolderRefusesAlone();
    void leftFoldersAreSweptByNameOwnerAndProcess();
    void folderOthersMayChangeIsNotSwept();
    void sweepFollowsNoLinkSwappedInWhileItRuns();
    void removalTakesOnlyTheFolderOfItsIdentity();
    void ownFolderGoesWithoutFollowingALink();
    void runFolderGoesAlone();
    void reportIsReadOnlyAsARegularFile();

private:
    std::unique_ptr<QTemporaryDir> folder;
    QString Path(const char* name) const { return folder->filePath(QString::fromLatin1(name)); }
};

void TestRunFolders::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

// A parent, made as the row says under the test's own folder, is used or
// passed over.
void TestRunFolders::privateFolderOnlyWhereNoOtherUserMayChangeIt_data()
{
    QTest::addColumn<QString>("parent");  // under the test's folder
    QTest::addColumn<QString>("above");   // made 0777 above it, when set
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("othersOwn");  // given to nobody (as root only)
    QTest::addColumn<bool>("used");
    QTest::newRow("own, 0700") << "p" << "" << 0700 << false << true;
    QTest::newRow("own, 0755") << "p" << "" << 0755 << false << true;
    QTest::newRow("0777 without the sticky bit") << "p" << "" << 0777 << false << false;
    QTest::newRow("0757, others may write") << "p" << "" << 0757 << false << false;
    QTest::newRow("0770, the group may write") << "p" << "" << 0770 << false << false;
    QTest::newRow("1777, with the sticky bit") << "p" << "" << 01777 << false << true;
    QTest::newRow("own below a 0777 folder") << "a/p" << "a" << 0700 << false << false;
    QTest::newRow("another user's, 0755") << "p" << "" << 0755 << true << false;
    QTest::newRow("another user's, 1777") << "p" << "" << 01777 << true << false;
    QTest::newRow("a blank in its path") << "a b" << "" << 0700 << false << false;
    QTest::newRow("a quote in its path") << "a'b" << "" << 0700 << false << false;
}

void TestRunFolders::privateFolderOnlyWhereNoOtherUserMayChangeIt()
{
    QFETCH(QString, parent);
    QFETCH(QString, above);
    QFETCH(int, mode);
    QFETCH(bool, othersOwn);
    QFETCH(bool, used);
    if (othersOwn && geteuid() != 0)
        QSKIP("needs root to give a folder to another user");
    const QString path = folder->filePath(parent);
    QVERIFY(MakeFolder(path, mode_t(mode)));
    if (!above.isEmpty())
        QVERIFY(MakeFolder(folder->filePath(above), 0777));
    if (othersOwn)
        QVERIFY(chown(path.toLocal8Bit().constData(), kNobody, kNobody) == 0);
    TRunFolders folders({path});
    const QString failure = folders.MakeRunFolder();
    if (used) {
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(folders.Folder().startsWith(path + QStringLiteral("/kodrel-run-")), qPrintable(folders.Folder()));
    } else {
        QVERIFY2(failure.contains(path), qPrintable(failure));
        QVERIFY(folders.PrivateFolder().isEmpty());
        QCOMPARE(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
}

// The next parent is tried; where none is left, the box names each one
// with its reason, and what to set.
void TestRunFolders::noParentLeftSaysWhichAndWhatToSet()
{
    const QString shared = Path("shared"), own = Path("own");
    QVERIFY(MakeFolder(shared, 0777));
    QVERIFY(MakeFolder(own, 0700));
    TRunFolders fallback({shared, own});
    QVERIFY(fallback.MakeRunFolder().isEmpty());
    QVERIFY(fallback.Folder().startsWith(own + QLatin1Char('/')));

    TRunFolders none({shared, Path("missing")});
    const QString failure = none.MakeRunFolder();
    QVERIFY2(failure.contains(QStringLiteral("%1: в папку %1 могут писать другие пользователи").arg(shared)),
             qPrintable(failure));
    QVERIFY2(failure.contains(QStringLiteral("%1: папки нет").arg(Path("missing"))), qPrintable(failure));
    QVERIFY2(failure.contains(QStringLiteral("TMPDIR")) && failure.contains(QStringLiteral("XDG_RUNTIME_DIR")),
             qPrintable(failure));
}

// The private folder made, then changed in one way only: each check alone
// refuses it, before a run and before a start.
void TestRunFolders::eachCheckOfThePrivateFolderRefusesAlone_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("mode") << "mode";
    QTest::newRow("a link in its place") << "link";
    QTest::newRow("another folder, the inode") << "inode";
    QTest::newRow("owner") << "owner";
    QTest::newRow("a file in its place") << "file";
}

void TestRunFolders::eachCheckOfThePrivateFolderRefusesAlone()
{
    QFETCH(QString, change);
    if (change == QLatin1String("owner") && geteuid() != 0)
        QSKIP("needs root to give a folder to another user");
    const QString parent = Path("parent");
    QVERIFY(MakeFolder(parent, 0700));
    for (const bool beforeStart : {false, true}) {
        TRunFolders folders({parent});
        QVERIFY(folders.MakeRunFolder().isEmpty());
        const QString root = folders.PrivateFolder();
        const QByteArray path = root.toLocal8Bit();
        const QString away = root + QStringLiteral(".away");
        if (change == QLatin1String("mode")) {
            QVERIFY(chmod(path.constData(), 0750) == 0);
        } else if (change == QLatin1String("link")) {
            // The same folder, through a link: only lstat tells.
            QVERIFY(QDir().rename(root, away));
            QVERIFY(QFile::link(away, root));
        } else if (change == QLatin1String("inode")) {
            QVERIFY(QDir().rename(root, away));
            QVERIFY(MakeFolder(root, 0700));
        } else if (change == QLatin1String("owner")) {
            QVERIFY(chown(path.constData(), kNobody, kNobody) == 0);
        } else {
            QVERIFY(QDir().rename(root, away));
            Write(root, "x");
        }
        const QString failure = beforeStart ? folders.CheckBeforeStart() : folders.MakeRunFolder();
        QVERIFY2(failure.contains(QStringLiteral("подменена")) && failure.contains(root), qPrintable(failure));
        QFile::remove(root);
        QDir(root).removeRecursively();
        QDir(away).removeRecursively();
    }
}

// Only folders named as Kodrel names them, of this user, of instances that
// no longer run, are swept; a link of such a name is not followed.
void TestRunFolders::leftFoldersAreSweptByNameOwnerAndProcess()
{
    const QString parent = Path("parent");
    QVERIFY(MakeFolder(parent, 0700));
    const qint64 dead = DeadProcess();
    const QString victim = Path("victim");
    QVERIFY(MakeFolder(victim, 0700));
    Write(victim + QStringLiteral("/homework.pas"), "begin end.\n");
    // Another instance that still runs.
    QProcess live;
    live.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(live.waitForStarted());
    const struct {
        QString Name;
        bool Swept;
    } cases[] = {
        {QStringLiteral("kodrel-run-%1-aB3dE6").arg(dead), true},
        {QStringLiteral("kodrel-run-%1-aB3dE").arg(dead), false},
        {QStringLiteral("kodrel-run-%1-aB3dE6x").arg(dead), false},
        {QStringLiteral("kodrel-run-%1x-aB3dE6").arg(dead), false},
        {QStringLiteral("kodrel-run-%1-aB3d.6").arg(dead), false},
        {QStringLiteral("kodrel-run--aB3dE6"), false},
        {QStringLiteral("xkodrel-run-%1-aB3dE6").arg(dead), false},
        {QStringLiteral("kodrel-run-%1-aB3dE6").arg(QCoreApplication::applicationPid()), false},
        {QStringLiteral("kodrel-run-%1-aB3dE6").arg(live.processId()), false},
    };
    for (const auto& c : cases) {
        QVERIFY(MakeFolder(parent + QLatin1Char('/') + c.Name + QStringLiteral("/run-1"), 0700));
        Write(parent + QLatin1Char('/') + c.Name + QStringLiteral("/run-1/prog.pas"), "begin end.\n");
    }
    // Inside a swept folder, a link is removed, not followed.
    QVERIFY(QFile::link(victim, parent + QLatin1Char('/') + cases[0].Name + QStringLiteral("/run-1/link")));
    // A link of Kodrel's name, to the user's folder.
    const QString linked = parent + QStringLiteral("/kodrel-run-%1-lInKed").arg(dead);
    QVERIFY(QFile::link(victim, linked));
    const QString others = parent + QStringLiteral("/kodrel-run-%1-oThErS").arg(dead);
    const bool root = geteuid() == 0;
    if (root) {
        QVERIFY(MakeFolder(others, 0700));
        QVERIFY(chown(others.toLocal8Bit().constData(), kNobody, kNobody) == 0);
    }
    TRunFolders::RemoveLeftFolders({parent});
    for (const auto& c : cases)
        QVERIFY2(QFileInfo::exists(parent + QLatin1Char('/') + c.Name) != c.Swept, qPrintable(c.Name));
    QVERIFY(QFileInfo(linked).isSymLink());
    QVERIFY(QFileInfo::exists(victim + QStringLiteral("/homework.pas")));
    if (root)
        QVERIFY(QFileInfo::exists(others));
    live.kill();
    live.waitForFinished();
}

// Removed only while it is the folder made: another folder put under its
// name (another identity) stays.
void TestRunFolders::removalTakesOnlyTheFolderOfItsIdentity()
{
    const QString parent = Path("parent");
    QVERIFY(MakeFolder(parent, 0700));
    std::string made, error;
    kodrel::os::TFolderIdentity identity;
    QVERIFY(kodrel::os::MakePrivateFolder(parent.toStdString(), "kodrel-run-1-", made, identity, error));
    const QString name = QFileInfo(QString::fromStdString(made)).fileName();
    QVERIFY(QDir().rename(QString::fromStdString(made), Path("away")));
    QVERIFY(MakeFolder(QString::fromStdString(made), 0700));
    Write(QString::fromStdString(made) + QStringLiteral("/keep"), "x");
    QVERIFY(!kodrel::os::RemoveOwnFolder(parent.toStdString(), name.toStdString(), &identity));
    QVERIFY(QFileInfo::exists(QString::fromStdString(made) + QStringLiteral("/keep")));
    QVERIFY(QDir().rename(QString::fromStdString(made), Path("other")));
    QVERIFY(QDir().rename(Path("away"), QString::fromStdString(made)));
    QVERIFY(kodrel::os::RemoveOwnFolder(parent.toStdString(), name.toStdString(), &identity));
    QVERIFY(!QFileInfo::exists(QString::fromStdString(made)));
}

// A parent that others may write without the sticky bit is not swept at
// all: another user could swap a name there between two steps.
void TestRunFolders::folderOthersMayChangeIsNotSwept()
{
    const QString parent = Path("shared");
    QVERIFY(MakeFolder(parent, 0777));
    const QString left = parent + QStringLiteral("/kodrel-run-%1-aB3dE6").arg(DeadProcess());
    QVERIFY(MakeFolder(left, 0700));
    TRunFolders::RemoveLeftFolders({parent});
    QVERIFY(QFileInfo::exists(left));
    QVERIFY(chmod(parent.toLocal8Bit().constData(), 01777) == 0);
    TRunFolders::RemoveLeftFolders({parent});
    QVERIFY(!QFileInfo::exists(left));
}

// While the sweep runs, another thread swaps a left folder's name, and the
// name of a folder inside it, with a link to the user's folder, over and
// over: the user's files stay, whatever step the swap meets.
void TestRunFolders::sweepFollowsNoLinkSwappedInWhileItRuns()
{
    const QString parent = Path("parent");
    QVERIFY(MakeFolder(parent, 0700));
    const QString victim = Path("victim");
    QVERIFY(MakeFolder(victim, 0700));
    for (int i = 0; i < 20; ++i)
        Write(victim + QStringLiteral("/file-%1").arg(i), "the user's\n");
    const qint64 dead = DeadProcess();
    for (int round = 0; round < 200; ++round) {
        const QString left = parent + QStringLiteral("/kodrel-run-%1-aB3dE%2").arg(dead).arg(round % 10);
        const QString inner = left + QStringLiteral("/run-1");
        QVERIFY(MakeFolder(inner, 0700));
        for (int i = 0; i < 20; ++i)
            Write(inner + QStringLiteral("/f%1").arg(i), "x");
        std::atomic<bool> stop{false};
        std::thread swapper([&] {
            const QByteArray top = left.toLocal8Bit(), topAway = (left + QStringLiteral(".x")).toLocal8Bit();
            const QByteArray in = inner.toLocal8Bit(), inAway = (left + QStringLiteral("/x")).toLocal8Bit();
            const QByteArray target = victim.toLocal8Bit();
            for (int n = 0; !stop; ++n) {
                const bool outer = n % 2 == 0;
                const QByteArray& name = outer ? top : in;
                const QByteArray& away = outer ? topAway : inAway;
                if (rename(name.constData(), away.constData()) != 0)
                    continue;
                if (symlink(target.constData(), name.constData()) == 0) {
                    std::this_thread::yield();
                    unlink(name.constData());
                }
                rename(away.constData(), name.constData());
            }
        });
        for (int i = 0; i < 5 && QFileInfo::exists(left); ++i)
            TRunFolders::RemoveLeftFolders({parent});
        stop = true;
        swapper.join();
        QCOMPARE(QDir(victim).entryList(QDir::Files).size(), 20);
        QFile::remove(left + QStringLiteral(".x"));
        QDir(left + QStringLiteral(".x")).removeRecursively();
        QDir(left).removeRecursively();
    }
}

// The instance's own folder goes at its end, a link inside it removed and
// not followed; one swapped for a link is left alone, and what it names too.
void TestRunFolders::ownFolderGoesWithoutFollowingALink()
{
    const QString parent = Path("parent");
    QVERIFY(MakeFolder(parent, 0700));
    const QString victim = Path("victim");
    QVERIFY(MakeFolder(victim, 0700));
    Write(victim + QStringLiteral("/homework.pas"), "begin end.\n");
    QString root;
    {
        TRunFolders folders({parent});
        QVERIFY(folders.MakeRunFolder().isEmpty());
        root = folders.PrivateFolder();
        QVERIFY(QFile::link(victim, folders.Folder() + QStringLiteral("/link")));
    }
    QVERIFY(!QFileInfo::exists(root));
    QVERIFY(QFileInfo::exists(victim + QStringLiteral("/homework.pas")));
    {
        TRunFolders folders({parent});
        QVERIFY(folders.MakeRunFolder().isEmpty());
        root = folders.PrivateFolder();
        QVERIFY(QDir(root).removeRecursively());
        QVERIFY(QFile::link(victim, root));
    }
    QVERIFY(QFileInfo(root).isSymLink());
    QVERIFY(QFileInfo::exists(victim + QStringLiteral("/homework.pas")));
}

// A run's folder goes alone; a folder outside the private folder is not
// taken for one.
void TestRunFolders::runFolderGoesAlone()
{
    const QString parent = Path("parent");
    QVERIFY(MakeFolder(parent, 0700));
    TRunFolders folders({parent});
    QVERIFY(folders.MakeRunFolder().isEmpty());
    const QString first = folders.Folder();
    QVERIFY(folders.WriteFile(QStringLiteral("prog.pas"), "begin end.\n").isEmpty());
    QVERIFY(folders.MakeRunFolder().isEmpty());
    const QString second = folders.Folder();
    QVERIFY(first != second);
    folders.RemoveRunFolder(first);
    QVERIFY(!QFileInfo::exists(first));
    QVERIFY(QFileInfo(second).isDir());
    // Of the same name as the second.
    const QString outside = Path("outside/") + QFileInfo(second).fileName();
    QVERIFY(MakeFolder(outside, 0700));
    folders.RemoveRunFolder(outside);
    QVERIFY(QFileInfo(outside).isDir());
    QVERIFY(QFileInfo(second).isDir());
}

// Read as a regular file only: a link, a FIFO or a folder in its place is
// no report, and nothing waits on it.
void TestRunFolders::reportIsReadOnlyAsARegularFile()
{
    const QString run = Path("run");
    QVERIFY(MakeFolder(run, 0700));
    const QString report = run + QStringLiteral("/report");
    Write(report, "started\nend exit 0\n");
    QCOMPARE(ReadReport(run).End, kodrel::run::TEnd::Exit);
    QVERIFY(QFile::remove(report));
    Write(Path("planted"), "started\nend exit 0\n");
    QVERIFY(QFile::link(Path("planted"), report));
    QCOMPARE(ReadReport(run).Started, false);
    QVERIFY(QFile::remove(report));
    QVERIFY(mkfifo(report.toLocal8Bit().constData(), 0600) == 0);
    QCOMPARE(ReadReport(run).Started, false);
    // One with a report waiting in it.
    QFile fifo(report);
    QVERIFY(fifo.open(QIODevice::ReadWrite));
    QVERIFY(fifo.write("started\n") == 8 && fifo.flush());
    QCOMPARE(ReadReport(run).Started, false);
    fifo.close();
    QVERIFY(QFile::remove(report));
    QVERIFY(MakeFolder(report, 0700));
    QCOMPARE(ReadReport(run).Started, false);
}

QTEST_GUILESS_MAIN(TestRunFolders)
#include "run_folders_test.moc"
