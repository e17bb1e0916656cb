/*
 * Picks the numbers out of printed text and decides whether one list ends with another, naming the
 * first difference when it doesn't. NumbersIn does the reading, and ExpectedNumbers builds on it
 * to cut the prompts and mark the given values. CompareNumbers first gets a plain yes or no from a
 * table filled backwards (EndsWithExpected), and only on a no uses TForwardMatch to choose the
 * pair of numbers that Sentence reports. Both passes rely on SameNumber, so a change of tolerance
 * there affects the verdict and the message together.
 */
#include "Numbers.h"

#include <charconv>
#include <cmath>
#include <map>
#include <utility>

namespace kodrel::teach {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool EndsWithWord(std::string_view text, std::string_view word)
{
    // Only blanks and tabs are skipped, so the word must stand on the same line as the number
    // after it.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text.size() >= word.size() && text.substr(text.size() - word.size()) == word;
}

}  // namespace

std::vector<TNumber> NumbersIn(std::string_view text)
{
    std::vector<TNumber> numbers;
    std::size_t i = 0;
    while (i < text.size()) {
        // A minus counts as a sign whatever stands before it: "5-3" is read as 5 and -3. Digits
        // inside other text count too, so "a[1]=5" gives 1 and 5.
        const bool signed_ = text[i] == '-' && i + 1 < text.size() && IsDigit(text[i + 1]);
        if (!signed_ && !IsDigit(text[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        if (signed_)
            ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        bool real = false;
        // The point must have a digit after it. This keeps "1..5" as the integers 1 and 5, and
        // "17." at the end of a sentence as the integer 17.
        if (i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1])) {
            real = true;
            ++i;
            while (i < text.size() && IsDigit(text[i]))
                ++i;
        }
        if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
            // Looks ahead with its own index, and i moves only once a digit is found. In "5e" or
            // "5e+" the number therefore ends at 5 and stays an integer.
            std::size_t e = i + 1;
            if (e < text.size() && (text[e] == '+' || text[e] == '-'))
                ++e;
            if (e < text.size() && IsDigit(text[e])) {
                real = true;
                i = e;
                while (i < text.size() && IsDigit(text[i]))
                    ++i;
            }
        }
        TNumber number;
        number.Text = std::string(text.substr(start, i - start));
        number.Real = real;
        // Not strtod: the window's locale may write decimals with a comma.
        const auto [end, error] = std::from_chars(number.Text.data(), number.Text.data() + number.Text.size(),
                                                  number.Value);
        // std::from_chars leaves the value unchanged when it is out of range, which would make a
        // huge number look like 0.
        if (error == std::errc::result_out_of_range)
            number.Value = number.Text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        (void)end;
        numbers.push_back(number);
    }
    return numbers;
}

std::vector<TNumber> ExpectedNumbers(std::string_view referenceOutput)
{
    static constexpr std::string_view kSourceHeading = "ishodnii massiv:";
    std::size_t from = referenceOutput.find(kSourceHeading);
    // Without the heading the whole output is taken.
    from = from == std::string_view::npos ? 0 : from + kSourceHeading.size();
    const std::string_view results = referenceOutput.substr(from);
    std::vector<TNumber> numbers = NumbersIn(results);
    // Where each number stands, to look at the words before it.
    std::size_t at = 0;
    for (TNumber& number : numbers) {
        // Between the end of one number and the start of the next there are no digits, so
        // searching from there lands on this very number and not on an equal one earlier. After
        // "bolshe 10", the text before "10" ends with the word and the number is marked.
        const std::size_t position = results.find(number.Text, at);
        const std::string_view before = results.substr(0, position);
        number.Given = EndsWithWord(before, "bolshe") || EndsWithWord(before, "menshe") ||
                       EndsWithWord(before, "znacheniem");
        at = position + number.Text.size();
    }
    return numbers;
}

bool SameNumber(const TNumber& expected, const TNumber& printed)
{
    // Only the value counts, so a printed 17.00 stands for an expected 17.
    if (!expected.Real)
        return printed.Value == expected.Value;
    // The small addition keeps a difference of exactly 0.005 inside the bound despite binary
    // rounding. For an expected 2.50, 2.504 passes and 2.51 doesn't.
    return std::fabs(printed.Value - expected.Value) <= 0.005 + 1e-9;
}

std::string TComparison::Sentence() const
{
    if (Same)
        return {};
    // Expected and Printed are never both empty after a failed comparison: reaching the end of
    // both lists would have been a match.
    if (Expected.empty())
        return "лишнее число " + Printed + " после всех ожидаемых";
    if (Printed.empty())
        return "ожидалось " + Expected + ", но вывод закончился";
    return "ожидалось " + Expected + ", выведено " + Printed;
}

namespace {

// How far the expected numbers match the printed ones from a start: the
// given values may be left out, and the furthest match is taken.
class TForwardMatch {
public:
    TForwardMatch(const std::vector<TNumber>& expected, const std::vector<TNumber>& printed)
        : expected_(expected), printed_(printed)
    {
    }

    // The expected number reached and the printed one it stands against.
    std::pair<std::size_t, std::size_t> From(std::size_t i, std::size_t j)
    {
        if (i == expected_.size())
            return {i, j};
        // The answer depends only on the pair (i, j), so it is kept and shared between all starts
        // tried. Without this, each given value could double the work.
        const auto key = std::make_pair(i, j);
        const auto known = memo_.find(key);
        if (known != memo_.end())
            return known->second;
        std::pair<std::size_t, std::size_t> best = {i, j};
        if (j < printed_.size() && SameNumber(expected_[i], printed_[j]))
            best = From(i + 1, j + 1);
        // Leaving a given value out wins only if it leads further; on a tie the printed number
        // stays matched to it.
        if (expected_[i].Given) {
            const auto skipped = From(i + 1, j);
            if (skipped.first > best.first || (skipped.first == best.first && best.first == i))
                best = skipped;
        }
        memo_[key] = best;
        return best;
    }

private:
    // Held by reference, so both lists must outlive this object and stay unchanged while the memo
    // is in use.
    const std::vector<TNumber>& expected_;
    const std::vector<TNumber>& printed_;
    std::map<std::pair<std::size_t, std::size_t>, std::pair<std::size_t, std::size_t>> memo_;
};

// Whether the printed numbers end with the expected ones, the given values
// left out or not.
bool EndsWithExpected(const std::vector<TNumber>& expected, const std::vector<TNumber>& printed)
{
    const std::size_t n = expected.size();
    const std::size_t m = printed.size();
    // The expected numbers can cover at most n printed ones, so earlier starts can't succeed. With
    // 6 expected and 100 printed, only positions 94 to 100 are kept.
    const std::size_t low = m > n ? m - n : 0;
    // ok[i][j - low]: expected[i..] is exactly printed[j..].
    std::vector<std::vector<char>> ok(n + 1, std::vector<char>(m - low + 1, 0));
    // Nothing left on either side is a match; every other entry follows from this one, which is
    // why i runs downwards.
    ok[n][m - low] = 1;
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = low; j <= m; ++j) {
            bool match = expected[i].Given && ok[i + 1][j - low];
            if (!match && j < m)
                match = SameNumber(expected[i], printed[j]) && ok[i + 1][j + 1 - low];
            ok[i][j - low] = match;
        }
    }
    // Any start will do, since a later one only means that given values were left out.
    for (std::size_t j = low; j <= m; ++j)
        if (ok[0][j - low])
            return true;
    return false;
}

}  // namespace

TComparison CompareNumbers(const std::vector<TNumber>& expected, const std::vector<TNumber>& printed)
{
    TComparison comparison;
    if (EndsWithExpected(expected, printed)) {
        comparison.Same = true;
        return comparison;
    }
    // The first difference, from the start where the match goes furthest:
    // where the printed source array begins, past the prompts.
    TForwardMatch match(expected, printed);
    std::pair<std::size_t, std::size_t> best = {0, 0};
    bool started = false;
    std::size_t tried = 0;
    // Expected 3 1 17 against printed 3 1 15 stops at the pair 17 and 15. Printed 3 1 17 5 uses up
    // the expected numbers and leaves 5 as the extra one. The limit bounds the work on a long
    // output full of the same number.
    for (std::size_t s = 0; s < printed.size() && !expected.empty() && tried < 2000; ++s) {
        if (!SameNumber(expected.front(), printed[s]))
            continue;
        ++tried;
        // The furthest match; on a tie one that stops at a printed number
        // rather than at the end, and then the latest, past the prompts.
        const auto reached = match.From(0, s);
        const bool printedThere = reached.second < printed.size();
        const bool bestPrinted = best.second < printed.size();
        if (!started || reached.first > best.first || (reached.first == best.first && printedThere >= bestPrinted))
            best = reached;
        started = true;
    }
    if (!started) {
        // The first expected number was never printed, so the lists are lined up by their ends.
        // With 5 required and 8 printed, matching starts at index 3.
        std::size_t required = 0;
        for (const TNumber& number : expected)
            required += number.Given ? 0 : 1;
        best = match.From(0, printed.size() > required ? printed.size() - required : 0);
    }
    const auto [i, j] = best;
    // An index at the end of its list leaves the text empty, and Sentence chooses its wording by
    // that.
    if (i < expected.size())
        comparison.Expected = expected[i].Text;
    if (j < printed.size())
        comparison.Printed = printed[j].Text;
    return comparison;
}

}  // namespace kodrel::teach
