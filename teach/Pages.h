#pragma once

#include <string>
#include <vector>

#include "ClassSet.h"

// The printable pages of a class's set and of a class's check: HTML that
// holds everything it shows (no file, font or script from outside), laid
// out for A4, one variant never split across pages.
namespace kodrel::teach {

// One statement a variant, to hand out.
std::string VariantsPage(const TClassSet& set);

// The teacher's copy: each variant on a page of its own, with its
// statement, its choices, the reference program and its tests with the
// reference's output and the edge cases each reaches.
std::string AnswersPage(const TClassSet& set);

// A word for a test's verdict in a table: "верно", "неверно", "ошибка".
std::string VerdictLabel(TVerdict verdict);

// The pupils and their tests, and what went wrong first.
std::string ResultsPage(const std::vector<TPupilResult>& pupils);

// The same as a table for a spreadsheet: UTF-8 with a byte-order mark,
// fields parted by semicolons, as spreadsheets with Russian settings read
// it.
std::string ResultsCsv(const std::vector<TPupilResult>& pupils);

// A pupil's first problem: "тест 2: ожидалось 17, выведено 15",
// "ошибка компиляции: ...", empty when all passed.
std::string FirstProblem(const TPupilResult& pupil);

}  // namespace kodrel::teach
