// Where F9 finds Free Pascal, what the box says when it finds none, the
// message file of the compiler shipped for Windows, and the compiler's
// output read as text. The Windows cases run under Wine.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "CompilerLocation.h"
#include "CompilerOutput.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// An environment variable set for a test, put back afterwards.
class TVariable {
public:
    TVariable(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~TVariable()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// An empty file that the system takes for a program.
void MakeProgram(const QString& path)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

}  // namespace

class TestCompilerLocation : public QObject {
    Q_OBJECT

private slots:
    void searchOrder_data();
    void searchOrder();
    void missingCompilerNamesWhereItLooked();
    void namedCompilerIsTheOnlyOneLookedFor();
    void shippedCompilerHasItsRussianMessages();
    void outputIsReadInItsCodePage();
};

// The folders a case fills: the application's (kodrel.exe and its fpc
// folder), the system drive's (FPC and lazarus) and one on PATH.
void TestCompilerLocation::searchOrder_data()
{
    QTest::addColumn<QStringList>("present");  // programs made, relative to the case's folder
    QTest::addColumn<QString>("found");        // the one expected, empty when none
#ifdef Q_OS_WIN
    const QString shipped = QStringLiteral("app/fpc/bin/x86_64-win64/ppcx64.exe");
    const QString onPath = QStringLiteral("path/fpc.exe");
    const QString fpc64 = QStringLiteral("drive/FPC/3.2.2/bin/x86_64-win64/fpc.exe");
    const QString fpc32 = QStringLiteral("drive/FPC/3.2.2/bin/i386-win32/fpc.exe");
    const QString older = QStringLiteral("drive/FPC/3.0.4/bin/x86_64-win64/fpc.exe");
    const QString newer = QStringLiteral("drive/FPC/3.10.0/bin/i386-win32/fpc.exe");
    const QString lazarus = QStringLiteral("drive/lazarus/fpc/3.2.2/bin/x86_64-win64/fpc.exe");
    QTest::newRow("shipped before PATH") << QStringList{shipped, onPath, fpc64, lazarus} << shipped;
    QTest::newRow("PATH before FPC") << QStringList{onPath, fpc64, lazarus} << onPath;
    QTest::newRow("FPC before Lazarus") << QStringList{fpc64, lazarus} << fpc64;
    QTest::newRow("64-bit before 32-bit") << QStringList{fpc32, fpc64} << fpc64;
    QTest::newRow("32-bit alone") << QStringList{fpc32} << fpc32;
    QTest::newRow("newest version, by its numbers") << QStringList{older, fpc64, newer} << newer;
    QTest::newRow("Lazarus alone") << QStringList{lazarus} << lazarus;
    QTest::newRow("nothing") << QStringList{} << QString();
#else
    QTest::newRow("PATH") << QStringList{QStringLiteral("path/fpc")} << QStringLiteral("path/fpc");
    QTest::newRow("nothing") << QStringList{} << QString();
#endif
}

void TestCompilerLocation::searchOrder()
{
    QFETCH(QStringList, present);
    QFETCH(QString, found);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir root(folder.path());
    for (const QString& program : present)
        MakeProgram(root.filePath(program));
    QVERIFY(root.mkpath(QStringLiteral("path")));
    TVariable named("KODREL_FPC", QByteArray());
    TVariable path("PATH", Native(root.filePath(QStringLiteral("path"))).toLocal8Bit());
    const TFoundCompiler compiler =
        FindCompiler({root.filePath(QStringLiteral("app")), root.filePath(QStringLiteral("drive"))});
    if (found.isEmpty()) {
        QVERIFY2(compiler.Path.isEmpty(), qPrintable(compiler.Path));
        QVERIFY(!compiler.Failure.isEmpty());
    } else {
        QCOMPARE(QDir::cleanPath(compiler.Path), QDir::cleanPath(root.filePath(found)));
        QVERIFY(compiler.Failure.isEmpty());
    }
}

void TestCompilerLocation::missingCompilerNamesWhereItLooked()
{
    QTemporaryDir folder;
    const QDir root(folder.path());
    QVERIFY(root.mkpath(QStringLiteral("path")));
    TVariable named("KODREL_FPC", QByteArray());
    TVariable path("PATH", Native(root.filePath(QStringLiteral("path"))).toLocal8Bit());
    const TFoundCompiler compiler =
        FindCompiler({root.filePath(QStringLiteral("app")), root.filePath(QStringLiteral("drive"))});
    QVERIFY(compiler.Path.isEmpty());
    const QString& text = compiler.Failure;
#ifdef Q_OS_WIN
    for (const QString& place :
         {root.filePath(QStringLiteral("app/fpc/bin/x86_64-win64/ppcx64.exe")), QStringLiteral("PATH"),
          root.filePath(QStringLiteral("drive/FPC/<версия>/bin/x86_64-win64/fpc.exe")),
          root.filePath(QStringLiteral("drive/FPC/<версия>/bin/i386-win32/fpc.exe")),
          root.filePath(QStringLiteral("drive/lazarus/fpc/<версия>/bin/x86_64-win64/fpc.exe")),
          root.filePath(QStringLiteral("drive/lazarus/fpc/<версия>/bin/i386-win32/fpc.exe"))})
        QVERIFY2(text.contains(Native(place)), qPrintable(place + QStringLiteral("\nnot in:\n") + text));
    // What to do on Windows, not on Debian.
    for (const char* hint : {"переустановите Kodrel", "KODREL_FPC", "freepascal.org", "C:\\FPC", "переменных среды"})
        QVERIFY2(text.contains(QString::fromUtf8(hint)), hint);
    QVERIFY2(!text.contains(QStringLiteral("apt")), qPrintable(text));
#else
    QVERIFY2(text.contains(Native(root.filePath(QStringLiteral("path")))), qPrintable(text));
    for (const char* hint : {"sudo apt install fp-compiler", "KODREL_FPC", "freepascal.org"})
        QVERIFY2(text.contains(QString::fromUtf8(hint)), hint);
#endif
}

// A compiler that KODREL_FPC names is used, or reported missing: no other
// one is taken in its place.
void TestCompilerLocation::namedCompilerIsTheOnlyOneLookedFor()
{
    QTemporaryDir folder;
    const QDir root(folder.path());
#ifdef Q_OS_WIN
    const QString other = root.filePath(QStringLiteral("app/fpc/bin/x86_64-win64/ppcx64.exe"));
    const QString chosen = root.filePath(QStringLiteral("chosen/ppcx64.exe"));
#else
    const QString other = root.filePath(QStringLiteral("path/fpc"));
    const QString chosen = root.filePath(QStringLiteral("chosen/ppcx64"));
#endif
    MakeProgram(other);
    MakeProgram(chosen);
    QVERIFY(root.mkpath(QStringLiteral("path")));
    TVariable path("PATH", Native(root.filePath(QStringLiteral("path"))).toLocal8Bit());
    const TCompilerSearch search{root.filePath(QStringLiteral("app")), root.filePath(QStringLiteral("drive"))};
    {
        TVariable named("KODREL_FPC", Native(chosen).toLocal8Bit());
        QCOMPARE(QDir::cleanPath(FindCompiler(search).Path), QDir::cleanPath(chosen));
    }
    const QString missing = root.filePath(QStringLiteral("chosen/no-such-compiler"));
    TVariable named("KODREL_FPC", Native(missing).toLocal8Bit());
    const TFoundCompiler compiler = FindCompiler(search);
    QVERIFY2(compiler.Path.isEmpty(), qPrintable(compiler.Path));
    QVERIFY2(compiler.Failure.contains(QStringLiteral("KODREL_FPC")) && compiler.Failure.contains(Native(missing)),
             qPrintable(compiler.Failure));
}

// The shipped folder is laid out as a Free Pascal installation is: the
// Russian messages two folders above the compiler.
void TestCompilerLocation::shippedCompilerHasItsRussianMessages()
{
    QTemporaryDir folder;
    const QDir root(folder.path());
    const QString compiler = root.filePath(QStringLiteral("fpc/bin/x86_64-win64/ppcx64.exe"));
    MakeProgram(compiler);
    QCOMPARE(FindMessageFile(compiler), QString());
    QVERIFY(root.mkpath(QStringLiteral("fpc/msg")));
    QFile messages(root.filePath(QStringLiteral("fpc/msg/errorru.msg")));
    QVERIFY(messages.open(QIODevice::WriteOnly));
    messages.close();
    QCOMPARE(QDir::cleanPath(FindMessageFile(compiler)), QDir::cleanPath(messages.fileName()));
}

// UTF-8, as Free Pascal writes on Linux and the shipped compiler into a pipe
// on Windows; there another installation of Free Pascal writes in the code
// page of its console, which is read as such.
void TestCompilerLocation::outputIsReadInItsCodePage()
{
    const QString russian = QStringLiteral("prog.pas(5,3) Фатально: (2003) Синтаксическая ошибка, ожидается \";\"");
    QCOMPARE(DecodeCompilerLine(russian.toUtf8()), russian);
    QCOMPARE(DecodeCompilerLine("prog.pas(4,8) Error: (3203) Illegal expression"),
             QStringLiteral("prog.pas(4,8) Error: (3203) Illegal expression"));
    // A line cut inside a letter keeps what came before it.
    QCOMPARE(DecodeCompilerLine(QStringLiteral("Ошибка").toUtf8().chopped(1)), QStringLiteral("Ошибк"));
#ifdef Q_OS_WIN
    // Free Pascal's run-time library writes its output in the code page of
    // the process's console, into a pipe too: this process's console, which
    // the programs it starts share, else the OEM one of the hidden console
    // they get. Whatever that code page is under the test (Wine's follows
    // its locale), one of these texts is in it and is not UTF-8 there.
    UINT codePage = GetConsoleOutputCP();
    if (codePage == 0)
        codePage = GetOEMCP();
    int tried = 0;
    for (const QString& text : {QStringLiteral("Фатально: Компиляция прервана"), QStringLiteral("Größe: Fehler"),
                                QStringLiteral("Erreur: à la ligne")}) {
        const std::wstring wide = text.toStdWString();
        BOOL lost = FALSE;
        QByteArray bytes(int(wide.size()) * 4, '\0');
        bytes.resize(WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), bytes.data(),
                                         int(bytes.size()), nullptr, &lost));
        if (lost || bytes.isEmpty() || QString::fromUtf8(bytes) == text)
            continue;
        ++tried;
        QCOMPARE(DecodeCompilerLine(bytes), text);
    }
    QVERIFY2(tried > 0, "no text of the console's code page to try");
#endif
}

QTEST_GUILESS_MAIN(TestCompilerLocation)
#include "compiler_location_test.moc"
