/*
 * Chooses the arrays that a generated program is tested on, and words them as input and for a
 * page. EdgeCasesFor lists what the chosen options make worth testing, Reaches decides whether an
 * array shows one such case, and FitsTheProgram rejects arrays whose products leave 16 bits.
 * ChooseTests joins the three: it makes candidates from the seed, shuffles and filters them, then
 * picks greedily by the edge cases gained. Tasks are told apart by their address in kTasks, so an
 * edge case has to point into that table. Nothing is kept between calls, and equal arguments give
 * equal tests.
 */
#include "TestInputs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

#include "Random.h"

namespace kodrel::teach {

namespace {

using O = TGenerationOptions;

// Returns a reference into kTasks, not a copy, because ThresholdFor and the edge cases compare the
// addresses of tasks.
const TTask& TaskOf(bool O::*flag)
{
    for (const TTask& task : kTasks)
        if (task.Flag == flag)
            return task;
    // A flag without a row would pass for the first task, so each flag named in this code needs
    // its row in kTasks.
    return kTasks[0];
}

// A threshold task: the elements it keeps and what it does with them.
struct TThreshold {
    // Points into kTasks; ThresholdFor matches on this address.
    const TTask* Task;
    // True keeps the elements greater than Value, false those less than it.
    bool Above;
    // True multiplies the kept elements, false adds them.
    bool Product;
    std::optional<double> Value;  // none when the text is no number
};

std::vector<TThreshold> ThresholdsOf(const TGenerationOptions& o)
{
    const struct {
        bool O::*Flag;
        bool Above;
        bool Product;
    } kinds[] = {{&O::SumAbove, true, false},
                 {&O::SumBelow, false, false},
                 {&O::ProductAbove, true, true},
                 {&O::ProductBelow, false, true}};
    std::vector<TThreshold> thresholds;
    for (const auto& kind : kinds) {
        const TTask& task = TaskOf(kind.Flag);
        // A chosen task whose text is no number still gets an entry, with Value empty, so users of
        // the list test Value before they read it.
        if (o.*kind.Flag)
            thresholds.push_back({&task, kind.Above, kind.Product, NumberOf(o.*task.Text)});
    }
    return thresholds;
}

// The comparison is strict: with a threshold of 5, an element 5 is left out both above and below.
// Value is read unchecked, so the caller makes sure that it is there.
bool Keeps(const TThreshold& threshold, double v)
{
    return threshold.Above ? v > *threshold.Value : v < *threshold.Value;
}

// Gives null for a task that is no chosen threshold task, a null task included. The result points
// into the vector passed in and lives no longer than it.
const TThreshold* ThresholdFor(const std::vector<TThreshold>& thresholds, const TTask* task)
{
    for (const TThreshold& threshold : thresholds)
        if (threshold.Task == task)
            return &threshold;
    return nullptr;
}

std::string NumberText(double value)
{
    if (value == 0)
        return "0";  // not "-0"
    char buffer[64];
    // Without a format, std::to_chars writes the shortest text that reads back as the same double,
    // whatever the locale: 3.0 becomes "3" and 7.5 stays "7.5".
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

std::optional<double> NumberOf(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The test of end refuses "5x", where the number stops before the x. The test for a finite
    // value is needed because std::from_chars also reads "inf" and "nan".
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

TTestSize TestSizeOf(const TGenerationOptions& options)
{
    TTestSize size;
    // Fixed stays empty here, which tells the callers that the size may differ from test to test.
    if (options.SizeInProgram) {
        size.Valid = true;
        return size;
    }
    const std::string& text = options.SizeText;
    // At most three characters, all digits, so std::stoi can neither throw nor overflow. "007"
    // passes and gives 7; "0" and "100" get through here and fail the range check below.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return size;
    const int n = std::stoi(text);
    if (n < 1 || n > 99)
        return size;
    size.Valid = true;
    size.Fixed = n;
    return size;
}

namespace {

// Whether no element below the threshold, on a fixed size of integers, makes
// a product of every element (all of them at least the threshold) too large
// for the 16-bit integer of the program: then no test can have it.
bool NoneBelowOverflows(const TGenerationOptions& o, const TTestSize& size, const std::vector<TThreshold>& thresholds,
                        const TThreshold& threshold)
{
    // Only integers have the 16-bit limit, and a free size can be made short enough to fit. Value
    // is read unchecked: EdgeCasesFor skips thresholds without a number before it calls this.
    if (threshold.Above || o.ElementType != etInteger || !size.Fixed || *threshold.Value < 2)
        return false;
    // The smallest integer that is not below the threshold: 3 for 2.5 as well as for 3.
    const double least = std::ceil(*threshold.Value);
    // Some product takes in every element if the product of all is chosen, or if a product above a
    // threshold under least is: elements of at least least all pass it.
    bool everyElement = o.ProductAll;
    for (const TThreshold& other : thresholds)
        everyElement = everyElement || (other.Product && other.Above && other.Value && *other.Value < least);
    // Larger elements only make the product larger, so the smallest ones decide. With a threshold
    // of 3, nine elements give 19683 and fit, while ten give 59049 and do not.
    return everyElement && std::pow(least, *size.Fixed) > 32767;
}

}  // namespace

std::vector<TEdgeCase> EdgeCasesFor(const TGenerationOptions& o)
{
    const TTestSize size = TestSizeOf(o);
    // One element can have no tie, no order and no fractional mean from whole numbers, so those
    // cases are left out at a fixed size of 1. A free size counts as several.
    const bool several = !size.Fixed || *size.Fixed >= 2;
    std::vector<TEdgeCase> cases;
    const auto add = [&](TEdge edge, const TTask* task) { cases.push_back({edge, task}); };
    for (bool O::*extreme : {&O::FindMax, &O::FindMin})
        if (o.*extreme && several)
            for (TEdge edge : {TEdge::ExtremeFirst, TEdge::ExtremeLast, TEdge::ExtremeTie})
                add(edge, &TaskOf(extreme));
    if (o.SumAll)
        add(TEdge::Negative, &TaskOf(&O::SumAll));
    if (o.ProductAll) {
        add(TEdge::ZeroQualifies, &TaskOf(&O::ProductAll));
        add(TEdge::Negative, &TaskOf(&O::ProductAll));
    }
    const std::vector<TThreshold> thresholds = ThresholdsOf(o);
    for (const TThreshold& threshold : thresholds) {
        if (!threshold.Value)
            continue;
        if (!NoneBelowOverflows(o, size, thresholds, threshold))
            add(TEdge::NoneQualifies, threshold.Task);
        add(TEdge::EqualsThreshold, threshold.Task);
        // A zero is a factor only if the strict comparison keeps it: "above -2" and "below 4" do,
        // "above 0" and "below 0" do not.
        if (threshold.Product && (threshold.Above ? *threshold.Value < 0 : *threshold.Value > 0))
            add(TEdge::ZeroQualifies, threshold.Task);
    }
    if (o.Mean) {
        add(TEdge::Negative, &TaskOf(&O::Mean));
        if (several)
            add(TEdge::FractionalMean, &TaskOf(&O::Mean));
    }
    if (o.SearchValue && NumberOf(o.SearchText)) {
        add(TEdge::NoMatch, &TaskOf(&O::SearchValue));
        if (several)
            add(TEdge::SeveralMatches, &TaskOf(&O::SearchValue));
        add(TEdge::MatchLast, &TaskOf(&O::SearchValue));
    }
    for (const TTask& task : kTasks) {
        if (task.Kind != TTaskKind::Sort || !(o.*task.Flag))
            continue;
        if (several)
            for (TEdge edge : {TEdge::EqualElements, TEdge::Ascending, TEdge::Descending})
                add(edge, &task);
        add(TEdge::Negative, &task);
    }
    // The tests vary in size only when the program asks for it, so the single element is a case of
    // its own there and belongs to no task.
    if (o.SizeInProgram)
        add(TEdge::OneElement, nullptr);
    return cases;
}

bool Reaches(const TGenerationOptions& o, const TEdgeCase& edge, const TElements& a)
{
    const std::size_t n = a.size();
    // min_element, max_element, front and back below all need at least one element.
    if (n == 0)
        return false;
    // Any other task, or none, counts as the maximum; that does no harm, as extreme is used by the
    // three Extreme cases alone.
    const bool minimum = edge.Task && edge.Task->Flag == &O::FindMin;
    const auto count = [&](double v) { return std::count(a.begin(), a.end(), v); };
    const double extreme = minimum ? *std::min_element(a.begin(), a.end()) : *std::max_element(a.begin(), a.end());
    const std::vector<TThreshold> thresholds = ThresholdsOf(o);
    const TThreshold* threshold = ThresholdFor(thresholds, edge.Task);
    const std::optional<double> searched = NumberOf(o.SearchText);

    switch (edge.Edge) {
    case TEdge::ExtremeFirst:
        // The count makes the place unique: {9, 4, 2} reaches the maximum first, {9, 4, 9} does
        // not.
        return n >= 2 && count(a.front()) == 1 && a.front() == extreme;
    case TEdge::ExtremeLast:
        return n >= 2 && count(a.back()) == 1 && a.back() == extreme;
    case TEdge::ExtremeTie:
        return n >= 2 && count(extreme) >= 2;
    case TEdge::Negative:
        return std::any_of(a.begin(), a.end(), [](double v) { return v < 0; });
    case TEdge::NoneQualifies:
        return threshold && threshold->Value &&
               std::none_of(a.begin(), a.end(), [&](double v) { return Keeps(*threshold, v); });
    case TEdge::EqualsThreshold:
        return threshold && threshold->Value && count(*threshold->Value) > 0;
    case TEdge::ZeroQualifies:
        // With a threshold the zero must also be kept by it. The product of all elements has no
        // threshold, so there any zero will do.
        if (threshold)
            return threshold->Value && count(0) > 0 && Keeps(*threshold, 0);
        return count(0) > 0;
    case TEdge::NoMatch:
        return searched && count(*searched) == 0;
    case TEdge::SeveralMatches:
        return searched && count(*searched) >= 2;
    case TEdge::MatchLast:
        return searched && a.back() == *searched;
    case TEdge::EqualElements: {
        // Sorted as a copy, since equal elements may stand apart and adjacent_find sees neighbours
        // only.
        TElements sorted = a;
        std::sort(sorted.begin(), sorted.end());
        return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
    }
    case TEdge::Ascending:
        // Unequal ends rule out an array such as {4, 4, 4}, which is sorted both ways and would
        // count as ascending and descending at once.
        return n >= 2 && std::is_sorted(a.begin(), a.end()) && a.front() != a.back();
    case TEdge::Descending:
        // Read from the back, a descending array is ascending; equal neighbours are allowed.
        return n >= 2 && std::is_sorted(a.rbegin(), a.rend()) && a.front() != a.back();
    case TEdge::FractionalMean: {
        double sum = 0;
        for (double v : a)
            sum += v;
        const double mean = sum / double(n);
        // {1, 2} has the mean 1.5 and reaches the case, {1, 3} has 2 and does not.
        return mean != std::floor(mean);
    }
    case TEdge::OneElement:
        return n == 1;
    }
    return false;
}

std::string EdgeCaseText(const TEdgeCase& edge)
{
    const bool minimum = edge.Task && edge.Task->Flag == &O::FindMin;
    const std::string extreme = minimum ? "минимум" : "максимум";
    switch (edge.Edge) {
    case TEdge::ExtremeFirst:
        return extreme + " только на первом месте";
    case TEdge::ExtremeLast:
        return extreme + " только на последнем месте";
    case TEdge::ExtremeTie:
        return extreme + " на нескольких местах";
    case TEdge::Negative:
        return "отрицательные элементы";
    case TEdge::NoneQualifies:
        // The task is read without a test for null, so an edge case of this kind must carry its
        // threshold task, as EdgeCasesFor gives it.
        return edge.Task->Flag == &O::SumAbove || edge.Task->Flag == &O::ProductAbove ? "нет элементов больше порога"
                                                                                     : "нет элементов меньше порога";
    case TEdge::EqualsThreshold:
        return "элемент, равный порогу";
    case TEdge::ZeroQualifies:
        return "ноль среди множителей";
    case TEdge::NoMatch:
        return "искомого значения нет";
    case TEdge::SeveralMatches:
        return "искомое значение на нескольких местах";
    case TEdge::MatchLast:
        return "искомое значение на последнем месте";
    case TEdge::EqualElements:
        return "равные элементы";
    case TEdge::Ascending:
        return "массив уже упорядочен";
    case TEdge::Descending:
        return "массив упорядочен по убыванию";
    case TEdge::FractionalMean:
        return "среднее не целое";
    case TEdge::OneElement:
        return "один элемент";
    }
    return {};
}

bool FitsTheProgram(const TGenerationOptions& o, const TElements& a)
{
    // This limit holds for real elements too. It also keeps integer sums in range without a check:
    // 99 elements of 99 add up to 9801.
    for (double v : a)
        if (std::fabs(v) > 99)
            return false;
    if (o.ElementType != etInteger)
        return true;
    // pr:=pr*a[i] with 16-bit integers, checked at every step.
    const auto fits = [&](const std::function<bool(double)>& keep) {
        // Follows the running product, not just the final one: 50, 50, 20, 0 ends at 0 but passes
        // through 50000, so it is refused. The early return also keeps the long long from
        // overflowing.
        long long product = 1;
        for (double v : a) {
            if (!keep(v))
                continue;
            product *= static_cast<long long>(v);
            if (product < -32768 || product > 32767)
                return false;
        }
        return true;
    };
    if (o.ProductAll && !fits([](double) { return true; }))
        return false;
    // Each threshold product is followed by itself, over the elements it keeps. A threshold
    // without a number is passed over, as Keeps could not read it.
    for (const TThreshold& threshold : ThresholdsOf(o))
        if (threshold.Product && threshold.Value && !fits([&](double v) { return Keeps(threshold, v); }))
            return false;
    return true;
}

std::string InputText(const TGenerationOptions& options, const TElements& elements)
{
    std::string text;
    if (options.SizeInProgram)
        text += std::to_string(elements.size()) + "\n";
    for (double v : elements)
        text += NumberText(v) + "\n";
    return text;
}

std::string ElementsText(const TElements& elements)
{
    std::string text;
    // NumberText gives at least one character, so the text is empty just before the first element
    // and no space leads the line.
    for (double v : elements)
        text += (text.empty() ? "" : " ") + NumberText(v);
    return text;
}

namespace {

// The values the candidates are made of: a wide range around the thresholds
// and the searched value, or a narrow one that keeps integer products small.
struct TDomain {
    // For real elements -18 to 30 stands for -9 to 15, and a draw of 7 becomes 3.5.
    int Low, High;       // in halves for real elements
    bool Halves;         // real elements: multiples of one half
    // These may lie outside Low to High, and the list may be empty.
    std::vector<double> Near;  // thresholds and the searched value, and their neighbours

    double Pick(TRandom& random) const
    {
        // A quarter of the draws come from Near, so that values on and next to a threshold turn up
        // far more often than by an even draw.
        if (!Near.empty() && random.Chance(25))
            return Near[std::size_t(random.Between(0, int(Near.size()) - 1))];
        const int v = random.Between(Low, High);
        return Halves ? v / 2.0 : double(v);
    }
};

using TShape = std::function<void(TElements&, TRandom&, const TDomain&)>;

}  // namespace

std::vector<TElements> ChooseTests(const TGenerationOptions& o, std::uint64_t seed, std::size_t count,
                                   const std::vector<TElements>& refused)
{
    // Valid is not looked at here, so the caller checks it first: an invalid size leaves Fixed
    // empty, just as a size asked for by the program does.
    const TTestSize size = TestSizeOf(o);
    const std::vector<TThreshold> thresholds = ThresholdsOf(o);
    const std::optional<double> searched = o.SearchValue ? NumberOf(o.SearchText) : std::nullopt;
    const bool real = o.ElementType == etReal;

    std::vector<double> near;
    for (const TThreshold& threshold : thresholds)
        if (threshold.Value)
            near.push_back(*threshold.Value);
    if (searched)
        near.push_back(*searched);
    int low = -9, high = 15;
    // Loops over a copy, because the body appends to near and would otherwise invalidate its own
    // iteration. A threshold of 12 raises high to 18, leaves low at -9 and makes near 12, 11, 13.
    for (double v : std::vector<double>(near)) {
        low = std::min(low, int(std::floor(v)) - 4);
        high = std::max(high, int(std::ceil(v)) + 6);
        for (double d : {-1.0, 1.0})
            near.push_back(v + d);
    }
    // FitsTheProgram refuses anything beyond 99 either way, so wider draws would be wasted.
    low = std::max(low, -99);
    high = std::min(high, 99);
    const TDomain wide{real ? 2 * low : low, real ? 2 * high : high, real, near};
    // Small values let longer integer products through: eight factors of 3 give 6561. Near still
    // applies, so some candidates of this domain are refused all the same.
    const TDomain narrow{real ? -6 : -3, real ? 6 : 3, real, near};

    const auto step = [real](TRandom& random) { return real && random.Chance(50) ? 0.5 : 1.0; };
    // Each shape bends a random array towards some edge case but promises nothing; Reaches judges
    // the result later. Shapes need a non-empty array and capture by value, since they outlive the
    // loops that make them.
    std::vector<TShape> shapes = {
        [](TElements&, TRandom&, const TDomain&) {},
        [](TElements& a, TRandom&, const TDomain&) { std::sort(a.begin(), a.end()); },
        [](TElements& a, TRandom&, const TDomain&) { std::sort(a.rbegin(), a.rend()); },
    };
    for (bool minimum : {false, true}) {
        const auto extreme = [minimum](const TElements& a) {
            return minimum ? *std::min_element(a.begin(), a.end()) : *std::max_element(a.begin(), a.end());
        };
        // A tie of the extreme, the extreme alone first, alone last.
        shapes.push_back([extreme](TElements& a, TRandom& random, const TDomain&) {
            if (a.size() >= 2)
                a[std::size_t(random.Between(0, int(a.size()) - 1))] = extreme(a);
            const double e = extreme(a);
            // The draw may have hit the extreme itself, leaving it single. Then the other end gets
            // it: {7, 2, 5} with place 0 drawn stays as it was and becomes {7, 2, 7} here.
            if (std::count(a.begin(), a.end(), e) < 2 && a.size() >= 2)
                a[a.front() == e ? a.size() - 1 : 0] = e;
        });
        for (bool last : {false, true})
            shapes.push_back([extreme, minimum, last, step](TElements& a, TRandom& random, const TDomain&) {
                // Going past the old extreme makes the new one unique: {4, 9, 6} with last and a
                // step of 1 becomes {4, 9, 10}.
                const double d = step(random);
                (last ? a.back() : a.front()) = extreme(a) + (minimum ? -d : d);
            });
    }
    for (const TThreshold& threshold : thresholds) {
        if (!threshold.Value)
            continue;
        const double t = *threshold.Value;
        const bool above = threshold.Above;
        // Nothing beyond the threshold; the threshold itself and one beyond it.
        shapes.push_back([t, above](TElements& a, TRandom& random, const TDomain&) {
            // The offset may be 0, as the threshold itself is not kept either: above 5, the
            // elements fall between 0 and 5.
            for (double& v : a)
                v = t + (above ? -1 : 1) * random.Between(0, 5);
        });
        shapes.push_back([t, above, step](TElements& a, TRandom& random, const TDomain&) {
            a[std::size_t(random.Between(0, int(a.size()) - 1))] = t;
            // This place may be the one just set to the threshold, which is then overwritten.
            if (a.size() >= 2)
                a[std::size_t(random.Between(0, int(a.size()) - 1))] = t + (above ? step(random) : -step(random));
        });
    }
    shapes.push_back([](TElements& a, TRandom& random, const TDomain&) {
        a[std::size_t(random.Between(0, int(a.size()) - 1))] = 0;
    });
    shapes.push_back([](TElements& a, TRandom& random, const TDomain&) {
        a[std::size_t(random.Between(0, int(a.size()) - 1))] = -random.Between(1, 9);
    });
    shapes.push_back([](TElements& a, TRandom&, const TDomain&) { std::fill(a.begin(), a.end(), a.front()); });
    if (searched) {
        const double s = *searched;
        // Moves each match to the next value, so that the search finds nothing.
        shapes.push_back([s](TElements& a, TRandom&, const TDomain&) {
            for (double& v : a)
                if (v == s)
                    v = s + 1;
        });
        shapes.push_back([s](TElements& a, TRandom& random, const TDomain&) {
            a.back() = s;
            a[std::size_t(random.Between(0, int(a.size()) - 1))] = s;
        });
    }

    // The candidates, made from the seed alone.
    TRandom random(seed);
    std::vector<TElements> candidates;
    // A free size starts from 2; single elements are added separately below.
    const auto sizeOf = [&](TRandom& r) { return size.Fixed ? *size.Fixed : r.Between(2, 8); };
    // Without thresholds or a search there are 12 shapes, so 8 rounds over two domains make 192
    // candidates. The order of the random draws matters: an added shape or draw changes the tests
    // of every seed.
    for (int round = 0; round < 8; ++round) {
        for (std::size_t k = 0; k < shapes.size(); ++k) {
            for (const TDomain* domain : {&wide, &narrow}) {
                TElements a(std::size_t(sizeOf(random)));
                for (double& v : a)
                    v = domain->Pick(random);
                shapes[k](a, random, *domain);
                // A second shape may join two edge cases in one array, or undo the first.
                if (random.Chance(30))
                    shapes[std::size_t(random.Between(0, int(shapes.size()) - 1))](a, random, *domain);
                candidates.push_back(a);
            }
        }
    }
    if (o.SizeInProgram)
        for (int k = 0; k < 4; ++k)
            candidates.push_back({wide.Pick(random)});
    // In an order of the seed's, so that equal choices differ by variant.
    for (std::size_t k = candidates.size(); k > 1; --k)
        std::swap(candidates[k - 1], candidates[std::size_t(random.Between(0, int(k) - 1))]);
    std::vector<TElements> usable;
    for (TElements& a : candidates) {
        for (double& v : a)
            if (v == 0)
                v = 0;  // no "-0"
        // Refused arrays are dropped after the candidates are made, so a repeated call with the
        // same seed sees the same candidates without them. Repeats are dropped too, the first one
        // keeping its place.
        if (FitsTheProgram(o, a) && std::find(refused.begin(), refused.end(), a) == refused.end() &&
            std::find(usable.begin(), usable.end(), a) == usable.end())
            usable.push_back(a);
    }

    // First what reaches the most edge cases not yet reached, then the
    // candidates least like those chosen.
    const std::vector<TEdgeCase> cases = EdgeCasesFor(o);
    // Runs parallel to cases, as taken does to usable.
    std::vector<bool> reached(cases.size(), false);
    std::vector<bool> taken(usable.size(), false);
    std::vector<TElements> chosen;
    while (chosen.size() < count) {
        int best = -1;
        std::size_t bestGain = 0;
        for (std::size_t c = 0; c < usable.size(); ++c) {
            if (taken[c])
                continue;
            std::size_t gain = 0;
            for (std::size_t e = 0; e < cases.size(); ++e)
                gain += !reached[e] && Reaches(o, cases[e], usable[c]);
            // The first free candidate is accepted even with no gain, so best stays negative only
            // when none is left. The strict comparison gives ties to the earlier one in the
            // shuffled order.
            if (best < 0 || gain > bestGain) {
                best = int(c);
                bestGain = gain;
            }
        }
        if (best < 0)
            break;
        // Either every case is reached or no remaining candidate reaches another one.
        if (bestGain == 0) {
            // Another size, other values: the candidate with the most
            // different values of its own that shares the fewest with the
            // chosen ones.
            long fewest = 0;
            bool first = true;
            for (std::size_t c = 0; c < usable.size(); ++c) {
                if (taken[c])
                    continue;
                TElements distinct = usable[c];
                std::sort(distinct.begin(), distinct.end());
                distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
                // The lowest score wins. After {2, 5, 7, 8}, the candidate {1, 2, 2, 5} scores -9
                // + 2 for the same size + 2 for sharing 2 and 5, that is -5; {3, 4, 6, 9} scores
                // -12 + 2 = -10 and is taken.
                long score = -3 * long(distinct.size());
                for (const TElements& other : chosen)
                    score += (other.size() == usable[c].size()) * 2 +
                             long(std::count_if(distinct.begin(), distinct.end(), [&](double v) {
                                 return std::find(other.begin(), other.end(), v) != other.end();
                             }));
                if (first || score < fewest) {
                    fewest = score;
                    best = int(c);
                    first = false;
                }
            }
        }
        taken[std::size_t(best)] = true;
        chosen.push_back(usable[std::size_t(best)]);
        // One array often reaches several cases, and all of them stop counting as gain from here
        // on.
        for (std::size_t e = 0; e < cases.size(); ++e)
            reached[e] = reached[e] || Reaches(o, cases[e], chosen.back());
    }
    // Holds fewer than count arrays when the usable candidates ran out.
    return chosen;
}

}  // namespace kodrel::teach
