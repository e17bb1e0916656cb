// The compiler's process on its own: stand-in compilers (shell scripts)
// that print up to and past each bound, hang, crash or cannot start.

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "CompilerProcess.h"

Q_DECLARE_METATYPE(TCompilerProcess::TResult)

class TestCompilerProcess : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void outputUpToItsBoundsIsRead_data();
    void outputUpToItsBoundsIsRead();
    void longLineIsKeptInPart();
    void compilerPastItsTimeLimitIsStopped();
    void compilerThatCannotStartIsReported();
    void crashIsTold();
    void compilerThatReadsItsInputEndsAtOnce();
    void whatTheCompilerLeavesRunningEndsWithIt();

private:
    // Runs a stand-in compiler with `script` as its body; true when one of
    // the two signals came.
    bool Compile(const QByteArray& script, int timeLimit = 60000);
    QTemporaryDir folder;
    std::unique_ptr<TCompilerProcess> compiler;
    std::unique_ptr<QSignalSpy> finished;
    std::unique_ptr<QSignalSpy> failed;
};

void TestCompilerProcess::initTestCase()
{
    qRegisterMetaType<TCompilerProcess::TResult>();
    QVERIFY(folder.isValid());
}

bool TestCompilerProcess::Compile(const QByteArray& script, int timeLimit)
{
    const QString path = folder.filePath(QStringLiteral("fpc"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write("#!/bin/sh\n" + script) < 0)
        return false;
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    compiler = std::make_unique<TCompilerProcess>();
    finished = std::make_unique<QSignalSpy>(compiler.get(), &TCompilerProcess::Finished);
    failed = std::make_unique<QSignalSpy>(compiler.get(), &TCompilerProcess::Failed);
    compiler->Start(path, {QStringLiteral("prog.pas")}, folder.path(), QStringLiteral("prog.pas"), TCompilerKindWords(),
                    timeLimit);
    for (int i = 0; i < 3000 && finished->isEmpty() && failed->isEmpty(); ++i)
        QTest::qWait(10);
    return finished->size() + failed->size() == 1;
}

// 5000 messages and 4 MB of output are the most taken; one more is stopped.
void TestCompilerProcess::outputUpToItsBoundsIsRead_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<int>("messages");
    const QByteArray notes = "yes 'prog.pas(1,1) Note: (5024) x' | head -n ";
    QTest::newRow("5000 messages") << notes + "5000\nexit 1\n" << false << 5000;
    QTest::newRow("5001 messages") << notes + "5001\nexit 1\n" << true << 0;
    // Lines of eight bytes, no message among them.
    QTest::newRow("4 MB") << QByteArray("yes xxxxxxx | head -c 4194304\nexit 1\n") << false << 0;
    QTest::newRow("4 MB and a byte") << QByteArray("yes xxxxxxx | head -c 4194305\nexit 1\n") << true << 0;
}

void TestCompilerProcess::outputUpToItsBoundsIsRead()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, stopped);
    QFETCH(int, messages);
    QVERIFY(Compile(script));
    if (stopped) {
        QCOMPARE(failed->size(), 1);
        const QString message = failed->at(0).at(0).toString();
        QVERIFY2(message.contains(QStringLiteral("вывел слишком много (больше 4 МБ или 5000 сообщений)")),
                 qPrintable(message));
        return;
    }
    QCOMPARE(finished->size(), 1);
    const auto result = finished->at(0).at(0).value<TCompilerProcess::TResult>();
    QCOMPARE(result.Messages.size(), messages);
    QCOMPARE(result.ExitCode, 1);
}

// A line is kept up to 64 KiB: a longer message keeps its start, and the
// rest of its line is dropped.
void TestCompilerProcess::longLineIsKeptInPart()
{
    QVERIFY(Compile("printf 'prog.pas(2,3) Error: (3203) '\nhead -c 300000 /dev/zero | tr '\\0' x\n"
                    "echo\necho 'prog.pas(4,1) Error: (3203) y'\nexit 1\n"));
    QCOMPARE(finished->size(), 1);
    const auto result = finished->at(0).at(0).value<TCompilerProcess::TResult>();
    QCOMPARE(result.Messages.size(), 2);
    QCOMPARE(result.Messages[0].Line, 2);
    QVERIFY2(result.Messages[0].Text.size() <= 65536, qPrintable(QString::number(result.Messages[0].Text.size())));
    QVERIFY(result.Messages[0].Text.size() > 60000);
    QCOMPARE(result.Messages[1].Line, 4);
    // The rest of the long line is no line of its own.
    QCOMPARE(result.LastLines.count(QLatin1Char('\n')), 1);
}

void TestCompilerProcess::compilerPastItsTimeLimitIsStopped()
{
    QVERIFY(Compile("sleep 30\n", 300));
    QCOMPARE(failed->size(), 1);
    const QString message = failed->at(0).at(0).toString();
    QVERIFY2(message.contains(QStringLiteral("не завершил работу за 0.3 с и был остановлен")), qPrintable(message));
}

void TestCompilerProcess::compilerThatCannotStartIsReported()
{
    compiler = std::make_unique<TCompilerProcess>();
    failed = std::make_unique<QSignalSpy>(compiler.get(), &TCompilerProcess::Failed);
    compiler->Start(folder.filePath(QStringLiteral("no-such-compiler")), {}, folder.path(), QStringLiteral("prog.pas"),
                    TCompilerKindWords(), 60000);
    QTRY_COMPARE(failed->size(), 1);
    QVERIFY2(failed->at(0).at(0).toString().startsWith(QStringLiteral("Не удалось запустить компилятор «")),
             qPrintable(failed->at(0).at(0).toString()));
    QVERIFY(!compiler->Running());
}

void TestCompilerProcess::crashIsTold()
{
    QVERIFY(Compile("echo 'Compiling prog.pas'\nkill -SEGV $$\n"));
    QCOMPARE(finished->size(), 1);
    const auto result = finished->at(0).at(0).value<TCompilerProcess::TResult>();
    QVERIFY(result.Crashed);
    QCOMPARE(result.ExitCode, 11);
    QCOMPARE(result.LastLines, QStringLiteral("Compiling prog.pas"));
}

// Its input is the null device: a compiler that reads it reads nothing and
// goes on at once, instead of waiting for the time limit.
void TestCompilerProcess::compilerThatReadsItsInputEndsAtOnce()
{
    QElapsedTimer clock;
    clock.start();
    QVERIFY(Compile("cat\necho 'prog.pas(1,1) Note: (5024) read it all'\nexit 0\n", 30000));
    QCOMPARE(finished->size(), 1);
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(finished->at(0).at(0).value<TCompilerProcess::TResult>().Messages.size(), 1);
}

// A compiler that ends but leaves a child in its group: the child is
// stopped as the compiler's end is told.
void TestCompilerProcess::whatTheCompilerLeavesRunningEndsWithIt()
{
    const QString pidFile = folder.filePath(QStringLiteral("left.pid"));
    QVERIFY(Compile("sleep 300 &\necho $! > '" + pidFile.toLocal8Bit() + "'\nexit 0\n"));
    QCOMPARE(finished->size(), 1);
    QFile pid(pidFile);
    QVERIFY(pid.open(QIODevice::ReadOnly));
    const QString stat = QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid.readAll().trimmed()));
    const auto gone = [&stat] {
        QFile file(stat);
        return !file.open(QIODevice::ReadOnly) || file.readAll().contains(") Z ");
    };
    QTRY_VERIFY(gone());
}

QTEST_GUILESS_MAIN(TestCompilerProcess)
#include "compiler_process_test.moc"
