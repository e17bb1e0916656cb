// Start-up until the main window is shown, and the resident memory then, for
// Kodrel beside a minimal Qt Widgets program with one empty main window, run
// in turn in the same run. Goal: within 1.3 times the minimal program on both.
//
//   startup_bench [RUNS]   (offscreen unless QT_QPA_PLATFORM says otherwise)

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

// Wall time from starting the program until it reports its window shown.
TSample Run(const std::string& program)
{
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    char* args[] = {const_cast<char*>(program.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, args, environ) != 0) {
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

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string Beside(const char* self, const char* name)
{
    std::string path = self;
    const std::size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    setenv("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen", 1);
    const std::string kodrel = Beside(argv[0], "startup_probe_kodrel");
    const std::string minimal = Beside(argv[0], "startup_probe_minimal");
    Run(kodrel);  // warm-up: libraries and fonts into the cache
    Run(minimal);
    std::vector<double> kodrelTime, minimalTime, kodrelMemory, minimalMemory, timeRatio, memoryRatio;
    for (int i = 0; i < runs; ++i) {
        const TSample k = Run(kodrel);
        const TSample m = Run(minimal);
        kodrelTime.push_back(k.Milliseconds);
        minimalTime.push_back(m.Milliseconds);
        kodrelMemory.push_back(k.Kilobytes);
        minimalMemory.push_back(m.Kilobytes);
        timeRatio.push_back(k.Milliseconds / m.Milliseconds);
        memoryRatio.push_back(k.Kilobytes / m.Kilobytes);
    }
    std::printf("%d runs each, medians (goal: both ratios within 1.3)\n", runs);
    std::printf("%-28s %10s %10s %8s\n", "", "Kodrel", "minimal", "ratio");
    std::printf("%-28s %10.1f %10.1f %8.2f\n", "until shown, ms", Median(kodrelTime), Median(minimalTime),
                Median(timeRatio));
    std::printf("%-28s %10.0f %10.0f %8.2f\n", "resident memory then, KiB", Median(kodrelMemory),
                Median(minimalMemory), Median(memoryRatio));
    return 0;
}
