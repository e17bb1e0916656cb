// kodrel-gen's teaching commands at byte level: the statement, the usage
// faults of the teaching options, a class's variants on the disk and the
// check's report and exit statuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "GeneratorFixtures.h"
#include "LimitedRun.h"
#include "Process.h"
#include "Windows1251.h"

namespace kodrel::test {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// The program's path goes in front because RunProcess takes the program and its arguments as one
// list. The list comes in by value, so the insertion does not touch the caller's vector.
TProcessResult Gen(Args args)
{
    args.insert(args.begin(), KODREL_GEN);
    return RunProcess(args);
}

// The text expected for kChoices, so the two must change together: --max gives point 1 and the
// sentence about several maxima, --sum-above 3 gives point 2 with its bound, and --selection gives
// the sorting sentence. It is compared byte for byte, including the final line feed.
const std::string kStatement =
    "Дан одномерный массив из 5 целых чисел, которые вводятся с клавиатуры. Выведите исходный массив. Найдите: 1) "
    "значение и номер максимального элемента; 2) сумму элементов, больших 3. Если максимальных элементов несколько, "
    "выведите номер первого из них. Отсортируйте массив по возрастанию методом выбора и выведите его.\n";
const Args kChoices = {"--size", "5", "--type", "integer", "--fill", "manual", "--max", "--sum-above", "3",
                       "--selection"};

// Works on its own copy of args, so kChoices stays the same for the next test.
Args With(Args args, const Args& extra)
{
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// The same choices run twice: the statement must come on standard output, and with -o the same
// bytes must go to the file while standard output stays empty.
TEST(KodrelGenStatement, IsWrittenInsteadOfTheProgram)
{
    const TProcessResult result = Gen(With(kChoices, {"--statement"}));
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.Out, kStatement);

    TTempDir dir;
    const TProcessResult written = Gen(With(kChoices, {"--statement", "-o", (dir / "task.txt").string()}));
    EXPECT_EQ(written.ExitStatus, 0) << written.Err;
    EXPECT_EQ(written.Out, "");
    EXPECT_EQ(ReadFile(dir / "task.txt"), kStatement);
}

// Size, type and a task are given and just the filling is left out, so the message must name
// --fill alone. --statement does not loosen the demand, and the refusal has status 1, not the
// status 2 of a usage fault.
TEST(KodrelGenStatement, IncompleteChoicesAreRefusedAsForTheProgram)
{
    const TProcessResult result = Gen({"--statement", "--size", "5", "--type", "real", "--max"});
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "Заполнены не все данные! (--fill)\n");
}

struct TTeachUsage {
    // Becomes the last part of the test's name in GoogleTest, so it must differ from row to row
    // and hold no spaces or punctuation.
    const char* Name;
    Args Arguments;
    // Searched for inside standard error, not compared with the whole, so the message may say more
    // than this.
    const char* Fault;
};

// GoogleTest finds this function by argument-dependent lookup and shows a row by its name. Without
// it a failure would print the raw bytes of the struct.
void PrintTo(const TTeachUsage& c, std::ostream* out)
{
    *out << c.Name;
}

class TeachUsage : public testing::TestWithParam<TTeachUsage> {};

TEST_P(TeachUsage, IsOneLineWithAHintAndStatus2)
{
    // "x" stands for a folder of the test's own, where nothing must come.
    TTempDir dir;
    // GetParam() gives a const reference to the row, so the path is put into a copy. An argument
    // is replaced when the whole of it equals "x": "max,min" after --from stays as it is.
    Args args = GetParam().Arguments;
    for (std::string& arg : args)
        if (arg == "x")
            arg = (dir / "x").string();
    const TProcessResult result = Gen(args);
    // The fault must be found before anything is written, so not even the output folder may have
    // come into being.
    EXPECT_FALSE(fs::exists(dir / "x"));
    EXPECT_EQ(result.ExitStatus, 2) << result.Out << result.Err;
    EXPECT_EQ(result.Out, "");
    EXPECT_NE(result.Err.find(GetParam().Fault), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("--help"), std::string::npos) << result.Err;
    EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
}

// 0 and 100 lie just outside the range from 1 to 99, and "3a" must not pass for 3. One task, one
// type and one size leave a single possible variant, hence "only 1" when 30 are asked for. The
// rows with p.pas expect status 2 although the test makes no such file: contradictory options are
// reported ahead of a file that cannot be read, which has status 5.
INSTANTIATE_TEST_SUITE_P(
    Faults, TeachUsage,
    testing::Values(
        TTeachUsage{"VariantsWithoutAFolder", {"--variants", "3"}, "-o DIR"},
        TTeachUsage{"NoVariants", {"--variants", "0", "-o", "x"}, "from 1 to 99"},
        TTeachUsage{"TooManyVariants", {"--variants", "100", "-o", "x"}, "from 1 to 99"},
        TTeachUsage{"VariantsNotANumber", {"--variants", "3a", "-o", "x"}, "\"3a\""},
        TTeachUsage{"VariantsWithATask", {"--variants", "3", "--max", "-o", "x"}, "--from"},
        TTeachUsage{"VariantsOfRandomFilling", {"--variants", "3", "--fill", "random", "-o", "x"}, "--fill random"},
        TTeachUsage{"UnknownTaskToChooseFrom", {"--variants", "3", "--from", "max,maximum", "-o", "x"}, "\"maximum\""},
        TTeachUsage{"NoTasks", {"--variants", "3", "--tasks", "0", "-o", "x"}, "--tasks"},
        TTeachUsage{"MoreTasksThanTheList", {"--variants", "3", "--tasks", "3", "--from", "max,min", "-o", "x"},
                    "--tasks 3"},
        TTeachUsage{"FewerVariantsThanAsked",
                    {"--variants", "30", "--from", "max", "--type", "real", "--size", "6", "-o", "x"}, "only 1"},
        TTeachUsage{"VariantsOfABadSize", {"--variants", "3", "--size", "100", "-o", "x"}, "\"100\""},
        TTeachUsage{"TasksWithoutVariants", With(kChoices, {"--tasks", "2"}), "--tasks goes with --variants"},
        TTeachUsage{"SeedWithTheProgram", With(kChoices, {"--seed", "4"}), "--seed"},
        TTeachUsage{"VariantWithoutCheck", With(kChoices, {"--variant", "x"}), "--variant goes with --check"},
        TTeachUsage{"CheckWithVariantAndChoices", {"--check", "p.pas", "--variant", "v", "--type", "real"},
                    "either --variant or the choices"},
        TTeachUsage{"CheckWithAnOutput", {"--check", "p.pas", "--variant", "v", "-o", "x"}, "-o"},
        TTeachUsage{"StatementAndVariants", {"--statement", "--variants", "3", "-o", "x"},
                    "--statement and --variants exclude each other"},
        TTeachUsage{"CheckOfRandomFilling", {"--check", KODREL_GEN, "--size", "5", "--type", "real", "--fill", "random"},
                    "вручную"}),
    [](const testing::TestParamInfo<TTeachUsage>& row) { return row.param.Name; });

// What needs Free Pascal runs on this machine only.
bool HaveCompiler()
{
#ifdef _WIN32
    return false;
#else
    return !FindProgram("fpc").empty();
#endif
}

// FAIL() and GTEST_SKIP() return from the function they stand in, so the macro belongs directly in
// a test body or in SetUp; inside a helper it would end just the helper. Under CI, except under
// Wine, a missing compiler is a failure, so that these tests cannot drop out there unnoticed. The
// do-while makes the macro one statement that takes a semicolon.
#define NEEDS_COMPILER()                                                      \
    do {                                                                      \
        if (!HaveCompiler()) {                                                \
            if (UnderCi() && !KODREL_UNDER_WINE)                              \
                FAIL() << "fpc (Debian's fp-compiler) is needed for this test"; \
            GTEST_SKIP() << "no Free Pascal here";                           \
        }                                                                     \
    } while (false)

// Gives a folder's contents as a value that == can compare. Paths are relative to the folder, so
// two folders with different names can be equal. Subfolders count through their files, which means
// that an empty one goes unnoticed.
std::vector<std::pair<std::string, std::string>> FilesIn(const fs::path& folder)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back({fs::relative(entry.path(), folder).generic_string(), ReadFile(entry.path())});
    // The order in which a directory is walked is unspecified, so without sorting equal folders
    // could compare as different.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(KodrelGenVariants, AClassInOneCommandTheSameFromTheSameSeed)
{
    NEEDS_COMPILER();
    TTempDir dir;
    const TProcessResult made = Gen({"--variants", "5", "--seed", "17", "-o", (dir / "a").string()});
    ASSERT_EQ(made.ExitStatus, 0) << made.Err;
    EXPECT_EQ(made.Err, "");
    EXPECT_NE(made.Out.find("Вариантов: 5, в каждом 6 тестов"), std::string::npos) << made.Out;
    EXPECT_NE(made.Out.find("--seed 17"), std::string::npos) << made.Out;
    // Kept for the comparison with the later runs. The count below works out as 2 + 5 * 15 = 77
    // files.
    const auto files = FilesIn(dir / "a");
    // Two pages, and in each of the five folders a statement, a reference,
    // the choices and six tests with their outputs.
    EXPECT_EQ(files.size(), 2 + 5 * (3 + 12));
    // These names also pin the numbering: two digits for a variant, no leading zero for a test.
    for (const char* name : {"answers.html", "variants.html", "variant-03/reference.pas", "variant-05/test-6.out"})
        EXPECT_TRUE(fs::is_regular_file(dir / "a" / name)) << name;
    // The reference is exactly what kodrel-gen writes for the choices.
    std::string choices = ReadFile(dir / "a" / "variant-03" / "choices.txt");
    // Takes off the line feed that ends the file, which would otherwise stick to the last
    // argument.
    choices.pop_back();
    Args args;
    // Splits at single spaces. In "--size 5" the first space is at 6, so "--size" is taken and at
    // becomes 7; no further space is found, end becomes the length 8, "5" is taken, and at = 9
    // ends the loop. Two spaces in a row would give an empty argument.
    for (std::size_t at = 0; at <= choices.size();) {
        const std::size_t end = std::min(choices.find(' ', at), choices.size());
        args.push_back(choices.substr(at, end - at));
        at = end + 1;
    }
    EXPECT_EQ(Gen(args).Out, ReadFile(dir / "a" / "variant-03" / "reference.pas"));

    // The same seed into another folder must give equal files, so the folder's name must not get
    // into them. The status is asserted first because FilesIn throws when the folder does not
    // exist.
    ASSERT_EQ(Gen({"--variants", "5", "--seed", "17", "-o", (dir / "b").string()}).ExitStatus, 0);
    EXPECT_EQ(FilesIn(dir / "b"), files);
    ASSERT_EQ(Gen({"--variants", "5", "--seed", "18", "-o", (dir / "c").string()}).ExitStatus, 0);
    EXPECT_NE(FilesIn(dir / "c"), files);
}

TEST(KodrelGenVariants, WithoutTheCompilerNothingIsWritten)
{
    TTempDir dir;
    TProcessOptions options;
    // Points at a path that is not there, so the outcome does not depend on whether Free Pascal is
    // installed, and the test needs no NEEDS_COMPILER().
    options.Environment = {"KODREL_FPC=" + (dir / "no-such-fpc").string()};
    const TProcessResult result =
        RunProcess({KODREL_GEN, "--variants", "2", "-o", (dir / "class").string()}, options);
    EXPECT_EQ(result.ExitStatus, 5);
    EXPECT_NE(result.Err.find("указанный в KODREL_FPC, не найден"), std::string::npos) << result.Err;
    EXPECT_FALSE(fs::exists(dir / "class"));
}

// Each test gets a class of two variants made anew in its own folder. The seed is fixed, so the
// tests can rely on what variant-01 contains.
class KodrelGenCheck : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a fatal failure in SetUp keeps GoogleTest from running the test body, so the
        // tests below need no check of their own.
        NEEDS_COMPILER();
        const TProcessResult made = Gen({"--variants", "2", "--seed", "3", "-o", (dir / "class").string()});
        ASSERT_EQ(made.ExitStatus, 0) << made.Err;
        variant = (dir / "class" / "variant-01").string();
        reference = ReadFile(dir / "class" / "variant-01" / "reference.pas");
    }

    // Checks the source as mine.pas, which each call overwrites. Without extra arguments it is
    // checked against variant-01. Extra arguments take the place of --variant instead of joining
    // it, because --variant together with choices is a usage fault.
    TProcessResult Check(const std::string& source, Args extra = {})
    {
        WriteFile(dir / "mine.pas", source);
        Args args = {"--check", (dir / "mine.pas").string()};
        if (extra.empty())
            extra = {"--variant", variant};
        return Gen(With(args, extra));
    }

    TTempDir dir;
    std::string variant;
    std::string reference;
};

TEST_F(KodrelGenCheck, TheReferencePassesWithStatus0)
{
    // The last test's line and the summary are sought as one string, so nothing may come between
    // them.
    const TProcessResult result = Check(reference);
    EXPECT_EQ(result.ExitStatus, 0) << result.Out << result.Err;
    EXPECT_NE(result.Out.find("Тест 6: верно\nТесты: 6 из 6 верно\n"), std::string::npos) << result.Out;
}

TEST_F(KodrelGenCheck, AWrongProgramFailsWithStatus4AndTheInput)
{
    // Every element printed one more than it is.
    std::string wrong = reference;
    // Relies on variant-01 printing its elements this way. If the reference changed its format,
    // nothing would be replaced and the check would pass with status 0, failing this test.
    const std::string print = "write(a[i]:3";
    // The new text "write(a[i]+1:3" does not contain the one searched for, so going on from at + 1
    // cannot find the same place again.
    for (std::size_t at = wrong.find(print); at != std::string::npos; at = wrong.find(print, at + 1))
        wrong.replace(at, print.size(), "write(a[i]+1:3");
    const TProcessResult result = Check(wrong);
    EXPECT_EQ(result.ExitStatus, 4) << result.Out << result.Err;
    // The report shows a test's input on one line: "3\n7\n" in the file becomes "3 7 ", and
    // pop_back drops the last space.
    const std::string input = ReadFile(fs::path(variant) / "test-1.in");
    std::string line = input;
    std::replace(line.begin(), line.end(), '\n', ' ');
    line.pop_back();
    EXPECT_NE(result.Out.find("Тест 1: неверно: ожидалось "), std::string::npos) << result.Out;
    EXPECT_NE(result.Out.find("\n  ввод: " + line + "\n"), std::string::npos) << result.Out;
    EXPECT_NE(result.Out.find("Тесты: 0 из 6 верно"), std::string::npos) << result.Out;
}

TEST_F(KodrelGenCheck, ACompileErrorIsReportedWithStatus4)
{
    const TProcessResult result = Check("begin\r\n  x:=1;\r\nend.\r\n");
    EXPECT_EQ(result.ExitStatus, 4);
    EXPECT_NE(result.Out.find("Ошибка компиляции:\n  prog.pas(2,3) "), std::string::npos) << result.Out;
}

TEST_F(KodrelGenCheck, OnTheChoicesTheTestsAreMadeFromTheReference)
{
    // Given instead of a variant's folder, these choices must be complete, as for generating a
    // program.
    const Args choices = {"--size", "4", "--type", "real", "--fill", "manual", "--min", "--mean"};
    const TProcessResult generated = Gen(choices);
    const TProcessResult result = Check(generated.Out, choices);
    EXPECT_EQ(result.ExitStatus, 0) << result.Out << result.Err;
    EXPECT_NE(result.Out.find(": 6 тестов\n"), std::string::npos) << result.Out;
    // The program finds the minimum while the choices ask for the maximum, so it is a wrong
    // program, status 4. In the next line --fill is left out, so the choices are refused with
    // status 1.
    EXPECT_EQ(Check(generated.Out, {"--size", "4", "--type", "real", "--fill", "manual", "--max", "--mean"}).ExitStatus, 4);
    EXPECT_EQ(Check(generated.Out, {"--size", "4", "--type", "real", "--min"}).ExitStatus, 1);
}

TEST_F(KodrelGenCheck, WhatCannotBeCheckedHasStatus5)
{
    // Status 5 keeps a check that could not take place apart from a program that failed it, status
    // 4. Here the program is missing; below, the variant's folder has no tests.
    EXPECT_EQ(Gen({"--check", (dir / "missing.pas").string(), "--variant", variant}).ExitStatus, 5);
    fs::create_directory(dir / "empty");
    WriteFile(dir / "mine.pas", reference);
    const TProcessResult noTests = Gen({"--check", (dir / "mine.pas").string(), "--variant", (dir / "empty").string()});
    EXPECT_EQ(noTests.ExitStatus, 5);
    EXPECT_NE(noTests.Err.find("test-1.in"), std::string::npos) << noTests.Err;
}

TEST_F(KodrelGenCheck, AFolderOfPupilsGetsATable)
{
    // The number at the end of a file's name picks the variant: ivanov-1 goes to variant-01 and
    // petrova-2 to variant-02. Both files hold the reference of variant-01, so the second is wrong
    // for its variant and the whole run ends with status 4.
    fs::create_directory(dir / "pupils");
    WriteFile(dir / "pupils" / "ivanov-1.pas", reference);
    WriteFile(dir / "pupils" / "petrova-2.pas", reference);
    const TProcessResult result =
        Gen({"--check", (dir / "pupils").string(), "--variant", (dir / "class").string()});
    EXPECT_EQ(result.ExitStatus, 4) << result.Out << result.Err;
    EXPECT_NE(result.Out.find("ivanov-1 (variant-01): 6 из 6\n"), std::string::npos) << result.Out;
    EXPECT_NE(result.Out.find("petrova-2 (variant-02): "), std::string::npos) << result.Out;
    // The row has the name, the variant, six marks and the total, then an empty last field, and
    // ends with CR LF.
    const std::string csv = ReadFile(dir / "pupils" / "results.csv");
    EXPECT_NE(csv.find("ivanov-1;variant-01;верно;верно;верно;верно;верно;верно;6 из 6;\r\n"), std::string::npos) << csv;
    EXPECT_NE(ReadFile(dir / "pupils" / "results.html").find("<td>ivanov-1</td>"), std::string::npos);
    // A folder of programs needs the class's folder in --variant; choices in its place are a usage
    // fault.
    const TProcessResult noVariant = Gen({"--check", (dir / "pupils").string(), "--size", "3", "--type", "real",
                                          "--fill", "manual"});
    EXPECT_EQ(noVariant.ExitStatus, 2);
}

// Running a program to its end with limits, the branch of this system:
// kodrel-gen itself as the program.
TEST(LimitedRun, CollectsTheOutputAndTheEnd)
{
    TTempDir dir;
    const std::string gen = os::LocateProgram(KODREL_GEN);
    ASSERT_NE(gen, "");
    os::TRunRequest request;
    request.Folder = dir.Path().string();
    request.Command = {gen, "--statement", "--size", "1", "--type", "integer", "--fill", "manual"};
    os::TRunResult run = os::RunLimited(request);
    EXPECT_EQ(run.End, os::TRunEnd::Exited);
    EXPECT_EQ(run.Code, 0);
    // With the size 1 the words for the number and its verb must be in the singular, and with no
    // task the statement ends at printing the array.
    EXPECT_EQ(run.Output, "Дан одномерный массив из 1 целого числа, которое вводится с клавиатуры. Выведите массив.\n");

    // A program that ends with a status other than 0 still counts as Exited; the status is in
    // Code, and standard error is collected apart from the output.
    request.Command = {gen, "--size", "1"};
    run = os::RunLimited(request);
    EXPECT_EQ(run.End, os::TRunEnd::Exited);
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Errors, "Заполнены не все данные! (--type, --fill)\n");

    request.Command = {gen, "--help"};
    // The help text is longer than 100 bytes, so the run must end at the limit and not as Exited.
    // The limit stays in the request for the run after it.
    request.Limits.OutputBytes = 100;
    EXPECT_EQ(os::RunLimited(request).End, os::TRunEnd::OutputLimit);

    // A program that cannot be started is told by End and a text in Failure, and LocateProgram
    // answers with an empty string for the same path.
    request.Command = {(dir / "no-such-program").string()};
    run = os::RunLimited(request);
    EXPECT_EQ(run.End, os::TRunEnd::StartFailed);
    EXPECT_NE(run.Failure, "");
    EXPECT_EQ(os::LocateProgram((dir / "no-such-program").string()), "");
}

}  // namespace
}  // namespace kodrel::test
