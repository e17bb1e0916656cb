// kodrel-run and its report: how a program ended, in Russian, for the
// terminal and for the window's status bar.

#include <chrono>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "Process.h"
#include "RunReport.h"

namespace kodrel::test {
namespace {

using run::TEnd;
using run::TReport;

struct TEndCase {
    const char* Name;
    TReport Report;
    const char* Sentence;
};

void PrintTo(const TEndCase& c, std::ostream* out)
{
    *out << c.Name;
}

class EndOfARun : public testing::TestWithParam<TEndCase> {};

TEST_P(EndOfARun, IsSaidInRussianAndSurvivesTheReport)
{
    EXPECT_EQ(run::EndSentence(GetParam().Report), GetParam().Sentence);
    const TReport back = run::ParseReport(run::FormatReport(GetParam().Report));
    EXPECT_EQ(back.Started, GetParam().Report.Started);
    EXPECT_EQ(back.End, GetParam().Report.End);
    EXPECT_EQ(back.Code, GetParam().Report.Code);
    EXPECT_EQ(back.Line, GetParam().Report.Line);
    EXPECT_EQ(back.NoExec, GetParam().Report.NoExec);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EndOfARun,
    testing::Values(
        TEndCase{"Normal", {true, TEnd::Exit, 0, 0, false}, "Программа завершена"},
        TEndCase{"ExitCode", {true, TEnd::Exit, 3, 0, false}, "Программа завершилась с кодом 3"},
        TEndCase{"DivisionByZero", {true, TEnd::RuntimeError, 200, 0, false},
                 "Программа завершилась с ошибкой выполнения 200: деление на ноль"},
        TEndCase{"NotANumberAtItsLine", {true, TEnd::RuntimeError, 106, 12, false},
                 "Программа завершилась с ошибкой выполнения 106: введено не число нужного типа (строка 12)"},
        TEndCase{"OutOfRange", {true, TEnd::RuntimeError, 201, 0, false},
                 "Программа завершилась с ошибкой выполнения 201: индекс или значение вне допустимого диапазона"},
        TEndCase{"Overflow", {true, TEnd::RuntimeError, 215, 0, false},
                 "Программа завершилась с ошибкой выполнения 215: арифметическое переполнение: результат не "
                 "помещается в тип"},
        TEndCase{"Segfault", {true, TEnd::Signal, 11, 0, false},
                 "Программа остановлена сигналом 11 (SIGSEGV): обращение к недоступной памяти"},
        TEndCase{"CtrlC", {true, TEnd::Signal, 2, 0, false}, "Программа остановлена сигналом 2 (SIGINT): прервана нажатием Ctrl+C"},
        TEndCase{"WindowsDivision", {true, TEnd::Exception, 0xC0000094, 0, false},
                 "Программа завершилась с исключением 0xC0000094: целочисленное деление на ноль"},
        TEndCase{"NoExec", {false, TEnd::StartFailed, 13, 0, true}, "Программа не запущена"}),
    [](const testing::TestParamInfo<TEndCase>& row) { return row.param.Name; });

TEST(RuntimeErrors, EveryNumberALearnerMeetsIsExplained)
{
    for (int code : {2, 3, 4, 5, 100, 101, 102, 103, 104, 105, 106, 200, 201, 202, 203, 204, 205, 206, 207, 215, 216, 217})
        EXPECT_FALSE(run::RuntimeErrorText(code).empty()) << code;
    EXPECT_TRUE(run::RuntimeErrorText(1).empty());
    EXPECT_TRUE(run::RuntimeErrorText(0).empty());
}

TEST(RuntimeErrors, TheLineComesFromTheReportOfTheProgram)
{
    EXPECT_EQ(run::ReportedLine("Runtime error 200 at $00000000004010F7\n"
                                "  $00000000004010F7  main,  line 6 of prog.pas\n"
                                "  $0000000000422EFC\n"),
              6);
    EXPECT_EQ(run::ReportedLine("  $0000000000401234  SORT,  line 31 of prog.pas\n  $0000000000401300  main,  line 80 of prog.pas\n"), 31);
    EXPECT_EQ(run::ReportedLine("Runtime error 200 at $00000000004010F7\n"), 0);
    EXPECT_EQ(run::ReportedLine("the line is fine"), 0);
}

#ifndef _WIN32

struct TConsole {
    TProcessResult Result;
    std::string Report;
};

TConsole RunThroughConsole(const TTempDir& dir, const std::string& script, const std::string& input = "k")
{
    const auto program = dir / "prog";
    WriteFile(program, script);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    TConsole console;
    console.Result = RunProcess({KODREL_RUN, program.string()}, input);
    console.Report = ReadFile(dir / "report");
    return console;
}

TEST(Console, RuntimeErrorIsExplainedThenTheProgramsReport)
{
    TTempDir dir;
    const TConsole console = RunThroughConsole(
        dir, "#!/bin/sh\necho 'Runtime error 200 at $0000000000401104' >&2\necho '  $0000000000401104  main,  line 4 of prog.pas' >&2\nexit 200\n");
    const std::string& err = console.Result.Err;
    const auto russian = err.find("Ошибка выполнения 200: деление на ноль.");
    const auto report = err.find("line 4 of prog.pas");
    ASSERT_NE(russian, std::string::npos) << err;
    ASSERT_NE(report, std::string::npos) << err;
    EXPECT_LT(russian, report);
    EXPECT_NE(err.find("Нажмите любую клавишу, чтобы закрыть окно."), std::string::npos) << err;
    EXPECT_EQ(console.Report, "started\nend runtime-error 200\nline 4\n");
}

TEST(Console, NormalEndAndSignal)
{
    TTempDir dir;
    const TConsole normal = RunThroughConsole(dir, "#!/bin/sh\necho out\n");
    EXPECT_EQ(normal.Result.Out, "out\n");
    EXPECT_NE(normal.Result.Err.find("Программа завершена. Нажмите любую клавишу, чтобы закрыть окно."), std::string::npos);
    EXPECT_EQ(normal.Report, "started\nend exit 0\n");
    const TConsole crashed = RunThroughConsole(dir, "#!/bin/sh\nkill -SEGV $$\n");
    EXPECT_NE(crashed.Result.Err.find("сигналом 11 (SIGSEGV)"), std::string::npos) << crashed.Result.Err;
    EXPECT_EQ(crashed.Report, "started\nend signal 11\n");
}

TEST(Console, AProgramThatCannotStartIsReported)
{
    TTempDir dir;
    const auto missing = dir / "prog";
    const TProcessResult result = RunProcess({KODREL_RUN, missing.string()}, "k");
    EXPECT_NE(result.Err.find("Не удалось запустить программу"), std::string::npos) << result.Err;
    EXPECT_EQ(ReadFile(dir / "report"), "end start-failed 2\n");
}

// The terminal stays until a key comes: with the program ended and its end
// reported and said, kodrel-run is still there, and it is the key that ends
// it. The key goes through a pipe held open, so that kodrel-run sees neither
// an end of its input nor a key before the one sent.
TEST(Console, WaitsForAKey)
{
    TTempDir dir;
    const auto program = dir / "prog";
    WriteFile(program, "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const auto keys = dir / "keys";
    ASSERT_EQ(mkfifo(keys.c_str(), 0600), 0);
    const int key = open(keys.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(key, 0);
    TProcessOptions options;
    options.StdinPath = keys.string();
    TStartedProcess console({KODREL_RUN, program.string()}, options);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ReadFile(dir / "report") != "started\nend exit 0\n" && !console.Ended() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFile(dir / "report"), "started\nend exit 0\n");
    EXPECT_FALSE(console.Ended()) << "kodrel-run ended before a key came";

    ASSERT_EQ(write(key, "k", 1), 1);
    const TProcessResult result = console.Wait();
    int unread = -1;
    ASSERT_EQ(ioctl(key, FIONREAD, &unread), 0);
    close(key);
    EXPECT_EQ(unread, 0) << "kodrel-run ended without reading the key";
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_NE(result.Err.find("Программа завершена. Нажмите любую клавишу, чтобы закрыть окно."), std::string::npos)
        << result.Err;
}

#endif

}  // namespace
}  // namespace kodrel::test
