#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "GenerationOptions.h"
#include "Tasks.h"

// Variants for a class: sets of choices, each different from the others,
// made from a seed alone.
namespace kodrel::teach {

struct TVariantRequest {
    std::size_t Count = 0;
    std::uint64_t Seed = 0;
    std::optional<std::size_t> Tasks;  // how many tasks each; else 3 analyses and 1 sort
    std::vector<const TTask*> From;    // the tasks to choose from; empty: all of them
    std::optional<TElementType> Type;  // else integer or real, by variant
    // The size: a fixed text, or asked by the program; else varied, fixed
    // from 5 to 10 or asked by the program.
    std::optional<std::string> Size;
    bool SizeInProgram = false;
};

// What cannot be made, in one line for kodrel-gen's message.
struct TVariantError {
    std::string Message;
};

// Count variants, no two with the same choices: each with manual filling,
// its tasks from the list (one sort at most, the program's help advises
// one sort per program), thresholds from 1 to 12 (products: 2 to 6), the
// searched value from 0 to 12. Throws TVariantError when the list cannot
// give that many different variants or that many tasks.
std::vector<TGenerationOptions> ChooseVariants(const TVariantRequest& request);

// The choices as kodrel-gen's options: "--size 7 --type integer --fill
// manual --max --sum-above 5 --bubble".
std::string ChoicesLine(const TGenerationOptions& options);

// The task of the table whose option is "--" + name ("sum-above"), or null.
const TTask* TaskNamed(const std::string& name);

// The seed of a variant's tests.
std::uint64_t TestSeed(std::uint64_t seed, std::size_t variant);

}  // namespace kodrel::teach
