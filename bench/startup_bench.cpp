// Start-up until the main window is painted, and the resident memory then,
// for Kodrel beside two baselines run in turn in the same run: a window with
// the same widgets and captions in the same fonts and the same window icon,
// with none of Kodrel's code (the floor for a window like this; goal:
// within 1.0 times, in time and memory), and one empty main window (which never starts the font
// machinery). The fonts, the window's size and every control's place are the
// ones Kodrel chooses, asked once before the runs, so that the baseline does
// not work them out. The order of the three turns every round, and each
// round's ratios are taken; callgrind (where installed) counts each whole
// process's instructions once.
//
//   startup_bench [RUNS]          offscreen
//   QT_QPA_PLATFORM=xcb xvfb-run -a startup_bench [RUNS]    under Xvfb

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Rounds.h"

extern char** environ;

namespace {

struct TSample {
    double Milliseconds = 0;
    double Kilobytes = 0;
};

// Wall time from starting the program until it reports its window painted.
TSample Run(const std::string& program, const std::vector<std::string>& arguments = {})
{
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args = {const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        args.push_back(const_cast<char*>(argument.c_str()));
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(1);
    }
    close(pipe_fds[1]);
    std::string line;
    char c;
    while (read(pipe_fds[0], &c, 1) == 1 && c != '\n')
        line += c;
    const auto shown = std::chrono::steady_clock::now();
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    TSample sample;
    sample.Milliseconds = std::chrono::duration<double, std::milli>(shown - start).count();
    sample.Kilobytes = std::atof(line.c_str());
    return sample;
}

std::string Beside(const char* self, const char* name)
{
    std::string path = self;
    const std::size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
}

// A figure of Kodrel's beside both baselines: medians and the ratios of
// each round's pair.
void PrintRow(const char* figure, const std::vector<double> (&values)[3], const std::vector<double> (&ratios)[2])
{
    using kodrel::bench::Maximum;
    using kodrel::bench::Median;
    using kodrel::bench::Minimum;
    std::printf("%-26s %9.1f %9.1f %9.1f %8.2f/%.2f/%.2f %8.2f/%.2f/%.2f\n", figure, Median(values[0]),
                Median(values[1]), Median(values[2]), Minimum(ratios[0]), Median(ratios[0]), Maximum(ratios[0]),
                Minimum(ratios[1]), Median(ratios[1]), Maximum(ratios[1]));
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const char* platform = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen";
    setenv("QT_QPA_PLATFORM", platform, 1);
    const std::string programs[] = {Beside(argv[0], "startup_probe_kodrel"), Beside(argv[0], "startup_probe_widgets"),
                                    Beside(argv[0], "startup_probe_minimal")};
    // The fonts, sizes and places Kodrel chose, for the baseline.
    char layout[] = "/tmp/startup-layout-XXXXXX";
    const int layoutFile = mkstemp(layout);
    if (layoutFile < 0)
        return 1;
    close(layoutFile);
    const std::string ask = programs[0] + " --layout " + layout + " 2>/dev/null";
    if (std::system(ask.c_str()) != 0) {
        std::fprintf(stderr, "%s told no layout\n", ask.c_str());
        unlink(layout);
        return 1;
    }
    const std::vector<std::string> arguments[3] = {{}, {layout}, {}};
    for (int p = 0; p < 3; ++p)
        Run(programs[p], arguments[p]);  // warm-up: libraries and fonts into the cache
    // In turn, each round starting with the next program.
    std::vector<double> milliseconds[3], kilobytes[3], timeRatios[2], memoryRatios[2];
    for (int i = 0; i < runs; ++i) {
        TSample samples[3];
        for (int k = 0; k < 3; ++k) {
            const int p = (i + k) % 3;
            samples[p] = Run(programs[p], arguments[p]);
        }
        for (int p = 0; p < 3; ++p) {
            milliseconds[p].push_back(samples[p].Milliseconds);
            kilobytes[p].push_back(samples[p].Kilobytes);
        }
        for (int b = 0; b < 2; ++b) {
            timeRatios[b].push_back(samples[0].Milliseconds / samples[b + 1].Milliseconds);
            memoryRatios[b].push_back(samples[0].Kilobytes / samples[b + 1].Kilobytes);
        }
    }
    // Each whole process under callgrind, once.
    double counts[3] = {0, 0, 0};
    for (int p = 0; p < 3; ++p) {
        std::vector<std::string> command = {programs[p]};
        command.insert(command.end(), arguments[p].begin(), arguments[p].end());
        counts[p] = kodrel::bench::CountProcess(command);
    }
    unlink(layout);
    std::printf("%d rounds, the three in turn, each round starting with the next, on the %s platform\n", runs,
                platform);
    std::printf("goal: Kodrel within 1.0 times the same widgets without its code, in time and memory\n\n");
    std::printf("%-26s %9s %9s %9s %22s %22s\n", "", "Kodrel", "widgets", "empty", "/widgets min/med/max",
                "/empty min/med/max");
    PrintRow("until painted, ms", milliseconds, timeRatios);
    PrintRow("resident memory then, KiB", kilobytes, memoryRatios);
    using kodrel::bench::Instructions;
    std::printf("%-26s %9s %9s %9s %22.2f %22.2f\n", "instructions, whole run", Instructions(counts[0]).c_str(),
                Instructions(counts[1]).c_str(), Instructions(counts[2]).c_str(),
                counts[1] > 0 ? counts[0] / counts[1] : 0.0, counts[2] > 0 ? counts[0] / counts[2] : 0.0);
    return 0;
}
