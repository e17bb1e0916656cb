// The resident memory that generations leave: 2000 clicks of "Вывести код
// программы" for the largest program (every task), and 40 replacements of a
// 1 MB program, in the shown main window, beside the same work in a window
// whose code view keeps no undo history, in the same run. Goal: the 2000
// generations within 10 MB of the baseline's growth; the 1 MB replacements
// within the undo bound (64 MB of replaced text).

#include <cstdio>
#include <malloc.h>
#include <fstream>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "PlainTextCodeView.h"
#include "Startup.h"
#include "Unit1.h"

namespace {

// With what the allocator keeps free given back first, so that the figure is
// the memory held.
double ResidentMegabytes()
{
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * 4096.0 / (1024.0 * 1024.0);
}

void ChooseLargest(TForm1& window)
{
    for (QCheckBox* box : window.findChildren<QCheckBox*>())
        box->setChecked(box->objectName() != QLatin1String("CheckBox14"));
    window.findChild<QCheckBox*>(QStringLiteral("CheckBox14"))->setChecked(true);
    window.findChild<QRadioButton*>(QStringLiteral("RadioButton5"))->setChecked(true);
    window.findChild<QRadioButton*>(QStringLiteral("RadioButton3"))->setChecked(true);
}

struct TGrowth {
    double Generations = 0;   // MB over the 2000 clicks, after the first 100
    double LargeTexts = 0;    // MB over the 40 replacements of 1 MB
};

TGrowth Measure(bool withUndo)
{
    TGrowth growth;
    TForm1 window;
    window.show();
    ChooseLargest(window);
    auto* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    memo->document()->setUndoRedoEnabled(withUndo);
    auto* button = window.findChild<QPushButton*>(QStringLiteral("Button1"));
    for (int i = 0; i < 100; ++i) {
        button->click();
        QCoreApplication::processEvents();
    }
    const double before = ResidentMegabytes();
    for (int i = 0; i < 2000; ++i) {
        button->click();
        QCoreApplication::processEvents();
    }
    growth.Generations = ResidentMegabytes() - before;

    // Two programs of 1 MB in turn: each replacement puts a whole one in.
    QString large[2];
    for (int k = 0; k < 2; ++k)
        while (large[k].size() < 1024 * 1024)
            large[k] += QStringLiteral("  writeln('%1 line %2');\n").arg(k).arg(large[k].size());
    const double beforeLarge = ResidentMegabytes();
    for (int i = 0; i < 40; ++i) {
        ReplaceCodeViewText(memo, large[i % 2]);
        QCoreApplication::processEvents();
    }
    growth.LargeTexts = ResidentMegabytes() - beforeLarge;
    memo->document()->setModified(false);
    return growth;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    SetUpApplication();
    const TGrowth baseline = Measure(false);
    const TGrowth kodrel = Measure(true);
    std::printf("2000 generations: resident memory grew by %.1f MB, %.1f MB without undo history "
                "(goal: within 10 MB of it): %.1f MB more\n",
                kodrel.Generations, baseline.Generations, kodrel.Generations - baseline.Generations);
    std::printf("40 replacements of 1 MB: grew by %.1f MB, %.1f MB without undo history "
                "(goal: within the undo bound, 64 MB): %.1f MB more\n",
                kodrel.LargeTexts, baseline.LargeTexts, kodrel.LargeTexts - baseline.LargeTexts);
    return 0;
}
