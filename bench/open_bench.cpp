// Файл → "Открыть…" of a program of 10 MiB, the largest the window opens:
// the resident memory it adds and the peak it reaches, beside a plain
// QPlainTextEdit of the same size, face, wrapping and scroll bars that reads
// the same file and sets its text, each in a process of its own, the order
// turned every round; and the instructions of the open itself (callgrind).
// The resident memory is read after the allocator has given back what it
// keeps of freed blocks (glibc's malloc_trim), on both sides alike: what
// stays is what the view holds, whatever the allocator's history.
// Goal: within 1.3 times the plain view's memory.
//
//   open_bench [ROUNDS]
//   open_bench --probe kodrel|plain FILE     one side, prints its figures

#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

#include "CodeFile.h"
#include "DesignedFont.h"
#include "Dialogs.h"
#include "PascalHighlighter.h"
#include "Rounds.h"
#include "Startup.h"
#include "Unit1.h"

namespace {

using namespace kodrel::bench;

// From /proc/self/status: the resident memory now and its peak, in KiB.
double StatusKilobytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string name;
    while (status >> name) {
        double value = 0;
        if (name == key && status >> value)
            return value;
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

int Probe(const std::string& side, const QString& path)
{
    SetUpApplication();
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    auto* memo = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    std::unique_ptr<QPlainTextEdit> plain;
    if (side == "plain") {
        // The plain view beside the window, which stays as it is.
        plain = std::make_unique<QPlainTextEdit>();
        plain->setFont(memo->font());
        plain->setLineWrapMode(memo->lineWrapMode());
        plain->setWordWrapMode(memo->wordWrapMode());
        plain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        plain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        plain->resize(memo->size());
        plain->show();
        if (!QTest::qWaitForWindowExposed(plain.get()))
            return 1;
    }
    Settle();
    const double before = StatusKilobytes("VmRSS:");
    TRound round(side == "plain" ? "open plain" : "open Kodrel");
    round.Measure("open", [&] {
        if (plain) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return;
            QString text = QString::fromUtf8(file.readAll());
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            plain->setPlainText(text);
            Settle();
        } else {
            TFileDialog::SetNextFileName(path);
            form.findChild<QAction*>(QStringLiteral("N15"))->trigger();
            Settle();
            // Everything the open costs: the colouring while idle too.
            for (QObject* child : memo->document()->children())
                if (auto* highlighter = dynamic_cast<TPascalHighlighter*>(child))
                    while (highlighter->Pending())
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            Settle();
        }
    });
    const int lines = plain ? plain->document()->blockCount() : memo->document()->blockCount();
    // What the allocator has been given back but keeps is not the view's:
    // on both sides it goes back to the system before the memory is read.
    malloc_trim(0);
    std::printf("%.0f %.0f %.0f %d %.3f\n", before, StatusKilobytes("VmRSS:"), StatusKilobytes("VmHWM:"), lines,
                round.Milliseconds["open"]);
    memo->document()->setModified(false);
    return lines > 1 ? 0 : 1;
}

struct TProbe {
    double Added = 0;      // resident memory after the open, less before it
    double PeakAdded = 0;  // the peak, less the memory before the open
    double Milliseconds = 0;
    int Lines = 0;
};

TProbe RunProbe(const std::string& self, const std::string& side, const std::string& file)
{
    const std::string folder = NewFolder();
    const std::string output = folder + "/figures";
    const pid_t pid = Start({self, "--probe", side, file}, output);
    const TProcessEnd end = pid > 0 ? WaitFor(pid) : TProcessEnd();
    std::ifstream figures(output);
    double before = 0, after = 0, peak = 0;
    TProbe probe;
    figures >> before >> after >> peak >> probe.Lines >> probe.Milliseconds;
    std::remove(output.c_str());
    rmdir(folder.c_str());
    if (end.Status != 0 || !figures) {
        std::fprintf(stderr, "the %s side failed\n", side.c_str());
        std::exit(1);
    }
    probe.Added = after - before;
    probe.PeakAdded = peak - before;
    return probe;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TakeCountArgument(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--probe") {
        QApplication application(argc, argv);
        return Probe(argv[2], QString::fromLocal8Bit(argv[3]));
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    // The largest generated program, repeated to just under the limit, as
    // the window saves it (CR LF).
    QFile golden(QStringLiteral(KODREL_GOLDEN_DIR "/real-manual-every-task.pas"));
    if (!golden.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray program = golden.readAll();
    QByteArray bytes;
    while (bytes.size() + program.size() <= kLargestCodeFile)
        bytes += program;
    const std::string folder = NewFolder();
    const std::string file = folder + "/big.pas";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.constData(), bytes.size());
    }

    std::vector<double> added[2], peak[2], ms[2], addedRatio, peakRatio;
    int lines = 0;
    for (int i = 0; i <= rounds; ++i) {
        TProbe probes[2];
        for (int k = 0; k < 2; ++k) {
            const int side = (i + k) % 2;
            probes[side] = RunProbe(argv[0], side == 0 ? "kodrel" : "plain", file);
        }
        if (i == 0)
            continue;  // the first round warms the caches
        lines = probes[0].Lines;
        for (int side = 0; side < 2; ++side) {
            added[side].push_back(probes[side].Added / 1024);
            peak[side].push_back(probes[side].PeakAdded / 1024);
            ms[side].push_back(probes[side].Milliseconds);
        }
        addedRatio.push_back(probes[0].Added / probes[1].Added);
        peakRatio.push_back(probes[0].PeakAdded / probes[1].PeakAdded);
    }
    double counts[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        const TCounts count = RunUnderCallgrind(argv[0], {"--probe", side == 0 ? "kodrel" : "plain", file});
        const auto found = count.find(side == 0 ? "open Kodrel|open" : "open plain|open");
        counts[side] = found == count.end() ? 0 : found->second;
    }
    std::remove(file.c_str());
    rmdir(folder.c_str());

    std::printf("opening %.1f MiB, %d lines; %d rounds, each side a process of its own, the order turned every "
                "round\n\n",
                double(bytes.size()) / (1 << 20), lines, rounds);
    std::printf("%-34s %10s %10s %22s\n", "", "Kodrel", "plain", "ratio min/median/max");
    const auto row = [](const char* label, const std::vector<double>* values, const std::vector<double>& ratios,
                        const char* unit, const char* goal) {
        std::printf("%-34s %7.1f %s %7.1f %s %8.2f/%.2f/%.2f %s\n", label, Median(values[0]), unit,
                    Median(values[1]), unit, Minimum(ratios), Median(ratios), Maximum(ratios), goal);
    };
    row("memory added, resident", added, addedRatio, "MiB", "goal: within 1.3");
    row("peak added", peak, peakRatio, "MiB", "");
    std::vector<double> timeRatio;
    for (std::size_t i = 0; i < ms[0].size(); ++i)
        timeRatio.push_back(ms[0][i] / ms[1][i]);
    row("the open, with its colouring", ms, timeRatio, " ms", "");
    std::printf("%-34s %10s %10s %10s\n", "instructions of the open", Instructions(counts[0]).c_str(),
                Instructions(counts[1]).c_str(),
                counts[0] > 0 && counts[1] > 0 ? std::to_string(counts[0] / counts[1]).substr(0, 4).c_str() : "-");
    return 0;
}
