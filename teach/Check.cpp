/*
 * Checks a Pascal program by compiling it in a temporary work folder, running it on tests and
 * turning each run into a verdict. CheckProgram takes the toolchain that FindToolchain filled in
 * and passes the source through Compile, RunOnTest and Judge, stopping at the first stage that
 * cannot go on. MakeReferenceTests uses the same Compile and RunOnTest on a generated program,
 * whose output becomes the expected answer of a test. Failures travel as text in the result
 * structures, so callers look at Failure before anything else. A compiled program lives in its
 * folder, so the TWorkFolder that owns the folder must outlive the runs.
 */
#include "Check.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

#include "CompilerSwitches.h"
#include "Generator.h"
#include "RunReport.h"
#include "RunSupport.h"
#include "Windows1251.h"

namespace kodrel::teach {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr const char* kProgramName = "prog.exe";
#else
constexpr const char* kProgramName = "prog";
#endif
constexpr const char* kSourceName = "prog.pas";
// The Enter key: what crt's readkey reads at the end of the program.
constexpr const char* kKeyPress = "\r";

// Paths are kept as UTF-8 in std::string and go through u8path and u8string at each use, so that
// Cyrillic folder names also work on Windows. This relies on C++17, since in C++20 u8string
// returns another string type.
std::string FolderOf(const std::string& path)
{
    return fs::u8path(path).parent_path().u8string();
}

std::string Join(const std::string& folder, const std::string& name)
{
    return (fs::u8path(folder) / fs::u8path(name)).u8string();
}

// Where the work folder may go, in the order tried.
std::vector<std::string> FolderParents()
{
    std::vector<std::string> parents;
#ifdef _WIN32
    for (const char* name : {"TEMP", "TMP"})
        if (!os::EnvironmentVariable(name).empty())
            parents.push_back(os::EnvironmentVariable(name));
    // The current folder comes last, as the fallback when neither variable is set or usable.
    parents.push_back(".");
#else
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"})
        if (!os::EnvironmentVariable(name).empty())
            parents.push_back(os::EnvironmentVariable(name));
    parents.push_back("/tmp");
#endif
    return parents;
}

// Free Pascal's "Runtime error 201 at $...", the number; 0 when none.
int RuntimeErrorIn(const std::string& text)
{
    const std::string word = "Runtime error ";
    const std::size_t at = text.find(word);
    if (at == std::string::npos)
        return 0;
    int code = 0;
    // Reads digits up to the first other character: "201 at" gives 2, 20, 201. The bound on code
    // stops the loop after at most six significant digits, so a long run of digits cannot overflow
    // int. No digit after the words gives 0, the same as no error.
    for (std::size_t i = at + word.size(); i < text.size() && text[i] >= '0' && text[i] <= '9' && code < 100000; ++i)
        code = code * 10 + (text[i] - '0');
    return code;
}

// Drops the messages that GenerateProgramText would show its owner, so a reference program can be
// made with no window to show them in.
class TSilentOwner : public IMessageOwner {
public:
    void ShowMessage(const std::string&, const std::string&) override {}
};

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps Windows from turning line feeds into CR LF, so the compiler gets exactly
    // the bytes passed in.
    std::ofstream file(fs::u8path(path), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes the buffer, and a full disk may show up only then, so the stream's state is
    // read after it. A file that did not open has already set the same state.
    file.close();
    return bool(file);
}

}  // namespace

std::string NoCompilerText()
{
    const std::string named = os::EnvironmentVariable("KODREL_FPC");
    return (named.empty() ? std::string("Компилятор Free Pascal (fpc) не найден.")
                          : "Компилятор «" + named + "», указанный в KODREL_FPC, не найден.") +
           " Установите Free Pascal: в Debian и Ubuntu командой «sudo apt install fp-compiler», в других системах "
           "с сайта https://www.freepascal.org.";
}

// Absence is told by empty strings: an empty Compiler makes Compile and CheckProgram stop with
// NoCompilerText, and an empty Sandbox means that programs run without one.
TToolchain FindToolchain()
{
    TToolchain toolchain;
    toolchain.Compiler = os::FindCompiler();
    if (!toolchain.Compiler.empty())
        toolchain.MessageFile = os::FindMessageFile(toolchain.Compiler);
#ifndef _WIN32
    const std::string named = os::EnvironmentVariable("KODREL_BWRAP");
    toolchain.Sandbox = os::LocateProgram(named.empty() ? "bwrap" : named);
    if (!toolchain.Sandbox.empty()) {
        // Bubblewrap that cannot make its namespaces here (a container that
        // forbids them) would fail every run: it is tried once.
        const TWorkFolder folder;
        // The probe runs "true", which does nothing and exits with 0, so any other ending is put
        // down to the sandbox. A missing work folder or a missing "true" also counts as a failed
        // probe.
        os::TRunRequest probe;
        probe.Command = {os::LocateProgram("true")};
        probe.Folder = folder.Path();
        probe.Sandbox = toolchain.Sandbox;
        probe.Environment = {"PATH=/usr/bin:/bin"};
        const os::TRunResult tried = os::RunLimited(probe);
        if (folder.Path().empty() || probe.Command[0].empty() || tried.End != os::TRunEnd::Exited || tried.Code != 0)
            toolchain.Sandbox.clear();
    }
#endif
    return toolchain;
}

// Takes the first parent where a folder can be made. The constructor reports failure through an
// empty Path() and a text in Failure(), so callers test Path() before using the folder.
TWorkFolder::TWorkFolder()
{
    // The folders' names are drawn by one generator, which the threads of
    // a class's check share.
    static std::mutex naming;
    const std::lock_guard<std::mutex> lock(naming);
    for (const std::string& parent : FolderParents()) {
        os::TFolderIdentity identity;
        std::error_code error;
        // The compiled program is started from this folder, so a parent that does not allow
        // running programs is passed over even if it can be written to.
        if (!fs::is_directory(fs::u8path(parent), error) || !os::AllowsPrograms(parent))
            continue;
        if (os::MakePrivateFolder(parent, "kodrel-check-", path_, identity, failure_)) {
            // An earlier parent may have left its reason here; success with a later one makes it
            // void.
            failure_.clear();
            return;
        }
    }
    // A reason left by MakePrivateFolder is more exact and is kept. The general text is for the
    // case where the parents were all passed over before that call.
    if (failure_.empty())
        failure_ = "нет временной папки, в которой можно запускать программы";
}

TWorkFolder::~TWorkFolder()
{
    if (path_.empty())
        return;
    // The overload with an error code is used because a destructor must not throw. A folder that
    // cannot be removed is simply left behind.
    std::error_code error;
    fs::remove_all(fs::u8path(path_), error);
}

std::string TWorkFolder::Subfolder(const std::string& name) const
{
    const std::string path = Join(path_, name);
    // A folder that already exists is not an error for create_directory. Other errors are not
    // reported here and show up when something is written to the returned path.
    std::error_code error;
    fs::create_directory(fs::u8path(path), error);
    return path;
}

// Ends in one of three ways: Compiled with the path in Program; Messages with the compiler's
// complaints about the program; or Failure when the compiler could not do its work or gave no such
// complaint. Callers test Failure first, then Compiled.
TCompileResult Compile(const TToolchain& toolchain, const std::string& folder, const std::string& source)
{
    TCompileResult result;
    if (toolchain.Compiler.empty()) {
        result.Failure = NoCompilerText();
        return result;
    }
    if (!WriteBytes(Join(folder, kSourceName), source)) {
        result.Failure = "Не удалось записать программу в " + folder + ".";
        return result;
    }
    os::TRunRequest request;
    request.Command = {toolchain.Compiler};
    for (const std::string& piece : os::CompilerSwitches(toolchain.MessageFile))
        request.Command.push_back(piece);
    request.Command.push_back(kSourceName);
    request.Folder = folder;
    // This limit and the next one are repeated by hand in the texts below: 60000 ms is "60 с", and
    // 4 << 20 is 4194304 bytes, "4 МБ". Change them together.
    request.Limits.WallMilliseconds = 60000;
    request.Limits.OutputBytes = 4 << 20;
    const os::TRunResult run = os::RunLimited(request);
    switch (run.End) {
    case os::TRunEnd::StartFailed:
        result.Failure = "Компилятор «" + toolchain.Compiler + "» не запустился: " + run.Failure + ".";
        return result;
    case os::TRunEnd::WallLimit:
        result.Failure = "Компилятор не закончил работу за 60 с и остановлен.";
        return result;
    case os::TRunEnd::OutputLimit:
        result.Failure = "Компилятор вывел больше 4 МБ и остановлен.";
        return result;
    // The remaining endings go on to the compiler's output. Only Exited with code 0 can count as
    // compiled further down, so a crashed compiler still ends as a failure or as messages.
    default:
        break;
    }
    const std::string all = run.Output + run.Errors;
    // Splits the output into lines and keeps those that begin with the source name and a bracket,
    // such as "prog.pas(3,5) Error: ...". The compiler's banner and its other lines are dropped.
    std::size_t begin = 0;
    while (begin < all.size()) {
        std::size_t end = all.find('\n', begin);
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The closing summary ("There were 1 errors compiling module") is
        // not a message about the program.
        if (line.rfind(std::string(kSourceName) + "(", 0) == 0 && line.find("(10026)") == std::string::npos)
            result.Messages.push_back(line);
        // For a last line without a line feed, end is the size of the text, so begin passes it and
        // the loop stops.
        begin = end + 1;
    }
    const std::string program = Join(folder, kProgramName);
    std::error_code error;
    // Exit code 0 is not enough: the program file must also be there, since RunOnTest starts it by
    // this path.
    if (run.End == os::TRunEnd::Exited && run.Code == 0 && fs::is_regular_file(fs::u8path(program), error)) {
        result.Compiled = true;
        result.Program = program;
        // Warnings and hints of a successful compilation go away here, so Messages holds lines
        // only when the compilation failed.
        result.Messages.clear();
        return result;
    }
    if (result.Messages.empty()) {
        // Not the program's fault: the compiler's own last words.
        std::vector<std::string> lines;
        std::size_t from = 0;
        while (from < all.size()) {
            // The min turns npos, for a last line without a line feed, into the size of the text.
            const std::size_t end = std::min(all.find('\n', from), all.size());
            if (end > from)
                lines.push_back(all.substr(from, end - from));
            from = end + 1;
        }
        std::string last;
        // Takes the last four non-empty lines: of 7 lines it starts at index 3, and of 4 or fewer
        // at 0.
        for (std::size_t i = lines.size() > 4 ? lines.size() - 4 : 0; i < lines.size(); ++i)
            last += "\n" + lines[i];
        result.Failure = "Компилятор завершился с ошибкой, не назвав ошибок программы." + last;
    }
    return result;
}

// Both the checked program and the reference program are run through here, so they get the same
// limits, environment and key press, and their outputs can be compared fairly.
os::TRunResult RunOnTest(const TToolchain& toolchain, const std::string& program, const std::string& input)
{
    os::TRunRequest request;
    request.Command = {program};
    request.Folder = FolderOf(program);
#ifndef _WIN32
    request.Environment = {"PATH=/usr/bin:/bin", "HOME=" + request.Folder, "LANG=C", "TERM=dumb"};
#endif
    request.Input = input;
    request.KeyPress = kKeyPress;
    request.WaitMilliseconds = toolchain.WaitMilliseconds;
    request.Limits = toolchain.Limits;
    request.Sandbox = toolchain.Sandbox;
    return os::RunLimited(request);
}

// How the run ended is decided first, then a runtime error or a non-zero exit code, and only a
// clean exit gets its numbers compared. Output is kept for all verdicts. The switch has no
// default, so a compiler can warn when TRunEnd gains a value that has no case.
TTestResult Judge(const TTest& test, const os::TRunResult& run, const TToolchain& toolchain)
{
    TTestResult result;
    result.Output = run.Output;
    // Whole values lose the decimals that to_string adds to a double: 2.0 becomes "2" and not
    // "2.000000".
    const auto seconds = [](double value) {
        const long whole = long(value);
        return double(whole) == value ? std::to_string(whole) : std::to_string(value);
    };
    switch (run.End) {
    case os::TRunEnd::StartFailed:
        result.Verdict = TVerdict::NotStarted;
        result.Detail = "программа не запустилась: " + run.Failure;
        return result;
    case os::TRunEnd::CpuLimit:
        result.Verdict = TVerdict::TimeLimit;
        result.Detail = "превышено время процессора (" + seconds(toolchain.Limits.CpuSeconds) +
                        " с): программа остановлена, не зациклилась ли она?";
        return result;
    case os::TRunEnd::WallLimit:
        result.Verdict = TVerdict::TimeLimit;
        result.Detail = "программа не завершилась за " + std::to_string(toolchain.Limits.WallMilliseconds / 1000) +
                        " с и остановлена";
        return result;
    case os::TRunEnd::OutputLimit:
        result.Verdict = TVerdict::OutputLimit;
        // The shift by 20 turns bytes into whole megabytes: 4194304 gives 4.
        result.Detail = "программа вывела больше " + std::to_string(toolchain.Limits.OutputBytes >> 20) +
                        " МБ и остановлена: не выводит ли она без конца?";
        return result;
    case os::TRunEnd::WaitsForInput:
        result.Verdict = TVerdict::WaitsForInput;
        result.Detail = "программа ждёт ввода сверх данных теста и остановлена";
        return result;
    case os::TRunEnd::Signalled: {
        result.Verdict = TVerdict::Crashed;
#ifdef _WIN32
        // Code holds an exception code on Windows and a signal number elsewhere, hence the two
        // lookups. An empty text leaves just the number in the message.
        const std::string text = run::ExceptionText(run.Code);
#else
        const std::string text = run::SignalText(run.Code);
#endif
        result.Detail = "программа аварийно завершилась (" + std::to_string(run.Code) + (text.empty() ? "" : ": " + text) + ")";
        return result;
    }
    case os::TRunEnd::Exited:
        break;
    }
    // Errors come first in the joined text, so a runtime error reported there wins over one in
    // Output. Such a report counts even when the exit code is 0, and its number is preferred to
    // the exit code in the message.
    const int error = RuntimeErrorIn(run.Errors + run.Output);
    if (error != 0 || run.Code != 0) {
        result.Verdict = TVerdict::RuntimeError;
        if (error != 0) {
            const std::string text = run::RuntimeErrorText(error);
            const int line = run::ReportedLine(run.Errors + run.Output);
            result.Line = line;
            result.Detail = "ошибка выполнения " + std::to_string(error) + (text.empty() ? "" : ": " + text) +
                            (line > 0 ? " (строка " + std::to_string(line) + ")" : "");
        } else {
            result.Detail = "программа завершилась с кодом " + std::to_string(run.Code);
        }
        return result;
    }
    // For a test from MakeReferenceTests, Expected is the whole output of the reference program,
    // so numbers are drawn from both texts before they are compared.
    const TComparison comparison = CompareNumbers(ExpectedNumbers(test.Expected), NumbersIn(run.Output));
    result.Verdict = comparison.Same ? TVerdict::Passed : TVerdict::Wrong;
    result.Detail = comparison.Same ? "верно" : comparison.Sentence();
    return result;
}

std::size_t TCheckReport::Passed() const
{
    return std::size_t(std::count_if(Results.begin(), Results.end(), [](const TTestResult& r) { return r.Passed(); }));
}

// Results is filled only when the program compiled, and then Results[i] belongs to Tests[i].
// Otherwise it stays empty, and either Failure or CompileFailed tells why. The work folder is
// removed on return, so the report carries no path into it.
TCheckReport CheckProgram(const TToolchain& toolchain, const std::string& source, const std::vector<TTest>& tests)
{
    TCheckReport report;
    report.Tests = tests;
    report.Sandboxed = !toolchain.Sandbox.empty();
    if (toolchain.Compiler.empty()) {
        report.Failure = NoCompilerText();
        return report;
    }
    const TWorkFolder folder;
    if (folder.Path().empty()) {
        report.Failure = "Не удалось создать папку для проверки: " + folder.Failure() + ".";
        return report;
    }
    const TCompileResult compiled = Compile(toolchain, folder.Path(), source);
    // Tested before Compiled, because a compiler that never ran has not compiled anything either,
    // and that must not be blamed on the program.
    if (!compiled.Failure.empty()) {
        report.Failure = compiled.Failure;
        return report;
    }
    if (!compiled.Compiled) {
        report.CompileFailed = true;
        report.CompilerMessages = compiled.Messages;
        return report;
    }
    for (const TTest& test : tests)
        report.Results.push_back(Judge(test, RunOnTest(toolchain, compiled.Program, test.Input), toolchain));
    return report;
}

std::string ReferenceSource(const TGenerationOptions& options)
{
    TTextView view;
    TSilentOwner owner;
    GenerateProgramText(options, view, owner);
    const TEncodeResult encoded = EncodeWindows1251(view.Text());
    // If the text cannot be encoded in Windows-1251, it goes to the compiler as it stands.
    return encoded.Ok ? encoded.Bytes : view.Text();
}

// Asks the chooser for inputs and runs the reference program on them until one whole set passes.
// Say it offers A, B, C and B fails: B goes to refused, and the next round may offer A, D, C. Only
// D is run then, and if it passes, the tests are A, D, C in that order. The folder belongs to the
// caller.
TReferenceTests MakeReferenceTests(const TToolchain& toolchain, const std::string& folder,
                                   const TGenerationOptions& options, std::uint64_t seed, std::size_t count,
                                   const TTestChooser& chooser)
{
    TReferenceTests made;
    const TCompileResult compiled = Compile(toolchain, folder, ReferenceSource(options));
    if (!compiled.Failure.empty()) {
        made.Failure = compiled.Failure;
        return made;
    }
    if (!compiled.Compiled) {
        made.Failure = "Эталонная программа этих условий не компилируется" +
                       (compiled.Messages.empty() ? std::string(".") : ": " + compiled.Messages.front());
        return made;
    }
    std::vector<TElements> refused;
    std::vector<std::pair<TElements, TTest>> run;  // every input tried that the reference passed
    // The number of rounds is bounded because the chooser may go on offering inputs on which the
    // reference fails. Seed and count stay the same between rounds, so only the grown refused list
    // can lead to another choice.
    for (int round = 0; round < 20; ++round) {
        const std::vector<TElements> chosen = chooser(options, seed, count, refused);
        bool allRan = true;
        for (const TElements& elements : chosen) {
            const bool known = std::any_of(run.begin(), run.end(), [&](const auto& r) { return r.first == elements; });
            if (known)
                continue;
            const std::string input = InputText(options, elements);
            const os::TRunResult result = RunOnTest(toolchain, compiled.Program, input);
            if (result.End != os::TRunEnd::Exited || result.Code != 0 || RuntimeErrorIn(result.Errors + result.Output)) {
                refused.push_back(elements);  // replaced in the next round
                allRan = false;
                continue;
            }
            run.push_back({elements, TTest{input, result.Output}});
        }
        // Tests are taken only from a round without refusals, so Elements and Tests match index by
        // index and follow the chooser's order.
        if (allRan) {
            for (const TElements& elements : chosen) {
                // The search cannot miss: each chosen input was either in run already or was added
                // in this round.
                const auto found = std::find_if(run.begin(), run.end(), [&](const auto& r) { return r.first == elements; });
                made.Elements.push_back(found->first);
                made.Tests.push_back(found->second);
            }
            break;
        }
    }
    // Reached when no round passed whole, and also when the chooser offered nothing.
    if (made.Tests.empty())
        made.Failure = "Эталонная программа не выполнилась ни на одном тесте.";
    return made;
}

// An empty text means that the options can be checked.
std::string UncheckableReason(const TGenerationOptions& options)
{
    if (options.FillMode == fmRandom)
        return "Проверка возможна, когда элементы вводятся вручную: у случайного заполнения нет повторяемых тестов.";
    if (!TestSizeOf(options).Valid)
        return "Для проверки размер массива должен быть числом от 1 до 99.";
    return {};
}

// Calls work once for each index below count and returns when all calls are done. Calls overlap
// and come in no fixed order, so work must stand being run on several threads at once. It must not
// throw either: an exception leaving a pool thread ends the whole process.
void ForEachInParallel(std::size_t count, const std::function<void(std::size_t)>& work, std::size_t most)
{
    // hardware_concurrency may return 0 when the number is unknown, hence the max with 1. With
    // count 30, most 4 and 8 cores this gives 4.
    const std::size_t threads =
        std::min({count, most, std::max<std::size_t>(1, std::thread::hardware_concurrency())});
    std::atomic<std::size_t> next{0};
    const auto worker = [&] {
        // The atomic increment gives each index to one thread, and a thread that finishes early
        // takes the next one, so slow items do not hold up the rest.
        for (std::size_t i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread is a worker too: for 4 threads the pool gets 3. With
    // count 0 the pool stays empty and the caller's loop ends at once.
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    // The workers hold references to next, count and work, so they must end before this function
    // returns.
    for (std::thread& thread : pool)
        thread.join();
}

}  // namespace kodrel::teach
