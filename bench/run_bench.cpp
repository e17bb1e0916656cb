// Код → "Запустить" (F9) for the largest program, from the key to the
// program's start in the terminal, beside running the same compiler by hand
// on the same file and starting the program it made, in turn in the same
// run. Goal: within 1.1 times.
//
//   run_bench [ROUNDS]   (offscreen; the terminal is /bin/true, which starts
//                         at once, so only Kodrel's own part and the
//                         compiler are timed)

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>

#include "PlainTextCodeView.h"
#include "Startup.h"
#include "CompilerLocation.h"
#include "ProgramRunner.h"
#include "Unit1.h"
#include "Windows1251.h"

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // A terminal that starts its command at once, with no window: the
    // console program, which starts the program.
    QTemporaryDir terminalFolder;
    const QString terminal = terminalFolder.filePath(QStringLiteral("terminal"));
    QFile script(terminal);
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nshift\nexec \"$@\" </dev/null >/dev/null 2>&1\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("TERMINAL", terminal.toLocal8Bit());
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    if (fpc.isEmpty()) {
        std::fprintf(stderr, "fpc not found\n");
        return 1;
    }
    SetUpApplication();
    TForm1 window;
    window.show();
    for (QCheckBox* box : window.findChildren<QCheckBox*>())
        box->setChecked(box->objectName() != QLatin1String("CheckBox14"));
    window.findChild<QCheckBox*>(QStringLiteral("CheckBox14"))->setChecked(true);
    window.findChild<QRadioButton*>(QStringLiteral("RadioButton5"))->setChecked(true);
    window.findChild<QRadioButton*>(QStringLiteral("RadioButton3"))->setChecked(true);
    window.findChild<TProgramRunner*>()->SetConsoleProgram(QStringLiteral(KODREL_RUN_PROGRAM));
    for (QLineEdit* field : window.findChildren<QLineEdit*>())
        if (field->property("taskText").isValid())
            field->setText(QStringLiteral("10"));
    window.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    auto* run = window.findChild<QAction*>(QStringLiteral("N14"));
    const QString text = CodeViewText(window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1")));
    const std::string bytes = kodrel::EncodeWindows1251(text.toStdString()).Bytes;

    QTemporaryDir byHand;
    QFile source(byHand.filePath(QStringLiteral("prog.pas")));
    source.open(QIODevice::WriteOnly);
    source.write(bytes.data(), qint64(bytes.size()));
    source.close();

    std::vector<double> kodrel, compiler, ratios;
    const auto f9 = [&]() -> double {
        QElapsedTimer clock;
        clock.start();
        run->trigger();
        while (run->isEnabled() == false || window.statusBar()->currentMessage() == QStringLiteral("Компиляция…"))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // Started, or (with no input) already ended in any way.
        if (!window.statusBar()->currentMessage().startsWith(QStringLiteral("Программа ")) ||
            window.statusBar()->currentMessage().startsWith(QStringLiteral("Программа не"))) {
            std::fprintf(stderr, "the run ended with: %s\n", qPrintable(window.statusBar()->currentMessage()));
            std::exit(1);
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        window.statusBar()->clearMessage();
        return ms;
    };
    // By hand: the compiler, then the program, started without input as the
    // console program starts it.
    const auto hand = [&]() -> double {
        QElapsedTimer clock;
        QProcess process;
        process.setWorkingDirectory(byHand.path());
        clock.start();
        process.start(fpc, CompilerArguments(FindMessageFile(fpc)) << QStringLiteral("prog.pas"));
        process.waitForFinished(-1);
        QProcess program;
        program.setWorkingDirectory(byHand.path());
        program.setStandardInputFile(QProcess::nullDevice());
        program.setStandardOutputFile(QProcess::nullDevice());
        program.start(byHand.filePath(QStringLiteral("prog")), {});
        const bool started = program.waitForStarted(-1);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!started) {
            std::fprintf(stderr, "the program compiled by hand did not start\n");
            std::exit(1);
        }
        program.kill();
        program.waitForFinished(-1);
        return ms;
    };
    for (int round = 0; round <= rounds; ++round) {
        // The order turned every round; the first round warms the caches.
        double ours = 0, theirs = 0;
        if (round % 2 == 0) {
            ours = f9();
            theirs = hand();
        } else {
            theirs = hand();
            ours = f9();
        }
        if (round > 0) {
            kodrel.push_back(ours);
            compiler.push_back(theirs);
            ratios.push_back(ours / theirs);
        }
    }
    std::printf("%d rounds each, the order turned every round; goal: F9 within 1.1 times the compiler and the "
                "program by hand\n",
                rounds);
    std::printf("%-34s %9s %9s %8s\n", "", "F9", "by hand", "ratio");
    std::printf("%-34s %9.1f %9.1f %8.2f\n", "minimum, ms", *std::min_element(kodrel.begin(), kodrel.end()),
                *std::min_element(compiler.begin(), compiler.end()),
                *std::min_element(ratios.begin(), ratios.end()));
    std::printf("%-34s %9.1f %9.1f %8.2f\n", "median, ms (ratio: per round)", Median(kodrel), Median(compiler),
                Median(ratios));
    std::printf("%-34s %9.1f %9.1f %8.2f\n", "maximum, ms", *std::max_element(kodrel.begin(), kodrel.end()),
                *std::max_element(compiler.begin(), compiler.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}
