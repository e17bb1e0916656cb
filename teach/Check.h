#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "GenerationOptions.h"
#include "LimitedRun.h"
#include "Numbers.h"
#include "TestInputs.h"

// Compiling a program with Free Pascal, running it on tests in a private
// folder with limits, and judging what it prints against the reference.
namespace kodrel::teach {

// The seed of the tests of a check made on choices rather than on a
// variant's folder: the window's check and kodrel-gen's give the same tests.
inline constexpr std::uint64_t kChoicesSeed = 1;

// What a check needs of the machine.
struct TToolchain {
    std::string Compiler;     // empty when Free Pascal is not there
    std::string MessageFile;  // its Russian messages, empty when none
    std::string Sandbox;      // bubblewrap, empty when not there
    // The limits of a program on one test.
    os::TRunLimits Limits{2.0, 10000, 512ull << 20, 1 << 20, 1 << 20};
    int WaitMilliseconds = 1000;  // after the key press, before it counts as waiting for input
};

// Free Pascal as KODREL_FPC names it or on PATH, its Russian messages, and
// bubblewrap as KODREL_BWRAP names it or on PATH (a name that is not found,
// "none" say, runs the programs without it).
TToolchain FindToolchain();

// "Компилятор Free Pascal (fpc) не найден. ..." for a toolchain without a
// compiler.
std::string NoCompilerText();

struct TTest {
    std::string Input;     // what is typed, one value a line
    std::string Expected;  // what the reference printed on it
};

enum class TVerdict {
    Passed,
    Wrong,          // other numbers than the reference's
    RuntimeError,   // a runtime error, or an exit code other than 0
    Crashed,        // ended by a signal or an exception
    TimeLimit,      // its processor time, or its time on the clock, ran out
    WaitsForInput,  // read more than the test gives
    OutputLimit,    // printed past the bound
    NotStarted,
};

struct TTestResult {
    TVerdict Verdict = TVerdict::NotStarted;
    // "верно", or what went wrong: "ожидалось 17, выведено 15", "ошибка
    // выполнения 201: индекс или значение вне допустимого диапазона
    // (строка 12)", "ждёт ввода сверх данных теста".
    std::string Detail;
    std::string Output;  // what the program printed
    int Line = 0;        // of a runtime error, where the program told it
    bool Passed() const { return Verdict == TVerdict::Passed; }
};

// The judgement of one run on a test.
TTestResult Judge(const TTest& test, const os::TRunResult& run, const TToolchain& toolchain);

struct TCompileResult {
    bool Compiled = false;
    std::vector<std::string> Messages;  // the compiler's lines about the program
    std::string Failure;  // the compiler itself failed, or could not be started
    std::string Program;  // the compiled program's path
};

// A folder only this user may enter, in the runtime or the temporary
// folder, removed with everything in it when the object goes.
class TWorkFolder {
public:
    TWorkFolder();
    ~TWorkFolder();
    TWorkFolder(const TWorkFolder&) = delete;
    TWorkFolder& operator=(const TWorkFolder&) = delete;
    const std::string& Path() const { return path_; }
    const std::string& Failure() const { return failure_; }
    // A new folder inside, for one program.
    std::string Subfolder(const std::string& name) const;

private:
    std::string path_;
    std::string failure_;
};

// Writes the source into the folder as prog.pas and compiles it with F9's
// switches.
TCompileResult Compile(const TToolchain& toolchain, const std::string& folder, const std::string& source);

// Runs a compiled program on one test's input, with the toolchain's limits
// and the final key press, inside the sandbox where there is one.
os::TRunResult RunOnTest(const TToolchain& toolchain, const std::string& program, const std::string& input);

struct TCheckReport {
    std::string Failure;  // the check could not be made: no compiler, no folder
    bool CompileFailed = false;
    std::vector<std::string> CompilerMessages;
    std::vector<TTest> Tests;
    std::vector<TTestResult> Results;  // one a test
    bool Sandboxed = false;
    std::size_t Passed() const;
    bool AllPassed() const { return Failure.empty() && !CompileFailed && Passed() == Tests.size(); }
};

// Compiles the learner's program (its bytes as saved) and runs it on every
// test.
TCheckReport CheckProgram(const TToolchain& toolchain, const std::string& source, const std::vector<TTest>& tests);

// Chooses inputs as ChooseTests does; a stand-in for the tests.
using TTestChooser = std::function<std::vector<TElements>(const TGenerationOptions&, std::uint64_t seed,
                                                          std::size_t count, const std::vector<TElements>& refused)>;

struct TReferenceTests {
    std::string Failure;  // the reference did not compile, or no test could be run
    std::vector<TElements> Elements;
    std::vector<TTest> Tests;
};

// The tests of a set of choices with manual filling and a valid size: the
// inputs chosen from the seed, the reference compiled once and run on each;
// an input on which the reference fails (an overflowing product) is
// replaced by another.
TReferenceTests MakeReferenceTests(const TToolchain& toolchain, const std::string& folder,
                                   const TGenerationOptions& options, std::uint64_t seed, std::size_t count = 6,
                                   const TTestChooser& chooser = ChooseTests);

// The reference program's bytes, exactly as the generator writes them.
std::string ReferenceSource(const TGenerationOptions& options);

// Why a set of choices cannot be checked, in Russian ("Проверка возможна,
// когда элементы вводятся вручную..."); empty when it can.
std::string UncheckableReason(const TGenerationOptions& options);

// Runs work(0) to work(count - 1) on a few threads, as many as there are
// processors (at most `most`).
void ForEachInParallel(std::size_t count, const std::function<void(std::size_t)>& work, std::size_t most = 8);

}  // namespace kodrel::teach
