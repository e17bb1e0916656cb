/*
 * Carries out the teaching modes once the arguments are parsed: it writes a task's statement,
 * writes a class's set of variants, or checks one program or a folder of them. Each of the three
 * entry functions first turns down choices it cannot serve, then has the work done, the last two
 * after looking for the compiler, and returns the exit status. Results are told on standard output
 * and refusals on standard error. The code relies on ParseCommand having refused options that do
 * not go together, and so uses some optional values without testing them.
 */
#include "Teaching.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "ClassSet.h"
#include "FileWrite.h"
#include "Generator.h"
#include "Pages.h"
#include "Statement.h"
#include "Variants.h"

namespace kodrel::cli {

namespace fs = std::filesystem;

namespace {

// The usage text tells these numbers to users, so the two must change together.
constexpr int kExitIncomplete = 1;
constexpr int kExitUsage = 2;
constexpr int kExitFailed = 4;
constexpr int kExitCannotCheck = 5;

void Say(const std::string& line)
{
    os::WriteStandardOutput(line + "\n");
}

void Refuse(const std::string& message)
{
    os::WriteMessage("kodrel-gen: " + message);
}

// A fault in the options found only now, told as the parser tells one.
int RefuseUsage(const std::string& message)
{
    os::WriteMessage("kodrel-gen: " + message + "; see kodrel-gen --help");
    return kExitUsage;
}

// The incomplete-choices message, as for the program.
bool Complete(const TGenerationOptions& options)
{
    // ValidateOptions decides and MissingOptions merely names what is lacking. The user has been
    // told by the time this returns false, so a caller has just the status to return.
    if (ValidateOptions(options))
        return true;
    os::WriteMessage(std::string(kIncompleteText) + " (" + MissingOptions(options) + ")");
    return false;
}

// What is typed, on one line: "3 -1 7".
std::string InputLine(const std::string& input)
{
    // A line feed becomes a space and a carriage return a NUL, which is then erased, so CR LF
    // leaves one space rather than two. "3\r\n-1 7\r\n" becomes "3 -1 7 " and loses its last space
    // below.
    std::string line;
    for (char c : input)
        line += c == '\n' ? ' ' : c == '\r' ? '\0' : c;
    line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

// The Russian plural follows the last digit, except for 11 to 14: 1 and 21 take the first form, 2
// to 4 and 22 to 24 the second, and 5, 11, 12 and 111 the third.
std::string TestsWord(std::size_t count)
{
    const std::size_t last = count % 10, lastTwo = count % 100;
    if (last == 1 && lastTwo != 11)
        return "тест";
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return "теста";
    return "тестов";
}

// The report of one program, line by line.
void SayReport(const teach::TCheckReport& report)
{
    // A program that did not compile has no test results to list, so the compiler's messages stand
    // in for them and no total is given.
    if (report.CompileFailed) {
        Say("Ошибка компиляции:");
        for (const std::string& message : report.CompilerMessages)
            Say("  " + message);
        return;
    }
    for (std::size_t t = 0; t < report.Results.size(); ++t) {
        const teach::TTestResult& result = report.Results[t];
        // For a verdict that is neither passed nor wrong, Detail is the whole text and needs no
        // word before it.
        const std::string word = result.Verdict == teach::TVerdict::Passed  ? "верно"
                                 : result.Verdict == teach::TVerdict::Wrong ? "неверно: " + result.Detail
                                                                            : result.Detail;
        Say("Тест " + std::to_string(t + 1) + ": " + word);
        // Results and tests are matched by index, so the report must hold a test for each result.
        // The input is shown for a test that was not passed, so that the pupil can repeat it by
        // hand.
        if (!result.Passed())
            Say("  ввод: " + InputLine(report.Tests[t].Input));
    }
    Say("Тесты: " + std::to_string(report.Passed()) + " из " + std::to_string(report.Tests.size()) + " верно");
}

void SaySandbox(const teach::TToolchain& toolchain)
{
#ifndef _WIN32
    if (toolchain.Sandbox.empty())
        Say("Программы запущены без песочницы (bwrap не найден или не работает): с правами пользователя.");
#else
    (void)toolchain;
#endif
}

// Binary mode keeps the line ends as they are in the file on every system, and the path is taken
// as UTF-8. An empty file is read successfully as no bytes.
bool ReadBytes(const std::string& path, std::string& bytes)
{
    std::ifstream file(fs::u8path(path), std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// The tests a check is made on: a variant's, or the choices'.
bool TestsOf(const TCommand& command, const teach::TToolchain& toolchain, const teach::TWorkFolder& work,
             std::vector<teach::TTest>& tests, int& status)
{
    // On false the cause has already been printed and status holds what to return; on true status
    // is left alone.
    if (command.VariantPath) {
        const teach::TVariantTests read = teach::ReadVariantTests(*command.VariantPath);
        if (!read.Failure.empty()) {
            Refuse(read.Failure);
            status = kExitCannotCheck;
            return false;
        }
        tests = read.Tests;
        return true;
    }
    // Without --seed a fixed seed is used, so that repeated checks of the same choices start from
    // the same one. WriteVariants draws a new seed instead.
    const teach::TReferenceTests made = teach::MakeReferenceTests(
        toolchain, work.Path(), command.Options, command.Seed ? *command.Seed : teach::kChoicesSeed);
    if (!made.Failure.empty()) {
        Refuse(made.Failure);
        status = kExitCannotCheck;
        return false;
    }
    tests = made.Tests;
    return true;
}

}  // namespace

int WriteStatement(const TCommand& command)
{
    if (!Complete(command.Options))
        return kExitIncomplete;
    const std::string text = StatementText(command.Options) + "\n";
    if (command.OutputPath)
        os::WriteFileAtomically(*command.OutputPath, text);
    else
        os::WriteStandardOutput(text);
    return 0;
}

int WriteVariants(const TCommand& command)
{
    teach::TVariantRequest request;
    request.Count = command.VariantCount;
    // The clock is mixed in because a random_device may give the same numbers on each run on some
    // systems.
    request.Seed = command.Seed ? *command.Seed
                                : std::uint64_t(std::random_device{}()) ^
                                      std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    // A typed seed is shortened too: 1234567890123 becomes 567890123. The command printed at the
    // end shows the shortened seed, which this step leaves unchanged when it is typed again.
    request.Seed %= 1000000000;  // short enough to type again
    request.Tasks = command.Tasks;
    for (const std::string& name : command.From)
        request.From.push_back(teach::TaskNamed(name));
    // Type and size are set in the request when they were given and otherwise stay unset, so that
    // the request can tell a choice from none.
    if (command.TypeGiven)
        request.Type = command.Options.ElementType;
    if (command.Options.SizeInProgram)
        request.SizeInProgram = true;
    else if (command.SizeGiven)
        request.Size = command.Options.SizeText;
    // Done before the search for the compiler, so a wrong size is reported even on a machine that
    // has none.
    if (request.Size && !teach::TestSizeOf(command.Options).Valid)
        return RefuseUsage("--variants needs a size from 1 to 99, not \"" + Printable(*request.Size) + "\"");

    const teach::TToolchain toolchain = teach::FindToolchain();
    teach::TClassResult made;
    try {
        // A TVariantError is a fault in what was asked for and gives the usage status; a Failure
        // in the result means that the set could not be made and gives the other.
        made = teach::MakeClassSet(toolchain, request);
    } catch (const teach::TVariantError& error) {
        return RefuseUsage(error.Message);
    }
    if (!made.Failure.empty()) {
        Refuse(made.Failure);
        return kExitCannotCheck;
    }
    teach::WriteClassSet(made.Set, *command.OutputPath);
    const fs::path folder = fs::u8path(*command.OutputPath);
    // The option's range starts at 1, so a set made without failure is expected to have a first
    // variant. Its number of tests is told for them all.
    const std::size_t tests = made.Set.Variants.front().Tests.size();
    Say("Вариантов: " + std::to_string(made.Set.Variants.size()) + ", в каждом " + std::to_string(tests) + " " +
        TestsWord(tests) + ": " + folder.u8string());
    Say("Для раздачи: " + (folder / "variants.html").u8string());
    Say("Ответы: " + (folder / "answers.html").u8string());
    // The same set again: the options that made it, with its seed.
    std::string again = "kodrel-gen --variants " + std::to_string(request.Count) + " --seed " + std::to_string(request.Seed);
    if (command.Tasks)
        again += " --tasks " + std::to_string(*command.Tasks);
    // The first name brings the option and the others a comma, as in " --from max,bubble", which
    // is the form TaskNames reads.
    for (std::size_t i = 0; i < command.From.size(); ++i)
        again += (i == 0 ? " --from " : ",") + command.From[i];
    if (command.TypeGiven)
        again += command.Options.ElementType == etInteger ? " --type integer" : " --type real";
    if (command.Options.SizeInProgram)
        again += " --size-in-program";
    else if (command.SizeGiven)
        again += " --size " + command.Options.SizeText;
    Say("Тот же набор снова: " + again + " -o " + Printable(*command.OutputPath));
    return 0;
}

int CheckPrograms(const TCommand& command)
{
    // The faults of the options first, then what the machine lacks.
    std::error_code error;
    // With the error argument a path that does not exist gives false instead of throwing, and is
    // then refused below as a program that cannot be read.
    const bool folder = fs::is_directory(fs::u8path(command.CheckPath), error);
    if (folder && !command.VariantPath)
        return RefuseUsage("--check of a folder needs --variant: a variant's folder, or the class's with the "
                           "variant's number in each file name");
    // Without a variant the tests must be made from the choices, so these have to be complete and
    // of a kind that can be tested.
    if (!command.VariantPath) {
        if (!Complete(command.Options))
            return kExitIncomplete;
        const std::string reason = teach::UncheckableReason(command.Options);
        if (!reason.empty())
            return RefuseUsage(reason);
    }
    const teach::TToolchain toolchain = teach::FindToolchain();
    if (toolchain.Compiler.empty()) {
        Refuse(teach::NoCompilerText());
        return kExitCannotCheck;
    }
    if (folder) {
        const std::vector<teach::TPupilResult> pupils =
            teach::CheckPupils(toolchain, command.CheckPath, *command.VariantPath);
        if (pupils.empty()) {
            Refuse("в папке «" + command.CheckPath + "» нет программ (.pas)");
            return kExitCannotCheck;
        }
        bool all = true;
        for (const teach::TPupilResult& pupil : pupils) {
            const std::string problem = teach::FirstProblem(pupil);
            // An empty problem is what counts as success here; the same text is printed after the
            // pupil's score.
            all = all && problem.empty();
            // Passed is asked for only when the program compiled and the check was made. Otherwise
            // the score is 0 of the tests in the report, which may itself be 0.
            const std::string passed = pupil.Failure.empty() && pupil.Report.Failure.empty() && !pupil.Report.CompileFailed
                                           ? std::to_string(pupil.Report.Passed()) + " из " +
                                                 std::to_string(pupil.Report.Tests.size())
                                           : "0 из " + std::to_string(pupil.Report.Tests.size());
            Say(pupil.Name + (pupil.Variant.empty() ? "" : " (" + pupil.Variant + ")") + ": " + passed +
                (problem.empty() ? "" : "; " + problem));
        }
        const fs::path pupilsFolder = fs::u8path(command.CheckPath);
        // The tables go beside the programs and replace those of an earlier check. Their names do
        // not end in .pas, so the next check does not take them for programs.
        os::WriteFileAtomically((pupilsFolder / "results.csv").u8string(), teach::ResultsCsv(pupils));
        os::WriteFileAtomically((pupilsFolder / "results.html").u8string(), teach::ResultsPage(pupils));
        Say("Таблица: " + Printable((pupilsFolder / "results.html").u8string()) + ", " +
            Printable((pupilsFolder / "results.csv").u8string()));
        SaySandbox(toolchain);
        // One pupil's problem, of whatever kind, gives the failed status for the whole folder.
        return all ? 0 : kExitFailed;
    }

    std::string source;
    if (!ReadBytes(command.CheckPath, source)) {
        Refuse("программа «" + Printable(command.CheckPath) + "» не читается");
        return kExitCannotCheck;
    }
    // TestsOf works in this folder when it makes tests from the choices, so it has to outlive that
    // call. It is created for --variant as well, and failing to create it ends the check in both
    // cases.
    const teach::TWorkFolder work;
    if (work.Path().empty()) {
        Refuse("Не удалось создать папку для проверки: " + work.Failure());
        return kExitCannotCheck;
    }
    std::vector<teach::TTest> tests;
    int status = 0;
    if (!TestsOf(command, toolchain, work, tests, status))
        return status;
    const teach::TCheckReport report = teach::CheckProgram(toolchain, source, tests);
    // This means that the check itself could not be made. A program that does not compile is a
    // result, not such a failure, and goes on to SayReport.
    if (!report.Failure.empty()) {
        Refuse(report.Failure);
        return kExitCannotCheck;
    }
    Say("Проверка " + Printable(command.CheckPath) + ": " + std::to_string(tests.size()) + " " + TestsWord(tests.size()));
    SayReport(report);
    SaySandbox(toolchain);
    return report.AllPassed() ? 0 : kExitFailed;
}

}  // namespace kodrel::cli
