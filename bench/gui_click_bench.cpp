// A click of "Вывести код программы" that fills the view with the largest
// program (every task, integer elements, run-time size), highlighting on,
// beside one setPlainText of the same text into a plain QPlainTextEdit of
// the same size and font, without highlighting, in the same run. Goal: the
// click within 1.3 times the baseline.

#include <cstdio>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "BenchReport.h"
#include "Startup.h"
#include "Unit1.h"

namespace {

TForm1* window = nullptr;

void ChooseLargest()
{
    for (QCheckBox* box : window->findChildren<QCheckBox*>())
        box->setChecked(box->objectName() != QLatin1String("CheckBox14"));
    window->findChild<QCheckBox*>(QStringLiteral("CheckBox14"))->setChecked(true);
    window->findChild<QRadioButton*>(QStringLiteral("RadioButton5"))->setChecked(true);
    window->findChild<QRadioButton*>(QStringLiteral("RadioButton3"))->setChecked(true);
}

QPlainTextEdit* Memo()
{
    return window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
}

void Button1Click(benchmark::State& state)
{
    auto* button = window->findChild<QPushButton*>(QStringLiteral("Button1"));
    for (auto _ : state) {
        button->click();
        QCoreApplication::processEvents();
    }
    state.counters["lines"] = Memo()->document()->blockCount() - 1;
}

void SetPlainTextWithoutHighlighting(benchmark::State& state)
{
    window->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    const QString text = Memo()->toPlainText();
    QPlainTextEdit plain;
    plain.setFont(Memo()->font());
    plain.setLineWrapMode(Memo()->lineWrapMode());
    plain.setWordWrapMode(Memo()->wordWrapMode());
    plain.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    plain.resize(Memo()->size());
    plain.show();
    for (auto _ : state) {
        plain.setPlainText(text);
        QCoreApplication::processEvents();
    }
    state.counters["lines"] = plain.document()->blockCount() - 1;
}

}  // namespace

BENCHMARK(SetPlainTextWithoutHighlighting)->Unit(benchmark::kMicrosecond);
BENCHMARK(Button1Click)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    SetUpApplication();
    TForm1 form;
    window = &form;
    form.show();
    ChooseLargest();
    benchmark::Initialize(&argc, argv);
    kodrel::bench::TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double click = reporter.Nanoseconds["Button1Click"];
    const double baseline = reporter.Nanoseconds["SetPlainTextWithoutHighlighting"];
    if (click > 0 && baseline > 0)
        std::printf("click, highlighted: %.2f times one setPlainText without highlighting (goal: within 1.3)\n",
                    click / baseline);
    return 0;
}
