// Start-up until the main window is painted, and the resident memory then,
// for Kodrel beside two baselines run in turn in the same run: a window with
// the same widgets and captions in the same fonts, with none of Kodrel's
// code (the floor for a window like this; goal: within 1.05 times, in time
// and memory), and one empty main window (which never starts the font
// machinery). The fonts, the window's size and every control's place are the
// ones Kodrel chooses, asked once before the runs, so that the baseline does
// not work them out.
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

struct TFigures {
    std::vector<double> Milliseconds, Kilobytes;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Minimum(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

std::string Beside(const char* self, const char* name)
{
    std::string path = self;
    const std::size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
}

void PrintRow(const char* figure, const std::vector<double>& kodrel, const std::vector<double>& plain,
              const std::vector<double>& minimal)
{
    std::printf("%-26s %-7s %9.1f %9.1f %9.1f %8.2f %8.2f\n", figure, "minimum", Minimum(kodrel), Minimum(plain),
                Minimum(minimal), Minimum(kodrel) / Minimum(plain), Minimum(kodrel) / Minimum(minimal));
    std::printf("%-26s %-7s %9.1f %9.1f %9.1f %8.2f %8.2f\n", "", "median", Median(kodrel), Median(plain),
                Median(minimal), Median(kodrel) / Median(plain), Median(kodrel) / Median(minimal));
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
    TFigures figures[3];
    for (int i = 0; i < runs; ++i) {
        for (int p = 0; p < 3; ++p) {
            const TSample sample = Run(programs[p], arguments[p]);
            figures[p].Milliseconds.push_back(sample.Milliseconds);
            figures[p].Kilobytes.push_back(sample.Kilobytes);
        }
    }
    std::printf("%d runs each, in turn, on the %s platform\n", runs, platform);
    unlink(layout);
    std::printf("goal: Kodrel within 1.05 times the same widgets without its code, in time and memory\n\n");
    std::printf("%-26s %-7s %9s %9s %9s %8s %8s\n", "", "", "Kodrel", "widgets", "empty", "/widgets", "/empty");
    PrintRow("until painted, ms", figures[0].Milliseconds, figures[1].Milliseconds, figures[2].Milliseconds);
    PrintRow("resident memory then, KiB", figures[0].Kilobytes, figures[1].Kilobytes, figures[2].Kilobytes);
    return 0;
}
