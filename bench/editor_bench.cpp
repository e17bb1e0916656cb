// Editing a long program in the code view, with highlighting, line numbers,
// the caret's line and the matching words, beside the same edit in a plain
// QPlainTextEdit of the same size, face, wrapping and scroll bars without
// any of them, round by round in the same run:
//   - typing "(*" at the top of a text of 1 MiB and 10 MiB, which turns
//     every line after it into a comment, and taking it back: the keystroke
//     with its paint, and then the colouring that the application does
//     while idle, run to its end in every round (goal: the keystroke in the
//     order of the plain one; the colouring as little as it can be);
//   - one keystroke (and its deletion) in the middle of 1 MiB, with the
//     paint events it brings (goal: within 1.5 times);
//   - one zoom step, the track bar moved by one, on 1 MiB and 16 MiB, until
//     the gutter has its width for the new size (goal: within 1.5 times the
//     plain view's font change).
//
//   editor_bench [ROUNDS]     (offscreen unless QT_QPA_PLATFORM says)

#include <time.h>

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>

#include "CodeEditor.h"
#include "PascalHighlighter.h"
#include "Rounds.h"
#include "Startup.h"
#include "Unit1.h"

namespace {

using namespace kodrel::bench;

TForm1* window = nullptr;

TCodeEditor* Memo()
{
    return window->findChild<TCodeEditor*>(QStringLiteral("Memo1"));
}

TPascalHighlighter* Highlighter()
{
    for (QObject* child : Memo()->document()->children())
        if (auto* highlighter = dynamic_cast<TPascalHighlighter*>(child))
            return highlighter;
    return nullptr;
}

// The largest generated program, repeated to about the given size.
QString LongProgram(int bytes)
{
    QFile file(QStringLiteral(KODREL_GOLDEN_DIR "/real-manual-every-task.pas"));
    file.open(QIODevice::ReadOnly);
    const QString program = QString::fromLatin1(file.readAll()).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QString text;
    text.reserve(bytes + program.size());
    while (text.size() < bytes)
        text += program;
    return text;
}

// A plain view like the code view: same size, face, wrapping, scroll bars.
std::unique_ptr<QPlainTextEdit> PlainView()
{
    auto plain = std::make_unique<QPlainTextEdit>();
    plain->setFont(Memo()->font());
    plain->setLineWrapMode(Memo()->lineWrapMode());
    plain->setWordWrapMode(Memo()->wordWrapMode());
    plain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    plain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plain->resize(Memo()->size());
    plain->show();
    return plain;
}

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Both views hold the same text, the caret at the top, everything coloured.
void Fill(QPlainTextEdit* view, const QString& text)
{
    view->setPlainText(text);
    view->moveCursor(QTextCursor::Start);
    view->setFocus();
    if (view == Memo())
        Highlighter()->Finish();
    QTest::qWait(50);
}

// The paint events of the whole application during a stretch.
class TPaintCount : public QObject {
public:
    int Count = 0;
    std::map<std::string, int> Widgets;  // by object name, else class

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++Count;
            const QString name = watched->objectName().isEmpty()
                                     ? QString::fromLatin1(watched->metaObject()->className())
                                     : watched->objectName();
            ++Widgets[name.toStdString()];
        }
        return false;
    }
};
std::map<std::string, std::map<std::string, int>> paintedWidgets;

// Waits for the idle-time colouring to end; its processor time goes into
// cpuMs.
void ColourToTheEnd()
{
    while (Highlighter()->Pending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

std::map<std::string, std::vector<double>> cpuMs;
std::map<std::string, std::vector<double>> paints;

void OpenComment(TRound& round, QPlainTextEdit* view, const std::string& name)
{
    const bool kodrel = view == Memo();
    view->moveCursor(QTextCursor::Start);
    round.Measure("type", [&] {
        QTest::keyClicks(view, QStringLiteral("(*"));
        Settle();
    });
    if (kodrel) {
        const double cpu = ThreadCpuMs();
        round.Measure("colour", ColourToTheEnd);
        cpuMs[name + " colour"].push_back(ThreadCpuMs() - cpu);
    }
    round.Measure("undo", [&] {
        view->undo();
        Settle();
    });
    if (kodrel) {
        const double cpu = ThreadCpuMs();
        round.Measure("uncolour", ColourToTheEnd);
        cpuMs[name + " uncolour"].push_back(ThreadCpuMs() - cpu);
    }
}

void KeystrokeInTheMiddle(TRound& round, QPlainTextEdit* view, const std::string& name)
{
    QTextCursor middle(view->document()->findBlockByNumber(view->document()->blockCount() / 2));
    middle.movePosition(QTextCursor::EndOfBlock);
    view->setTextCursor(middle);
    view->ensureCursorVisible();
    Settle();
    TPaintCount count;
    qApp->installEventFilter(&count);
    round.Measure("key", [&] {
        QTest::keyClick(view, Qt::Key_X);
        Settle();
    });
    qApp->removeEventFilter(&count);
    paints[name].push_back(count.Count);
    paintedWidgets[name] = count.Widgets;
    round.Measure("delete", [&] {
        QTest::keyClick(view, Qt::Key_Backspace);
        Settle();
    });
}

void ZoomKodrel(TRound& round)
{
    auto* trackBar = window->findChild<QSlider*>(QStringLiteral("TrackBar1"));
    round.Measure("zoom", [&] {
        trackBar->setValue(trackBar->value() == 8 ? 9 : 8);
        Settle();
    });
    // The rest of what the step costs: a gutter wider than the new size
    // needs narrows once the zoom rests.
    round.Measure("rest", [&] {
        while (Memo()->Gutter()->width() != Memo()->GutterWidth())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        Settle();
    });
}

void ZoomPlain(TRound& round, QPlainTextEdit* plain)
{
    round.Measure("zoom", [&] {
        QFont font = plain->font();
        font.setPointSize(font.pointSize() == 8 ? 9 : 8);
        plain->setFont(font);
        Settle();
    });
}

constexpr int kMegabyte = 1 << 20;

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int counting = TakeCountArgument(argc, argv);
    const int rounds = counting ? counting : argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    QApplication application(argc, argv);
    SetUpApplication();
    TForm1 form;
    window = &form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;

    struct TRow {
        std::string Label, Stretch;
        TPair Pair;
        TPairFigures Figures;
        const char* Goal;
    };
    std::vector<TRow> rows;
    const auto run = [&](const TPair& pair, std::vector<std::pair<std::string, const char*>> stretches,
                         const std::string& label) {
        const TPairFigures figures = RunRounds(pair, rounds);
        for (const auto& [stretch, goal] : stretches)
            rows.push_back({label + ", " + stretch, stretch, pair, figures, goal});
    };

    for (int megabytes : {1, 10}) {
        const QString text = LongProgram(megabytes * kMegabyte);
        const std::unique_ptr<QPlainTextEdit> plain = PlainView();
        Fill(plain.get(), text);
        Fill(Memo(), text);
        const std::string name = "(* " + std::to_string(megabytes) + " MiB";
        TPair pair{"typing (* at the top, " + std::to_string(megabytes) + " MiB", name + " Kodrel",
                   name + " plain", [&](TRound& round) { OpenComment(round, Memo(), name); },
                   [&](TRound& round) { OpenComment(round, plain.get(), name + " plain"); }};
        run(pair, {{"type", ""}, {"undo", ""}, {"colour", "(Kodrel only)"}, {"uncolour", "(Kodrel only)"}},
            pair.Name);
    }
    {
        const QString text = LongProgram(kMegabyte);
        const std::unique_ptr<QPlainTextEdit> plain = PlainView();
        Fill(plain.get(), text);
        Fill(Memo(), text);
        TPair pair{"one keystroke in the middle, 1 MiB", "key Kodrel", "key plain",
                   [&](TRound& round) { KeystrokeInTheMiddle(round, Memo(), "Kodrel"); },
                   [&](TRound& round) { KeystrokeInTheMiddle(round, plain.get(), "plain"); }};
        run(pair, {{"key", "goal: within 1.5"}, {"delete", ""}}, pair.Name);
    }
    for (int megabytes : {1, 16}) {
        const QString text = LongProgram(megabytes * kMegabyte);
        const std::unique_ptr<QPlainTextEdit> plain = PlainView();
        Fill(plain.get(), text);
        Fill(Memo(), text);
        const std::string name = "zoom " + std::to_string(megabytes) + " MiB";
        TPair pair{"one zoom step, " + std::to_string(megabytes) + " MiB", name + " Kodrel", name + " plain",
                   ZoomKodrel, [&](TRound& round) { ZoomPlain(round, plain.get()); }};
        run(pair, {{"zoom", "goal: within 1.5"}, {"rest", "(Kodrel only: the gutter narrowing at rest)"}}, pair.Name);
    }
    // Nothing unsaved to ask about on closing.
    Memo()->document()->setModified(false);
    if (counting)
        return 0;

    const TCounts counts = RunUnderCallgrind(argv[0], {}, 3);
    std::printf("%d rounds each, the order turned every round; times are medians, ratios per round\n\n", rounds);
    PrintHeader();
    for (const TRow& row : rows)
        PrintRow(row.Label, row.Figures, row.Stretch, row.Pair, counts, row.Goal);
    std::printf("\n");
    for (const auto& [name, values] : cpuMs)
        std::printf("%-44s processor time, median %.1f ms\n", name.c_str(), Median(values));
    for (const auto& [name, values] : paints) {
        std::printf("one keystroke, %-29s paint events, median %.0f:", name.c_str(), Median(values));
        for (const auto& [widget, count] : paintedWidgets[name])
            std::printf(" %s %d", widget.c_str(), count);
        std::printf("\n");
    }
    return 0;
}
