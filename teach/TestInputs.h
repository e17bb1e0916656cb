#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "GenerationOptions.h"
#include "Tasks.h"

// The inputs a variant's program is tested on: the typed elements (and the
// size, when the program asks for it), chosen so that together they reach
// the edge cases of the chosen tasks.
namespace kodrel::teach {

using TElements = std::vector<double>;

enum class TEdge {
    ExtremeFirst,     // the maximum (minimum) only at the first place
    ExtremeLast,      // only at the last place
    ExtremeTie,       // at two places or more
    Negative,         // an element below zero
    NoneQualifies,    // no element beyond the threshold: the sum 0, the product 1
    EqualsThreshold,  // an element equal to the threshold, which is left out
    ZeroQualifies,    // a zero among the elements multiplied
    NoMatch,          // the value searched for is not there
    SeveralMatches,   // it is there at several places
    MatchLast,        // it is at the last place
    EqualElements,    // elements that a sort must keep both of
    Ascending,        // already sorted
    Descending,       // sorted the other way
    FractionalMean,   // a mean that is not a whole number
    OneElement,       // a single element (a size the program asks for)
};

struct TEdgeCase {
    TEdge Edge;
    const TTask* Task;  // the task it tests; null for the array itself
    bool operator==(const TEdgeCase& other) const { return Edge == other.Edge && Task == other.Task; }
};

// The edge cases that the chosen tasks have and the size allows.
std::vector<TEdgeCase> EdgeCasesFor(const TGenerationOptions& options);

// Whether the elements reach the edge case.
bool Reaches(const TGenerationOptions& options, const TEdgeCase& edge, const TElements& elements);

// In Russian, for the teacher's page: "максимум только на первом месте".
std::string EdgeCaseText(const TEdgeCase& edge);

// Whether the reference program can run on the elements: with integer
// elements, every product it forms stays within Free Pascal's 16-bit
// integer.
bool FitsTheProgram(const TGenerationOptions& options, const TElements& elements);

// What is typed into the program: the size when it asks for it, then the
// elements, one a line.
std::string InputText(const TGenerationOptions& options, const TElements& elements);

// The elements as a line for a page: "3 -1 7.5".
std::string ElementsText(const TElements& elements);

// The array's size for the tests: the size text as a number from 1 to 99,
// or none when the program asks for it; nothing when the text is no such
// number.
struct TTestSize {
    bool Valid = false;
    std::optional<int> Fixed;
};
TTestSize TestSizeOf(const TGenerationOptions& options);

// The thresholds and the searched value as numbers; none for a text that
// is not one.
std::optional<double> NumberOf(const std::string& text);

// Chooses `count` inputs for the options (whose size must be valid), from
// the seed alone: first those that reach the most edge cases not yet
// reached, then others unlike them. Inputs in `refused` (their reference
// failed) are never chosen again.
std::vector<TElements> ChooseTests(const TGenerationOptions& options, std::uint64_t seed, std::size_t count,
                                   const std::vector<TElements>& refused = {});

}  // namespace kodrel::teach
