#pragma once

#include <string>
#include <string_view>
#include <vector>

// The numbers a program prints, and the comparison of a learner's output
// with the reference's: by the numbers in order, integers exactly, reals to
// two decimals; words, spaces and line breaks do not count.
namespace kodrel::teach {

struct TNumber {
    std::string Text;   // as printed: "17", "-3", "2.50", "1.5E+001"
    double Value = 0;
    bool Real = false;  // printed with a decimal point or an exponent
    // A value the statement gives (a threshold, the searched value) that the
    // reference repeats in its message; a learner's program may leave it out.
    bool Given = false;
};

// Every number in the text, in order: digits with an optional minus sign
// right before them, a decimal part and an exponent. A minus sign with a
// blank after it is a dash.
std::vector<TNumber> NumbersIn(std::string_view text);

// The numbers of the reference program's output that a learner's program
// must print: from the printed source array on (the prompts before it are
// left out), with the values the reference repeats after "bolshe",
// "menshe" and "znacheniem" marked as given.
std::vector<TNumber> ExpectedNumbers(std::string_view referenceOutput);

// Whether a printed number stands for an expected one: the same integer,
// or a real within half a hundredth.
bool SameNumber(const TNumber& expected, const TNumber& printed);

struct TComparison {
    bool Same = false;
    // At the first difference: the expected number (empty when everything
    // expected was printed and more came after it) and the printed one
    // (empty when the output ended before it).
    std::string Expected;
    std::string Printed;
    // "ожидалось 17, выведено 15", "ожидалось 17, но вывод закончился",
    // "лишнее число 5 после всех ожидаемых"; empty when the same.
    std::string Sentence() const;
};

// The learner's numbers against the expected ones. The learner's output
// must end with the expected numbers, the given values among them left out
// or not; what it prints before them (prompts, a heading) does not count.
TComparison CompareNumbers(const std::vector<TNumber>& expected, const std::vector<TNumber>& printed);

}  // namespace kodrel::teach
