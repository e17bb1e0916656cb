#pragma once

// Kodrel beside a baseline doing the same work, round by round in the same
// run, the order turned every round, so that a machine that speeds up or
// slows down during the run moves both alike: the figure is the ratio of
// each round's pair, its minimum, median and maximum over all rounds. Beside
// the wall times, the instructions each side executes, counted by callgrind
// (valgrind's tool) where it is installed: on a shared machine they are the
// figure that noise does not move.
//
// A benchmark program measures its stretches with TRound::Measure. Run
// normally it times them; RunUnderCallgrind() starts the same program once
// more under callgrind with --count, where each stretch is counted alone
// (collection is switched on for it only) and dumped under its name, and
// reads the counts back.

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>

// Callgrind's requests are no-ops outside valgrind, and where its header is
// missing.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name) (void)(name)
#endif

extern char** environ;

namespace kodrel::bench {

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double Minimum(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

inline double Maximum(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Whether this process is the counting run under callgrind.
inline bool& Counting()
{
    static bool counting = false;
    return counting;
}

// One round of one side: its measured stretches, by name.
class TRound {
public:
    explicit TRound(std::string side) : side_(std::move(side)) {}

    // Times work (and under callgrind counts its instructions alone).
    template <typename F>
    void Measure(const std::string& stretch, F&& work)
    {
        if (Counting()) {
            CALLGRIND_START_INSTRUMENTATION;
            CALLGRIND_ZERO_STATS;
            CALLGRIND_TOGGLE_COLLECT;
        }
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        if (Counting()) {
            CALLGRIND_TOGGLE_COLLECT;
            const std::string name = side_ + "|" + stretch;
            CALLGRIND_DUMP_STATS_AT(name.c_str());
            CALLGRIND_STOP_INSTRUMENTATION;
        }
        Milliseconds[stretch] += std::chrono::duration<double, std::milli>(end - start).count();
    }

    std::map<std::string, double> Milliseconds;

private:
    std::string side_;
};

// One comparison: its two sides' rounds, each a function doing one round.
struct TPair {
    std::string Name;       // "typing (* at the top, 1 MiB"
    std::string Kodrel;     // the sides' names, unique in the program
    std::string Baseline;
    std::function<void(TRound&)> KodrelRound;
    std::function<void(TRound&)> BaselineRound;
};

struct TPairFigures {
    // By stretch: each round's time of either side and their ratio.
    std::map<std::string, std::vector<double>> Kodrel, Baseline, Ratio;
};

inline TPairFigures RunRounds(const TPair& pair, int rounds)
{
    TPairFigures figures;
    // A round of each, not counted: caches, first layouts.
    {
        TRound warmKodrel(pair.Kodrel), warmBaseline(pair.Baseline);
        const bool counting = Counting();
        Counting() = false;
        pair.KodrelRound(warmKodrel);
        pair.BaselineRound(warmBaseline);
        Counting() = counting;
    }
    for (int i = 0; i < rounds; ++i) {
        TRound kodrel(pair.Kodrel), baseline(pair.Baseline);
        if (i % 2 == 0) {
            pair.KodrelRound(kodrel);
            pair.BaselineRound(baseline);
        } else {
            pair.BaselineRound(baseline);
            pair.KodrelRound(kodrel);
        }
        for (const auto& [stretch, ms] : kodrel.Milliseconds) {
            figures.Kodrel[stretch].push_back(ms);
            const auto other = baseline.Milliseconds.find(stretch);
            if (other != baseline.Milliseconds.end()) {
                figures.Baseline[stretch].push_back(other->second);
                if (other->second > 0)
                    figures.Ratio[stretch].push_back(ms / other->second);
            }
        }
    }
    return figures;
}

// Callgrind's counts of instructions, by "side|stretch": the least of the
// rounds counted (a timer that fires in one of them, the caret's blink, is
// not the stretch's work).
using TCounts = std::map<std::string, double>;

// Reads every callgrind file in a folder: a dump's name and its total of
// the first event (instructions); with byName, the least per name, else
// the sum of all files.
inline TCounts ReadCallgrindFolder(const std::string& folder, bool byName)
{
    TCounts counts;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return counts;
    double sum = 0;
    while (dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, "callgrind.out", 13) != 0)
            continue;
        std::ifstream file(folder + "/" + entry->d_name);
        std::string line, name;
        double total = -1;
        while (std::getline(file, line)) {
            static const std::string trigger = "desc: Trigger: Client Request: ";
            if (line.rfind(trigger, 0) == 0)
                name = line.substr(trigger.size());
            else if (line.rfind("totals: ", 0) == 0 || (total < 0 && line.rfind("summary: ", 0) == 0))
                total = std::atof(line.substr(line.find(' ') + 1).c_str());
        }
        std::remove((folder + "/" + entry->d_name).c_str());
        if (total < 0)
            continue;
        sum += total;
        if (byName && !name.empty()) {
            const auto found = counts.find(name);
            counts[name] = found == counts.end() ? total : std::min(found->second, total);
        }
    }
    closedir(dir);
    rmdir(folder.c_str());
    if (!byName)
        counts[""] = sum;
    return counts;
}

inline std::string FindValgrind()
{
    if (std::getenv("KODREL_BENCH_NO_CALLGRIND"))
        return {};
    for (const char* path : {"/usr/bin/valgrind", "/usr/local/bin/valgrind"})
        if (access(path, X_OK) == 0)
            return path;
    return {};
}

// The end of a started process: its exit status and its peak memory.
struct TProcessEnd {
    int Status = -1;
    double PeakKilobytes = 0;
};

inline TProcessEnd WaitFor(pid_t pid)
{
    int status = 0;
    rusage usage{};
    TProcessEnd end;
    if (wait4(pid, &status, 0, &usage) == pid) {
        end.Status = status;
        end.PeakKilobytes = double(usage.ru_maxrss);
    }
    return end;
}

// Starts a program with arguments, its output to a file (or /dev/null),
// its errors to /dev/null.
inline pid_t Start(const std::vector<std::string>& command, const std::string& output = "/dev/null",
                   int outputFd = -1)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& argument : command)
        args.push_back(const_cast<char*>(argument.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, command[0].c_str(), &actions, nullptr, args.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline std::string NewFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kodrel-bench-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    return mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

// Runs a command under callgrind and gives the instructions of its whole
// run (all its dumps, of every process it starts with children); 0 where
// callgrind is not installed or the run failed.
inline double CountProcess(const std::vector<std::string>& command, bool children = false)
{
    const std::string valgrind = FindValgrind();
    const std::string folder = valgrind.empty() ? std::string() : NewFolder();
    if (folder.empty())
        return 0;
    std::vector<std::string> full = {valgrind, "--tool=callgrind", "--callgrind-out-file=" + folder + "/callgrind.out.%p"};
    if (children)
        full.push_back("--trace-children=yes");
    full.insert(full.end(), command.begin(), command.end());
    const pid_t pid = Start(full);
    const TProcessEnd end = pid > 0 ? WaitFor(pid) : TProcessEnd();
    const TCounts counts = ReadCallgrindFolder(folder, false);
    return end.Status == 0 ? counts.at("") : 0;
}

// Runs this program again under callgrind with --count ROUNDS (and the
// given arguments), which counts each measured stretch alone; gives the
// counts by "side|stretch", empty where callgrind is not installed.
inline TCounts RunUnderCallgrind(const char* self, const std::vector<std::string>& arguments, int rounds = 1)
{
    const std::string valgrind = FindValgrind();
    const std::string folder = valgrind.empty() ? std::string() : NewFolder();
    if (folder.empty())
        return {};
    std::vector<std::string> command = {valgrind,
                                        "--tool=callgrind",
                                        "--instr-atstart=no",
                                        "--collect-atstart=no",
                                        "--callgrind-out-file=" + folder + "/callgrind.out.%p",
                                        self,
                                        "--count",
                                        std::to_string(rounds)};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::fprintf(stderr, "counting instructions under callgrind...\n");
    const pid_t pid = Start(command, "/dev/null");
    const TProcessEnd end = pid > 0 ? WaitFor(pid) : TProcessEnd();
    TCounts counts = ReadCallgrindFolder(folder, true);
    if (end.Status != 0)
        std::fprintf(stderr, "the counting run failed (status %d)\n", end.Status);
    return counts;
}

// Reads --count ROUNDS from the arguments (and takes it out); gives the
// rounds, or 0 for a normal run.
inline int TakeCountArgument(int& argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--count") == 0) {
            const int rounds = std::max(1, std::atoi(argv[i + 1]));
            for (int j = i; j + 2 <= argc; ++j)
                argv[j] = argv[j + 2];
            argc -= 2;
            Counting() = true;
            return rounds;
        }
    return 0;
}

inline std::string Instructions(double count)
{
    char text[32];
    if (count <= 0)
        return "-";
    if (count >= 1e9)
        std::snprintf(text, sizeof text, "%.2f G", count / 1e9);
    else if (count >= 1e6)
        std::snprintf(text, sizeof text, "%.2f M", count / 1e6);
    else
        std::snprintf(text, sizeof text, "%.0f k", count / 1e3);
    return text;
}

inline void PrintHeader()
{
    std::printf("%-44s %9s %9s %22s %10s %10s %7s\n", "", "Kodrel", "baseline", "ratio min/median/max",
                "Kodrel Ir", "base Ir", "ratio");
}

// One row: a stretch's median times, the per-round ratios, and the counts.
inline void PrintRow(const std::string& label, const TPairFigures& figures, const std::string& stretch,
                     const TPair& pair, const TCounts& counts, const char* goal = "")
{
    const auto count = [&counts, &stretch](const std::string& side) {
        const auto found = counts.find(side + "|" + stretch);
        return found == counts.end() ? 0.0 : found->second;
    };
    const double kodrelCount = count(pair.Kodrel);
    const double baselineCount = count(pair.Baseline);
    const auto kodrel = figures.Kodrel.find(stretch);
    const auto baseline = figures.Baseline.find(stretch);
    const auto ratio = figures.Ratio.find(stretch);
    char ratios[64] = "-";
    if (ratio != figures.Ratio.end())
        std::snprintf(ratios, sizeof ratios, "%.2f/%.2f/%.2f", Minimum(ratio->second), Median(ratio->second),
                      Maximum(ratio->second));
    char countRatio[16] = "-";
    if (kodrelCount > 0 && baselineCount > 0)
        std::snprintf(countRatio, sizeof countRatio, "%.2f", kodrelCount / baselineCount);
    std::printf("%-44s %7.2fms %7.2fms %22s %10s %10s %7s %s\n", label.c_str(),
                kodrel == figures.Kodrel.end() ? 0.0 : Median(kodrel->second),
                baseline == figures.Baseline.end() ? 0.0 : Median(baseline->second), ratios,
                Instructions(kodrelCount).c_str(), Instructions(baselineCount).c_str(), countRatio, goal);
}

}  // namespace kodrel::bench
