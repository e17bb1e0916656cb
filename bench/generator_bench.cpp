// Generating the largest program into an in-memory view, beside copying the
// same output bytes, in the same run. Goal: generation within 25 times the copy.

#include <benchmark/benchmark.h>

#include <cstring>

#include "Generator.h"

namespace {

kodrel::TGenerationOptions Largest()
{
    kodrel::TGenerationOptions o;
    o.SizeInProgram = true;
    o.ElementType = kodrel::etInteger;
    o.FillMode = kodrel::fmManual;
    o.FindMax = o.FindMin = o.SumAll = o.SumAbove = o.SumBelow = true;
    o.ProductAll = o.ProductAbove = o.ProductBelow = o.Mean = o.SearchValue = true;
    o.SortBubble = o.SortBinaryInsertion = o.SortSelection = o.SortQuick = true;
    o.SumAboveText = o.SumBelowText = o.ProductAboveText = o.ProductBelowText = o.SearchText = "10";
    return o;
}

class TSilentOwner : public kodrel::IMessageOwner {
    void ShowMessage(const std::string&, const std::string&) override {}
};

void GenerateLargest(benchmark::State& state)
{
    const kodrel::TGenerationOptions options = Largest();
    kodrel::TTextView view;
    TSilentOwner owner;
    for (auto _ : state) {
        kodrel::GenerateProgramText(options, view, owner);
        benchmark::DoNotOptimize(view.Text().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * view.Text().size()));
}

// The baseline: a copy of the program's bytes, as a new text.
void CopyOutputBytes(benchmark::State& state)
{
    kodrel::TTextView view;
    TSilentOwner owner;
    kodrel::GenerateProgramText(Largest(), view, owner);
    const std::string source(view.Text());
    for (auto _ : state) {
        std::string copy(source);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}

}  // namespace

BENCHMARK(CopyOutputBytes);
BENCHMARK(GenerateLargest);

BENCHMARK_MAIN();
