// kodrel-gen writing the largest program (every task, real elements, typed
// in: the bytes of tests/golden/real-manual-every-task.pas) to standard
// output, as a whole process, beside cat writing the same
// bytes from a file, the order turned every round: wall time per round and
// the ratio of each round's pair, and the instructions of each whole
// process (callgrind: the dynamic loader included). Goal: within 1.0 times.
//
//   gen_bench [ROUNDS]

#include <cstdio>
#include <string>
#include <vector>

#include "Rounds.h"

namespace {

using namespace kodrel::bench;

double RunMs(const std::vector<std::string>& command)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = Start(command);
    const TProcessEnd end = pid > 0 ? WaitFor(pid) : TProcessEnd();
    const auto stop = std::chrono::steady_clock::now();
    if (end.Status != 0) {
        std::fprintf(stderr, "%s failed\n", command[0].c_str());
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(stop - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
    const std::vector<std::string> gen = {KODREL_GEN,
                                          "--size", "10", "--type", "real", "--fill", "manual",
                                          "--max", "--min", "--sum", "--sum-above", "5", "--sum-below", "6",
                                          "--product", "--product-above", "7", "--product-below", "8",
                                          "--mean", "--search", "9", "--bubble", "--binary-insertion",
                                          "--selection", "--quick"};
    const std::vector<std::string> cat = {"/bin/cat", KODREL_GOLDEN_DIR "/real-manual-every-task.pas"};
    std::vector<double> genMs, catMs, ratios;
    for (int i = 0; i <= rounds; ++i) {
        double times[2];
        for (int k = 0; k < 2; ++k) {
            const int side = (i + k) % 2;
            times[side] = RunMs(side == 0 ? gen : cat);
        }
        if (i == 0)
            continue;  // warms the caches
        genMs.push_back(times[0]);
        catMs.push_back(times[1]);
        ratios.push_back(times[0] / times[1]);
    }
    const double genCount = CountProcess(gen);
    const double catCount = CountProcess(cat);
    std::printf("%d rounds each, the order turned every round; whole processes, output to /dev/null\n\n", rounds);
    std::printf("%-30s %9s %9s %22s %10s %10s %7s\n", "", "kodrel-gen", "cat", "ratio min/median/max", "gen Ir",
                "cat Ir", "ratio");
    std::printf("%-30s %7.2fms %7.2fms %8.2f/%.2f/%.2f %10s %10s %7.2f goal: within 1.0\n",
                "the largest program", Median(genMs), Median(catMs), Minimum(ratios), Median(ratios),
                Maximum(ratios), Instructions(genCount).c_str(), Instructions(catCount).c_str(),
                catCount > 0 ? genCount / catCount : 0.0);
    return 0;
}
