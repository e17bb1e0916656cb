#pragma once

#include <string>

namespace kodrel {

enum TElementType { etNone, etInteger, etReal };

enum TFillMode { fmNone, fmManual, fmRandom };

// Every choice that drives one generation. Texts are UTF-8 and go into the
// program exactly as the user gave them: not trimmed, not checked.
struct TGenerationOptions {
    std::string SizeText;
    bool SizeInProgram = false;
    TElementType ElementType = etNone;
    TFillMode FillMode = fmNone;
    bool FindMax = false;
    bool FindMin = false;
    bool SumAll = false;
    bool SumAbove = false;
    bool SumBelow = false;
    bool ProductAll = false;
    bool ProductAbove = false;
    bool ProductBelow = false;
    bool Mean = false;
    bool SearchValue = false;
    bool SortBubble = false;
    bool SortBinaryInsertion = false;
    bool SortSelection = false;
    bool SortQuick = false;
    std::string SumAboveText;
    std::string SumBelowText;
    std::string ProductAboveText;
    std::string ProductBelowText;
    std::string SearchText;
};

// The upper bound of every loop over the array: "n" when the program reads the
// size itself, otherwise the size text as typed.
std::string Bound(const TGenerationOptions& options);

// The element type keyword of the array declaration.
std::string TypeName(const TGenerationOptions& options);

// True when the choices are complete: a size (or the run-time size), an element
// type and a fill mode. Nothing else is looked at.
bool ValidateOptions(const TGenerationOptions& options);

}  // namespace kodrel
