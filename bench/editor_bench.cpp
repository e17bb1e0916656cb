// Editing a long program in the code view, with highlighting, line numbers
// and the caret's line, beside the same edit in a plain QPlainTextEdit of the
// same size and face without any of them, in the same run:
//   - typing "(*" at the top of a text of 1 MB and 10 MB, which turns every
//     line after it into a comment, and taking it back (goal: no pause that
//     a user can see, so the keystroke in the order of the plain one);
//   - one zoom step, the track bar moved by one, on a text of 1 MB (goal:
//     within 1.5 times the plain view's font change).

#include <cstdio>
#include <map>
#include <memory>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>

#include "BenchReport.h"
#include "PascalHighlighter.h"
#include "Startup.h"
#include "Unit1.h"

namespace {

TForm1* window = nullptr;

QPlainTextEdit* Memo()
{
    return window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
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

// A plain view like the code view: same size, face and wrapping.
std::unique_ptr<QPlainTextEdit> PlainView()
{
    auto plain = std::make_unique<QPlainTextEdit>();
    plain->setFont(Memo()->font());
    plain->setLineWrapMode(Memo()->lineWrapMode());
    plain->setWordWrapMode(Memo()->wordWrapMode());
    plain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    plain->resize(Memo()->size());
    plain->show();
    return plain;
}

void Fill(QPlainTextEdit* view, int bytes)
{
    view->setPlainText(LongProgram(bytes));
    view->moveCursor(QTextCursor::Start);
    view->setFocus();
    // Everything coloured before the first measurement.
    for (QObject* child : view->document()->children())
        if (auto* highlighter = dynamic_cast<TPascalHighlighter*>(child))
            highlighter->Finish();
    QTest::qWait(50);
}

void OpenComment(benchmark::State& state, QPlainTextEdit* view)
{
    for (auto _ : state) {
        QTest::keyClicks(view, QStringLiteral("(*"));
        QCoreApplication::processEvents();
        view->undo();
        QCoreApplication::processEvents();
    }
}

void OpenCommentPlain(benchmark::State& state)
{
    const std::unique_ptr<QPlainTextEdit> plain = PlainView();
    Fill(plain.get(), int(state.range(0)));
    OpenComment(state, plain.get());
}

void OpenCommentHighlighted(benchmark::State& state)
{
    Fill(Memo(), int(state.range(0)));
    OpenComment(state, Memo());
}

void ZoomStepPlain(benchmark::State& state)
{
    const std::unique_ptr<QPlainTextEdit> plain = PlainView();
    Fill(plain.get(), int(state.range(0)));
    QFont font = plain->font();
    int size = font.pointSize();
    for (auto _ : state) {
        size = size == 8 ? 9 : 8;
        font.setPointSize(size);
        plain->setFont(font);
        QCoreApplication::processEvents();
    }
}

void ZoomStepHighlighted(benchmark::State& state)
{
    Fill(Memo(), int(state.range(0)));
    auto* trackBar = window->findChild<QSlider*>(QStringLiteral("TrackBar1"));
    for (auto _ : state) {
        trackBar->setValue(trackBar->value() == 8 ? 9 : 8);
        QCoreApplication::processEvents();
    }
}

constexpr int kMegabyte = 1 << 20;

}  // namespace

BENCHMARK(OpenCommentPlain)->Arg(kMegabyte)->Arg(10 * kMegabyte)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCommentHighlighted)->Arg(kMegabyte)->Arg(10 * kMegabyte)->Unit(benchmark::kMillisecond);
BENCHMARK(ZoomStepPlain)->Arg(kMegabyte)->Unit(benchmark::kMillisecond);
BENCHMARK(ZoomStepHighlighted)->Arg(kMegabyte)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    SetUpApplication();
    TForm1 form;
    window = &form;
    form.show();
    benchmark::Initialize(&argc, argv);
    kodrel::bench::TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Nothing unsaved to ask about on closing.
    Memo()->document()->setModified(false);
    const auto ratio = [&reporter](const char* name, const char* size) {
        const double plain = reporter.Nanoseconds[std::string(name) + "Plain/" + size];
        const double highlighted = reporter.Nanoseconds[std::string(name) + "Highlighted/" + size];
        return plain > 0 && highlighted > 0 ? highlighted / plain : 0.0;
    };
    std::printf("typing (* at the top, 1 MB: %.2f times the plain view's keystroke\n",
                ratio("OpenComment", "1048576"));
    std::printf("typing (* at the top, 10 MB: %.2f times the plain view's keystroke\n",
                ratio("OpenComment", "10485760"));
    std::printf("one zoom step, 1 MB: %.2f times the plain view's font change (goal: within 1.5)\n",
                ratio("ZoomStep", "1048576"));
    return 0;
}
