#pragma once

#include "Command.h"

// kodrel-gen's teaching commands: the statement, a class's variants, and
// the check of a learner's program or of a folder of them. Each gives the
// exit status.
namespace kodrel::cli {

int WriteStatement(const TCommand& command);
int WriteVariants(const TCommand& command);
int CheckPrograms(const TCommand& command);

}  // namespace kodrel::cli
