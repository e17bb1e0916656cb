#pragma once

#include <string>

#include "CodeView.h"
#include "GenerationOptions.h"

namespace kodrel {

inline constexpr const char* kIncompleteCaption = "Внимание!";
inline constexpr const char* kIncompleteText = "Заполнены не все данные!";

// One generation: refuses incomplete choices with the owner's message, then
// empties the view and, when the choices are complete, writes the whole
// program into it and shows its first line.
void GenerateProgramText(const TGenerationOptions& options, ICodeView& view, IMessageOwner& owner);

// The sections of the program, each appending its lines at the end of the
// view. They expect options that passed ValidateOptions.
void EmitDeclarationSection(const TGenerationOptions& options, ICodeView& view);
void EmitQuickSortProcedure(const TGenerationOptions& options, ICodeView& view);
void EmitAnalysisBlocks(const TGenerationOptions& options, ICodeView& view);
void EmitSortBlocks(const TGenerationOptions& options, ICodeView& view);
void EmitArrayPrintLoop(const TGenerationOptions& options, ICodeView& view);

// The names that follow i in the integer declaration line, and the names of
// the real line; each name is led by a comma, so an empty list is "".
std::string IntVars(const TGenerationOptions& options);
std::string RealVars(const TGenerationOptions& options);

}  // namespace kodrel
