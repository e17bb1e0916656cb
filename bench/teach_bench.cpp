// The teacher's kit on two threads, as on a machine with two cores: a class
// of 30 variants with 6 tests each (every reference compiled once and run
// on its tests), and the check of 30 pupils' programs, each beside the
// compiler's own time for the same 30 compiles, in turn in the same run.
// Goals: the class in under 20 s, the check in under a minute.
//
//   teach_bench [ROUNDS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ClassSet.h"
#include "CompilerSwitches.h"

namespace {

namespace fs = std::filesystem;
using namespace kodrel::teach;
using TClock = std::chrono::steady_clock;

constexpr std::size_t kThreads = 2;

double SecondsSince(TClock::time_point start)
{
    return std::chrono::duration<double>(TClock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The compiler alone on the sources, with F9's switches, on the same
// threads: what the kit's compiles cost at the least.
double CompilerAlone(const TToolchain& toolchain, const TWorkFolder& work, const std::vector<std::string>& sources,
                     const std::string& name)
{
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        folders.push_back(work.Subfolder(name + std::to_string(i)));
        std::ofstream(fs::path(folders.back()) / "prog.pas", std::ios::binary) << sources[i];
    }
    const TClock::time_point start = TClock::now();
    ForEachInParallel(sources.size(), [&](std::size_t i) {
        kodrel::os::TRunRequest request;
        request.Command = {toolchain.Compiler};
        for (const std::string& piece : kodrel::os::CompilerSwitches(toolchain.MessageFile))
            request.Command.push_back(piece);
        request.Command.push_back("prog.pas");
        request.Folder = folders[i];
        request.Limits.WallMilliseconds = 60000;
        request.Limits.OutputBytes = 4 << 20;
        kodrel::os::RunLimited(request);
    }, kThreads);
    return SecondsSince(start);
}

void Row(const char* what, const std::vector<double>& kit, const std::vector<double>& compiler)
{
    std::printf("%-30s %9.2f %9.2f %8.2f\n", what, Median(kit), Median(compiler), Median(kit) / Median(compiler));
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const TToolchain toolchain = FindToolchain();
    if (toolchain.Compiler.empty()) {
        std::fprintf(stderr, "fpc not found\n");
        return 1;
    }
    std::vector<double> classKit, classCompiler, checkKit, checkCompiler;
    for (int round = 0; round < rounds; ++round) {
        const TWorkFolder work;
        TVariantRequest request;
        request.Count = 30;
        request.Seed = std::uint64_t(round + 1);
        TClock::time_point start = TClock::now();
        const TClassResult made = MakeClassSet(toolchain, request, 6, kThreads);
        classKit.push_back(SecondsSince(start));
        if (!made.Failure.empty()) {
            std::fprintf(stderr, "%s\n", made.Failure.c_str());
            return 1;
        }
        const std::string folder = work.Subfolder("class");
        WriteClassSet(made.Set, folder);
        std::vector<std::string> references;
        for (const TVariant& variant : made.Set.Variants)
            references.push_back(variant.Source);
        classCompiler.push_back(CompilerAlone(toolchain, work, references, "reference"));

        // Thirty pupils, each with the reference of a variant, every third
        // one with a fault that prints every element one more than it is.
        const fs::path pupils = work.Subfolder("pupils");
        std::vector<std::string> programs;
        for (std::size_t i = 0; i < references.size(); ++i) {
            std::string program = references[i];
            if (i % 3 == 0)
                for (std::size_t at = program.find("write(a[i]:3"); at != std::string::npos;
                     at = program.find("write(a[i]:3", at + 1))
                    program.replace(at, 12, "write(a[i]+1:3");
            programs.push_back(program);
            std::ofstream(pupils / ("pupil-" + std::to_string(i + 1) + ".pas"), std::ios::binary) << program;
        }
        start = TClock::now();
        const std::vector<TPupilResult> checked = CheckPupils(toolchain, pupils.string(), folder, kThreads);
        checkKit.push_back(SecondsSince(start));
        std::size_t passed = 0;
        for (const TPupilResult& pupil : checked)
            passed += pupil.Report.AllPassed();
        if (checked.size() != 30 || passed != 20) {
            std::fprintf(stderr, "checked %zu pupils, %zu passed, not 30 and 20\n", checked.size(), passed);
            return 1;
        }
        checkCompiler.push_back(CompilerAlone(toolchain, work, programs, "pupil"));
    }
    std::printf("%d rounds, %zu threads%s; medians in seconds\n", rounds, kThreads,
                toolchain.Sandbox.empty() ? ", without bubblewrap" : ", programs in bubblewrap");
    std::printf("%-30s %9s %9s %8s\n", "", "kit", "compiler", "ratio");
    Row("30 variants x 6 tests", classKit, classCompiler);
    Row("30 pupils checked", checkKit, checkCompiler);
    std::printf("goals: the class in under 20 s, the check in under 60 s: %s\n",
                Median(classKit) < 20 && Median(checkKit) < 60 ? "met" : "NOT MET");
    return 0;
}
