// A click of "Вывести код программы" that fills the view with the largest
// program (every task, integer elements, run-time size), beside one
// setPlainText of the same text, in the same run. Goal: the click within 1.5
// times the baseline.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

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

void SetPlainText(benchmark::State& state)
{
    window->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    const QString text = Memo()->toPlainText();
    for (auto _ : state) {
        Memo()->setPlainText(text);
        QCoreApplication::processEvents();
    }
    state.counters["lines"] = Memo()->document()->blockCount() - 1;
}

}  // namespace

BENCHMARK(SetPlainText)->Unit(benchmark::kMicrosecond);
BENCHMARK(Button1Click)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    TForm1 form;
    window = &form;
    form.show();
    ChooseLargest();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
