// Outside text as the window's boxes and the error list show it.

#include <QTest>

#include "Printable.h"

// Checks how outside text is made fit for display: control and bidi characters become visible
// escapes, and long text is cut with an ellipsis. One table-driven test covers single lines,
// another covers text of several lines with its limits on length and line count.
class TestPrintable : public QObject {
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void boxesKeepTheirLinesAndAreBounded();
};

// Qt Test pairs this with lines() by the _data suffix. Values in a row must follow the order and
// types of the columns.
void TestPrintable::lines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QStringLiteral("prog.pas(4,8) Ошибка: x") << 300 << QStringLiteral("prog.pas(4,8) Ошибка: x");
    QTest::newRow("escape sequence") << QStringLiteral("a\x1B[2Jb") << 300 << QStringLiteral("a\\x1B[2Jb");
    QTest::newRow("tab, CR, LF") << QStringLiteral("a\tb\rc\nd") << 300 << QStringLiteral("a\\tb\\rc\\nd");
    QTest::newRow("delete") << QStringLiteral("a\x7F") << 300 << QStringLiteral("a\\x7F");
    QTest::newRow("bidi override") << QStringLiteral("a\u202Eb") << 300 << QStringLiteral("aU+202Eb");
    QTest::newRow("C1 control") << QStringLiteral("a\u009Bb") << 300 << QStringLiteral("aU+009Bb");
    QTest::newRow("backslash kept") << QStringLiteral("C:\\FPC\\bin") << 300 << QStringLiteral("C:\\FPC\\bin");
    QTest::newRow("cut") << QStringLiteral("abcdef") << 4 << QStringLiteral("abcd\u2026");
    QTest::newRow("exactly the limit") << QStringLiteral("abcd") << 4 << QStringLiteral("abcd");
    QTest::newRow("astral kept whole") << QStringLiteral("\U0001F600x") << 1 << QStringLiteral("\U0001F600\u2026");
}

void TestPrintable::lines()
{
    QFETCH(QString, line);
    QFETCH(int, limit);
    QFETCH(QString, shown);
    QCOMPARE(PrintableLine(line, limit), shown);
}

void TestPrintable::boxesKeepTheirLinesAndAreBounded()
{
    QCOMPARE(PrintableText(QStringLiteral("one\r\ntwo\x1B")), QStringLiteral("one\ntwo\\x1B"));
    const QString huge(1 << 20, QLatin1Char('x'));
    const QString shown = PrintableText(huge + QLatin1Char('\n') + huge, 1000, 40);
    // Each of the two lines keeps 1000 characters plus an ellipsis, and one newline joins them:
    // 2003 in all.
    QCOMPARE(shown.size(), 2 * 1001 + 1);
    QString many;
    for (int i = 0; i < 100; ++i)
        many += QStringLiteral("line %1\n").arg(i);
    const QStringList lines = PrintableText(many, 1000, 40).split(QLatin1Char('\n'));
    // Forty lines are kept, and a lone ellipsis stands for the rest.
    QCOMPARE(lines.size(), 41);
    QCOMPARE(lines.front(), QStringLiteral("line 0"));
    QCOMPARE(lines.back(), QString(QChar(0x2026)));
}

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestPrintable)
#include "printable_test.moc"
