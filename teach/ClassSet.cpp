/*
 * Makes a class's set of variants with their tests, saves it as folders, and reads such folders
 * back to check pupils' programs. MakeClassSet fills a TClassSet in memory, WriteClassSet lays it
 * out on the disk, and CheckPupils later finds the tests again through IsClassFolder and
 * ReadVariantTests, so both sides must keep the same file and folder names. Work for variants and
 * for pupils runs in parallel, with each task writing only to its own element of a vector sized
 * beforehand, which is why no lock is needed. Most failures come back as Russian text in the
 * results, but errors in choosing or writing are thrown.
 */
#include "ClassSet.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "FileWrite.h"
#include "Pages.h"
#include "Statement.h"

namespace kodrel::teach {

namespace fs = std::filesystem;

namespace {

// A folder that is already there is accepted. The second test catches a path that exists but is
// something else, and its fixed text serves when the system gave no error of its own.
void MakeFolder(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder, error))
        throw os::TWriteError{fs::absolute(folder).u8string(), error ? error.message() : "Not a directory"};
}

// The bytes may be UTF-8 (a statement) or Windows-1251 (a program), so nothing is converted here.
void Write(const fs::path& path, const std::string& bytes)
{
    os::WriteFileAtomically(path.u8string(), bytes);
}

bool ReadBytes(const fs::path& path, std::string& bytes)
{
    // Binary mode keeps CR LF as it is in the file. An empty file counts as read and gives empty
    // bytes.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// The last number in a name: "ivanov-07" gives 7; -1 when none.
long LastNumberIn(const std::string& name)
{
    const std::size_t end = name.find_last_of("0123456789");
    if (end == std::string::npos)
        return -1;
    std::size_t begin = end;
    // Walks back over the last run of digits only: in "petrov-2-07" it stops at the 0 of "07", and
    // the result is 7.
    while (begin > 0 && name[begin - 1] >= '0' && name[begin - 1] <= '9')
        --begin;
    // More than seven digits count as no number, so the value is at most 9999999 and std::stol
    // can't overflow even a 32-bit long.
    if (end - begin > 6)
        return -1;
    return std::stol(name.substr(begin, end - begin + 1));
}

}  // namespace

std::string VariantFolderName(std::size_t number, std::size_t count)
{
    // A count of 12 gives "variant-07" and a count of 120 gives "variant-007". A number already
    // wider than this keeps all its digits.
    const std::size_t width = std::max<std::size_t>(2, std::to_string(count).size());
    std::string digits = std::to_string(number);
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return "variant-" + digits;
}

TClassResult MakeClassSet(const TToolchain& toolchain, const TVariantRequest& request, std::size_t tests,
                          std::size_t threads)
{
    TClassResult result;
    result.Set.Seed = request.Seed;
    // Comes before the compiler is looked for, so an impossible request throws even where there is
    // no compiler.
    const std::vector<TGenerationOptions> chosen = ChooseVariants(request);
    if (toolchain.Compiler.empty()) {
        result.Failure = NoCompilerText();
        return result;
    }
    // Must outlive the parallel work below, which compiles inside it. The results hold only text
    // and numbers, so nothing refers to the folder once it is removed.
    const TWorkFolder work;
    if (work.Path().empty()) {
        result.Failure = "Не удалось создать папку для эталонных программ: " + work.Failure() + ".";
        return result;
    }
    std::vector<TVariant>& variants = result.Set.Variants;
    // Sized before the threads start: growing the vector later would invalidate the references
    // they hold.
    variants.resize(chosen.size());
    std::vector<std::string> failures(chosen.size());
    ForEachInParallel(chosen.size(), [&](std::size_t i) {
        TVariant& variant = variants[i];
        variant.Number = i + 1;
        variant.Options = chosen[i];
        variant.Statement = StatementText(variant.Options);
        variant.Source = ReferenceSource(variant.Options);
        // Every variant has its own subfolder, since each reference is compiled under the same
        // file name. The seed comes from the set's seed and the index, so it doesn't depend on
        // which thread runs first.
        TReferenceTests made = MakeReferenceTests(toolchain, work.Subfolder(std::to_string(i + 1)), variant.Options,
                                                  TestSeed(request.Seed, i), tests);
        failures[i] = made.Failure;
        variant.Elements = std::move(made.Elements);
        variant.Tests = std::move(made.Tests);
    }, threads ? threads : 8);
    // Reports the failure with the lowest variant number, whichever thread met it first. The set
    // stays filled beside it, so a caller must look at Failure before using the set.
    for (std::size_t i = 0; i < failures.size(); ++i) {
        if (!failures[i].empty()) {
            result.Failure = "Вариант " + std::to_string(i + 1) + ": " + failures[i];
            break;
        }
    }
    return result;
}

void WriteClassSet(const TClassSet& set, const std::string& folder)
{
    const fs::path root = fs::u8path(folder);
    MakeFolder(root);
    for (const TVariant& variant : set.Variants) {
        const fs::path own = root / VariantFolderName(variant.Number, set.Variants.size());
        MakeFolder(own);
        Write(own / "statement.txt", variant.Statement + "\n");
        Write(own / "reference.pas", variant.Source);
        Write(own / "choices.txt", ChoicesLine(variant.Options) + "\n");
        // Numbered from 1 without gaps, because ReadVariantTests stops at the first number it
        // can't find.
        for (std::size_t t = 0; t < variant.Tests.size(); ++t) {
            Write(own / ("test-" + std::to_string(t + 1) + ".in"), variant.Tests[t].Input);
            Write(own / ("test-" + std::to_string(t + 1) + ".out"), variant.Tests[t].Expected);
        }
    }
    Write(root / "variants.html", VariantsPage(set));
    Write(root / "answers.html", AnswersPage(set));
}

TVariantTests ReadVariantTests(const std::string& folder)
{
    TVariantTests read;
    const fs::path root = fs::u8path(folder);
    for (std::size_t t = 1;; ++t) {
        TTest test;
        const fs::path in = root / ("test-" + std::to_string(t) + ".in");
        const fs::path out = root / ("test-" + std::to_string(t) + ".out");
        // Both halves are needed: with test-1, test-2 and test-4 in the folder, or with test-3.out
        // lacking, only two tests are read.
        if (!ReadBytes(in, test.Input) || !ReadBytes(out, test.Expected))
            break;
        read.Tests.push_back(test);
    }
    if (read.Tests.empty())
        read.Failure = "В папке «" + folder + "» нет тестов варианта (test-1.in и test-1.out).";
    return read;
}

bool IsClassFolder(const std::string& folder)
{
    // With an error code, a folder that is absent or can't be listed gives false instead of an
    // exception.
    std::error_code error;
    for (fs::directory_iterator entry(fs::u8path(folder), error), end; !error && entry != end; entry.increment(error))
        if (entry->path().filename().u8string().rfind("variant-", 0) == 0 && entry->is_directory(error))
            return true;
    return false;
}

std::vector<TPupilResult> CheckPupils(const TToolchain& toolchain, const std::string& pupils, const std::string& variants,
                                      std::size_t threads)
{
    std::vector<fs::path> programs;
    std::error_code error;
    for (fs::directory_iterator entry(fs::u8path(pupils), error), end; !error && entry != end; entry.increment(error)) {
        std::string extension = entry->path().extension().u8string();
        std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) { return char(std::tolower(c)); });
        // Separate from the loop's own error, so one entry whose kind can't be told doesn't end
        // the listing.
        std::error_code kind;
        if (extension == ".pas" && entry->is_regular_file(kind))
            programs.push_back(entry->path());
    }
    // A directory is listed in no particular order; sorting gives the results the same order each
    // time.
    std::sort(programs.begin(), programs.end());

    // The variant folders of a class's set, by number.
    const bool wholeClass = IsClassFolder(variants);
    // Filled before the threads start and only read by them.
    std::vector<std::pair<long, std::string>> numbered;
    if (wholeClass)
        for (fs::directory_iterator entry(fs::u8path(variants), error), end; !error && entry != end;
             entry.increment(error)) {
            const std::string name = entry->path().filename().u8string();
            if (name.rfind("variant-", 0) == 0)
                numbered.push_back({LastNumberIn(name), name});
        }

    std::vector<TPupilResult> results(programs.size());
    ForEachInParallel(programs.size(), [&](std::size_t i) {
        TPupilResult& pupil = results[i];
        pupil.Name = programs[i].stem().u8string();
        std::string folder = variants;
        if (wholeClass) {
            const long number = LastNumberIn(pupil.Name);
            // Compares values, not spelling, so "ivanov-7" finds "variant-07". The test for a
            // negative number matters because a folder such as "variant-old" is also stored with
            // -1 and would otherwise match a name without digits.
            const auto found = std::find_if(numbered.begin(), numbered.end(),
                                            [&](const auto& v) { return number >= 0 && v.first == number; });
            if (found == numbered.end()) {
                pupil.Failure = number < 0 ? "в имени файла нет номера варианта"
                                           : "варианта " + std::to_string(number) + " нет в папке";
                return;
            }
            pupil.Variant = found->second;
            folder = (fs::u8path(variants) / found->second).u8string();
        } else {
            // A path ending in a slash, like "set/variant-03/", has an empty file name after
            // normalizing, so the name is then taken from its parent path.
            pupil.Variant = fs::u8path(variants).lexically_normal().filename().u8string();
            if (pupil.Variant.empty())
                pupil.Variant = fs::u8path(variants).lexically_normal().parent_path().filename().u8string();
        }
        const TVariantTests tests = ReadVariantTests(folder);
        std::string source;
        if (!tests.Failure.empty()) {
            pupil.Failure = tests.Failure;
        } else if (!ReadBytes(programs[i], source)) {
            pupil.Failure = "файл не читается";
        } else {
            // Failures of compiling or running are told inside Report; the pupil's own Failure is
            // for what stopped the check before this call.
            pupil.Report = CheckProgram(toolchain, source, tests.Tests);
        }
    }, threads ? threads : 8);
    return results;
}

}  // namespace kodrel::teach
