// Generating the largest program (every task, integer elements, run-time
// size) into memory, beside one setPlainText of the same text into the code
// view's widget, in the same run. Goal: generation under 1% of the
// setPlainText, the least that showing the program in the window costs.

#include <cstdio>

#include <QApplication>
#include <QPlainTextEdit>

#include "BenchReport.h"
#include "Generator.h"
#include "Tasks.h"

namespace {

kodrel::TGenerationOptions Largest()
{
    kodrel::TGenerationOptions o;
    o.SizeInProgram = true;
    o.ElementType = kodrel::etInteger;
    o.FillMode = kodrel::fmManual;
    for (const kodrel::TTask& task : kodrel::kTasks) {
        o.*task.Flag = true;
        if (task.Text)
            o.*task.Text = "10";
    }
    return o;
}

class TSilentOwner : public kodrel::IMessageOwner {
    void ShowMessage(const std::string&, const std::string&) override {}
};

std::string LargestText()
{
    kodrel::TTextView view;
    TSilentOwner owner;
    kodrel::GenerateProgramText(Largest(), view, owner);
    return view.Text();
}

void Generate(benchmark::State& state)
{
    const kodrel::TGenerationOptions options = Largest();
    kodrel::TTextView view;
    TSilentOwner owner;
    for (auto _ : state) {
        kodrel::GenerateProgramText(options, view, owner);
        benchmark::DoNotOptimize(view.Text().data());
    }
}

// The code view's widget at its designed size, shown, as in the window; the
// events that the new text sets off are handled in each round.
void SetPlainText(benchmark::State& state)
{
    QPlainTextEdit edit;
    edit.resize(354, 440);
    edit.show();
    const QString text = QString::fromStdString(LargestText());
    for (auto _ : state) {
        edit.setPlainText(text);
        QCoreApplication::processEvents();
    }
}

}  // namespace

BENCHMARK(SetPlainText)->Unit(benchmark::kMicrosecond);
BENCHMARK(Generate)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    kodrel::bench::TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double generate = reporter.Nanoseconds["Generate"];
    const double setPlainText = reporter.Nanoseconds["SetPlainText"];
    if (generate > 0 && setPlainText > 0)
        std::printf("generation: %.2f%% of one setPlainText of the same text (goal: under 1%%)\n",
                    100.0 * generate / setPlainText);
    return 0;
}
