#pragma once

#include <string>

#include "GenerationOptions.h"

namespace kodrel {

// The task that a set of choices asks for, in Russian, as a teacher would
// hand it out: the array, its filling, the printing of the source array,
// the analyses to find in the order of their blocks, and the sorts. One
// paragraph of UTF-8 text, without a final line break; the size and the
// texts go in as given. Expects options that passed ValidateOptions.
std::string StatementText(const TGenerationOptions& options);

}  // namespace kodrel
