#pragma once

#include <string>

namespace kodrel::os {

// Bytes that a console program wrote into a pipe, in the code page of a
// console, as UTF-8. On Windows a console program that has a console writes
// in its console's code page even into a pipe (Free Pascal does), and one
// that Kodrel starts has the console Windows gives it: Kodrel's own when it
// was started from one, else a hidden new one in the OEM code page
// ("866" on a Russian Windows). Elsewhere the bytes are taken as they are.
std::string ConsoleBytesToUtf8(const std::string& bytes);

}  // namespace kodrel::os
