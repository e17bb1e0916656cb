// Free Pascal's output as the run feature reads it, line by line, in English
// and in the words of the Russian message file.

#include <QFile>
#include <QTest>

#include "CompilerOutput.h"

namespace {

// Feeds lines of compiler output to the parser and checks which become messages, with what kind,
// place and text, and which are told as failures of the compiler's tools. The single lines are a
// table, each row parsed afresh by one test function; a whole output then checks the order of
// messages and the choice of the first error. Russian kind words are read from the message file at
// this path, so the checks that need them are skipped where it is not installed. English words are
// known without it.
const QString kRussianFile = QStringLiteral("/usr/lib/x86_64-linux-gnu/fpc/3.2.2/msg/errorru.msg");

}  // namespace

// Qt Test runs the private slots in the order of their declaration; lines_data is not a test
// itself but supplies the rows for lines.
class TestCompilerOutput : public QObject {
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void caretGoesToTheFirstErrorNotTheFirstMessage();
    void kindWordsComeFromTheMessageFile();
};

void TestCompilerOutput::lines_data()
{
    QTest::addColumn<QString>("line");
    // Rows with false here carry 0, 0, 0 and an empty text as fillers, which lines() does not
    // compare. The last column, toolFailure, is compared for them as well.
    QTest::addColumn<bool>("listed");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("toolFailure");
    // Copied into int because the "kind" column is declared int, and Qt Test demands that a
    // streamed value has exactly its column's type.
    const int E = TCompilerMessage::Error, F = TCompilerMessage::Fatal, W = TCompilerMessage::Warning,
              N = TCompilerMessage::Note, H = TCompilerMessage::Hint;
    // The number in brackets is cut from the shown text; the place and the kind word stay.
    QTest::newRow("error") << "prog.pas(4,8) Error: (3203) Illegal expression" << true << E << 4 << 8
                           << "prog.pas(4,8) Error: Illegal expression" << false;
    QTest::newRow("error without number") << "prog.pas(4,8) Error: Illegal expression" << true << E << 4 << 8
                                          << "prog.pas(4,8) Error: Illegal expression" << false;
    QTest::newRow("fatal alone, a missing ;") << "prog.pas(7,3) Fatal: (2003) Syntax error, \";\" expected but \"END\" found"
                                              << true << F << 7 << 3
                                              << "prog.pas(7,3) Fatal: Syntax error, \";\" expected but \"END\" found" << false;
    QTest::newRow("warning") << "prog.pas(3,12) Warning: (5037) Variable \"x\" does not seem to be initialized" << true << W
                             << 3 << 12 << "prog.pas(3,12) Warning: Variable \"x\" does not seem to be initialized" << false;
    QTest::newRow("note") << "prog.pas(2,5) Note: (5025) Local variable \"i\" not used" << true << N << 2 << 5
                          << "prog.pas(2,5) Note: Local variable \"i\" not used" << false;
    QTest::newRow("hint") << "prog.pas(1,1) Hint: (5023) Unit \"crt\" not used in prog" << true << H << 1 << 1
                          << "prog.pas(1,1) Hint: Unit \"crt\" not used in prog" << false;
    // A place without a column gives column 0.
    QTest::newRow("no column") << "prog.pas(6) Error: (1234) Something" << true << E << 6 << 0
                               << "prog.pas(6) Error: Something" << false;
    QTest::newRow("CR LF") << "prog.pas(4,8) Error: (3203) Illegal expression\r" << true << E << 4 << 8
                           << "prog.pas(4,8) Error: Illegal expression" << false;
    // Well formed, but the place names crt.pp while lines() asks for prog.pas, so it is not
    // listed.
    QTest::newRow("another file") << "crt.pp(10,2) Error: (3203) Illegal expression" << false << 0 << 0 << 0 << ""
                                  << false;
    // The summary has a place in prog.pas and a kind word like a real error, yet must be left out,
    // or it would count as one more error.
    QTest::newRow("summary with a place")
        << "prog.pas(4,4) Fatal: (10026) There were 1 errors compiling module, stopping" << false << 0 << 0 << 0 << ""
        << false;
    // Without 10026 in the line, the summary has to be known by its text.
    QTest::newRow("summary without number")
        << "prog.pas(6) Fatal: There were 2 errors compiling module, stopping" << false << 0 << 0 << 0 << "" << false;
    QTest::newRow("aborted") << "Fatal: (1018) Compilation aborted" << false << 0 << 0 << 0 << "" << false;
    QTest::newRow("information") << "(3104) Compiling prog.pas" << false << 0 << 0 << 0 << "" << false;
    // The place and kind are those of an ordinary error, but 9016 makes it a tool failure, so it
    // is flagged instead of listed.
    QTest::newRow("linker missing") << "prog.pas(3,1) Error: (9016) Util ld not found, switching to external linking"
                                    << false << 0 << 0 << 0 << "" << true;
    QTest::newRow("linking failed") << "prog.pas(20,1) Error: Error while linking" << false << 0 << 0 << 0 << "" << true;
    // A tool failure is flagged even when the line has no place.
    QTest::newRow("object file") << "Error: (9003) Can't create object file: prog.o (error code: 28)" << false << 0 << 0
                                 << 0 << "" << true;
    QTest::newRow("Russian error") << "prog.pas(4,8) Ошибка: (3203) Недопустимое выражение" << true << E << 4 << 8
                                   << "prog.pas(4,8) Ошибка: Недопустимое выражение" << false;
    // Some letters in the Russian words here are Latin lookalikes. They are the same in the line
    // and in the expected text, so retyping just one of the two breaks the comparison.
    QTest::newRow("Russian warning") << "prog.pas(3,12) Внимание: (5037) Пеpеменная \"x\" не инициализиpована" << true << W
                                     << 3 << 12 << "prog.pas(3,12) Внимание: Пеpеменная \"x\" не инициализиpована" << false;
    QTest::newRow("Russian fatal") << "prog.pas(7,3) Фатально: (2003) Синтаксическая ошибка" << true << F << 7 << 3
                                   << "prog.pas(7,3) Фатально: Синтаксическая ошибка" << false;
    QTest::newRow("Russian note") << "prog.pas(2,5) Заметка: (5025) x" << true << N << 2 << 5
                                  << "prog.pas(2,5) Заметка: x" << false;
    QTest::newRow("Russian hint") << "prog.pas(2,5) Подсказка: (5023) x" << true << H << 2 << 5
                                  << "prog.pas(2,5) Подсказка: x" << false;
    QTest::newRow("Russian summary")
        << "prog.pas(6) Фатально: (10026) Пpи компиляции модyля произошло 1 ошибок, работа прервана" << false << 0 << 0
        << 0 << "" << false;
    // The English wording is absent, so the number 9016 is what marks the failure.
    QTest::newRow("Russian linker") << "prog.pas(3,1) Ошибка: (9016) Утилита ld не найдена" << false << 0 << 0 << 0 << ""
                                    << true;
}

void TestCompilerOutput::lines()
{
    // The skip goes by the row's name and ends that row alone: a new row that needs the Russian
    // words must have a name starting with "Russian".
    if (!QFile::exists(kRussianFile) && QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("Russian")))
        QSKIP("Free Pascal's Russian message file is not installed");
    QFETCH(QString, line);
    QFETCH(bool, listed);
    QFETCH(int, kind);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, shown);
    QFETCH(bool, toolFailure);
    TCompilerKindWords words;
    // Fails if the file is there but cannot be loaded; if it is absent, the English rows go on
    // without it.
    QVERIFY(words.AddMessageFile(kRussianFile) || !QFile::exists(kRussianFile));
    const TCompilerLine parsed = ParseCompilerLine(line, QStringLiteral("prog.pas"), words);
    // QCOMPARE returns on a mismatch, so past the early return below the optional is sure to hold
    // a message.
    QCOMPARE(parsed.Message.has_value(), listed);
    QCOMPARE(parsed.ToolFailure, toolFailure);
    if (!listed)
        return;
    QCOMPARE(int(parsed.Message->Kind), kind);
    QCOMPARE(parsed.Message->Line, row);
    QCOMPARE(parsed.Message->Column, column);
    QCOMPARE(parsed.Message->Text, shown);
}

// Warnings and notes before the first error are listed first, but the first
// error is the first message that IsError.
void TestCompilerOutput::caretGoesToTheFirstErrorNotTheFirstMessage()
{
    // Of the seven lines four are kept: the note, the warning, the error and the fatal one. The
    // "Compiling" line, the summary and "Compilation aborted" drop out. One line ends in CR LF, so
    // mixed line ends are covered too.
    const QList<TCompilerMessage> messages = ParseCompilerOutput(QStringLiteral(
        "(3104) Compiling prog.pas\n"
        "prog.pas(2,5) Note: (5025) Local variable \"i\" not used\r\n"
        "prog.pas(3,12) Warning: (5037) Variable \"x\" does not seem to be initialized\n"
        "prog.pas(9,8) Error: (3203) Illegal expression\n"
        "prog.pas(11,1) Fatal: (2003) Syntax error\n"
        "prog.pas(12) Fatal: (10026) There were 2 errors compiling module, stopping\n"
        "Fatal: (1018) Compilation aborted\n"),
        QStringLiteral("prog.pas"));
    QCOMPARE(messages.size(), 4);
    const auto first = std::find_if(messages.begin(), messages.end(), [](const auto& m) { return m.IsError(); });
    // Must precede the next check, which reads through the iterator.
    QVERIFY(first != messages.end());
    QCOMPARE(first->Line, 9);
    QCOMPARE(std::count_if(messages.begin(), messages.end(), [](const auto& m) { return m.IsError(); }), 2);
}

void TestCompilerOutput::kindWordsComeFromTheMessageFile()
{
    TCompilerKindWords words;
    // Before a file is added, a Russian word yields an empty optional.
    QVERIFY(!words.Kind(QStringLiteral("Ошибка")));
    QVERIFY(!words.AddMessageFile(QStringLiteral("/no/such/errorru.msg")));
    // Placed after the checks that need no file, so those run on machines without it too.
    if (!QFile::exists(kRussianFile))
        QSKIP("Free Pascal's Russian message file is not installed");
    QVERIFY(words.AddMessageFile(kRussianFile));
    QCOMPARE(words.Kind(QStringLiteral("Ошибка")), std::optional(TCompilerMessage::Error));
    QCOMPARE(words.Kind(QStringLiteral("Фатально")), std::optional(TCompilerMessage::Fatal));
    QCOMPARE(words.Kind(QStringLiteral("Внимание")), std::optional(TCompilerMessage::Warning));
    QCOMPARE(words.Kind(QStringLiteral("Заметка")), std::optional(TCompilerMessage::Note));
    QCOMPARE(words.Kind(QStringLiteral("Подсказка")), std::optional(TCompilerMessage::Hint));
    // Adding the Russian file leaves the English words in place, so output in either language can
    // be read with the same object.
    QCOMPARE(words.Kind(QStringLiteral("Error")), std::optional(TCompilerMessage::Error));
}

// Runs on a QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(TestCompilerOutput)
#include "compiler_output_test.moc"
