#pragma once

#include <cstdint>
#include <string_view>

#include "RunReport.h"

// What the line of a runtime error shows went wrong, read from the program's
// source: Free Pascal's report names only the error's number and line, and
// error 201 stands both for an index outside an array's bounds and for a
// value that does not fit its variable's type.
namespace kodrel::run {

// The cause of runtime error `code` at `line` (counted from 1) of `source`,
// the program's text as compiled (Windows-1251 or any other ASCII-based
// encoding: only the ASCII of the Pascal words is read). None for an error
// that is not a range check error, or a line the source does not have.
TCause FindErrorCause(std::int64_t code, std::string_view source, int line);

}  // namespace kodrel::run
