#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Check.h"
#include "GenerationOptions.h"
#include "TestInputs.h"
#include "Variants.h"

// A class's set of variants on the disk, and the check of a folder of
// pupils' programs against it.
//
// DIR/variant-NN/ holds statement.txt (UTF-8), reference.pas (exactly what
// the generator writes), choices.txt (the choices as kodrel-gen's options)
// and each test as test-K.in (what is typed) and test-K.out (what the
// reference printed); DIR/variants.html has the statements to hand out,
// DIR/answers.html the teacher's copy with the programs and the tests.
namespace kodrel::teach {

struct TVariant {
    std::size_t Number = 0;  // from 1
    TGenerationOptions Options;
    std::string Statement;  // UTF-8
    std::string Source;     // the reference, Windows-1251 with CR LF
    std::vector<TElements> Elements;
    std::vector<TTest> Tests;
};

struct TClassSet {
    std::uint64_t Seed = 0;
    std::vector<TVariant> Variants;
};

struct TClassResult {
    std::string Failure;  // Russian, for kodrel-gen's message
    TClassSet Set;
};

// Chooses the variants (throws TVariantError) and makes their tests, each
// reference compiled once, the variants on as many threads as there are
// processors (at most `threads`, when given).
TClassResult MakeClassSet(const TToolchain& toolchain, const TVariantRequest& request, std::size_t tests = 6,
                          std::size_t threads = 0);

// "variant-07": numbered with at least two digits, as many as the count has.
std::string VariantFolderName(std::size_t number, std::size_t count);

// Writes the set into the folder, which is made if need be; throws
// os::TWriteError.
void WriteClassSet(const TClassSet& set, const std::string& folder);

struct TVariantTests {
    std::string Failure;  // Russian: the folder holds no tests
    std::vector<TTest> Tests;
};

// The tests of a variant's folder: test-1.in and test-1.out, and so on.
TVariantTests ReadVariantTests(const std::string& folder);

// Whether a folder is a class's set (it holds variant folders) rather than
// one variant.
bool IsClassFolder(const std::string& folder);

struct TPupilResult {
    std::string Name;     // the program's file name without .pas
    std::string Variant;  // the variant folder's name
    std::string Failure;  // no variant found for it
    TCheckReport Report;
};

// Checks every .pas file of the folder, in the order of their names,
// against one variant, or, for a class's folder, each against the variant
// whose number its name holds (the last number in it: "ivanov-07.pas").
std::vector<TPupilResult> CheckPupils(const TToolchain& toolchain, const std::string& pupils,
                                      const std::string& variants, std::size_t threads = 0);

}  // namespace kodrel::teach
