#pragma once

#include <cstdint>
#include <string>

// How the window's "Остановить" reaches the program: it asks kodrel-run,
// whose process number the report names, and kodrel-run ends the program
// with everything it started (its process group, or its job object on
// Windows) and says "Программа остановлена", in the terminal and in the
// report.
namespace kodrel::run {

#ifdef _WIN32
// The event that kodrel-run `console` waits on beside its program.
std::wstring StopEventName(std::int64_t console);
#else
// The signal that kodrel-run takes as the request.
int StopSignal();
#endif

// Asks kodrel-run, the process `console` of a report, to stop its program.
// False when there is no kodrel-run of that number to ask (it has ended).
bool RequestStop(std::int64_t console);

}  // namespace kodrel::run
