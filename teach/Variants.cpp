/*
 * Draws a class's variants, each a distinct set of generation options, from a request and its
 * seed. ChooseVariants splits the allowed tasks into analyses and sorts, settles how many of each
 * a variant gets, then draws options until enough different ones are found or the attempts run
 * out. ChoicesLine writes options as command-line text and doubles as the key that tells variants
 * apart. TestSeed derives a separate seed for each variant's tests.
 */
#include "Variants.h"

#include <algorithm>
#include <set>

#include "Random.h"

namespace kodrel::teach {

namespace {

// Tells which thresholds are drawn from the smaller range in ChooseVariants.
bool IsProduct(const TTask& task)
{
    return task.Flag == &TGenerationOptions::ProductAbove || task.Flag == &TGenerationOptions::ProductBelow;
}

// Takes k of the items at random, kept in the order of the table.
std::vector<const TTask*> Pick(std::vector<const TTask*> items, std::size_t k, TRandom& random)
{
    // A shuffle stopped after k steps: step i swaps in one of the items from i on, so no item is
    // taken twice.
    for (std::size_t i = 0; i < k && i < items.size(); ++i)
        std::swap(items[i], items[i + std::size_t(random.Between(0, int(items.size() - i) - 1))]);
    items.resize(std::min(k, items.size()));
    std::sort(items.begin(), items.end());  // kTasks is in table order
    return items;
}

}  // namespace

const TTask* TaskNamed(const std::string& name)
{
    // The name comes without its leading dashes. The result points into kTasks, the form that the
    // search in request.From compares by.
    for (const TTask& task : kTasks)
        if (std::string(task.Option) == "--" + name)
            return &task;
    return nullptr;
}

std::uint64_t TestSeed(std::uint64_t seed, std::size_t variant)
{
    // The 1 added keeps variant 0 from multiplying by zero, which would leave the seed unchanged.
    // The product wraps, as unsigned arithmetic may.
    TRandom random(seed ^ (0xA24BAED4963EE407ull * (variant + 1)));
    return random.Next();
}

std::string ChoicesLine(const TGenerationOptions& o)
{
    std::string line = o.SizeInProgram ? "--size-in-program" : "--size " + o.SizeText;
    line += o.ElementType == etInteger ? " --type integer" : " --type real";
    line += o.FillMode == fmRandom ? " --fill random" : " --fill manual";
    // Going by the table makes the line independent of the order in which tasks were chosen, so
    // equal options give equal lines.
    for (const TTask& task : kTasks)
        if (o.*task.Flag)
            line += std::string(" ") + task.Option + (task.Text ? " " + o.*task.Text : std::string());
    return line;
}

std::vector<TGenerationOptions> ChooseVariants(const TVariantRequest& request)
{
    std::vector<const TTask*> analyses, sorts;
    for (const TTask& task : kTasks) {
        const bool listed = request.From.empty() ||
                            std::find(request.From.begin(), request.From.end(), &task) != request.From.end();
        if (listed)
            (task.Kind == TTaskKind::Analysis ? analyses : sorts).push_back(&task);
    }
    std::size_t sortCount = sorts.empty() ? 0 : 1;
    std::size_t analysisCount = std::min<std::size_t>(3, analyses.size());
    if (request.Tasks) {
        const std::size_t k = *request.Tasks;
        // A sort takes one of the places once there are two, or when nothing else is listed: 3
        // tasks become a sort and two analyses, 1 task a lone analysis.
        sortCount = !sorts.empty() && (k >= 2 || analyses.empty()) ? 1 : 0;
        analysisCount = k - sortCount;
        if (analysisCount > analyses.size())
            throw TVariantError{"--tasks " + std::to_string(k) + " is more than the list gives: " +
                                std::to_string(analyses.size()) + " analyses and " +
                                (sorts.empty() ? "no sort" : "one sort") + " a variant"};
    }

    TRandom random(request.Seed);
    std::vector<TGenerationOptions> variants;
    std::set<std::string> made;
    // Draws can repeat, so the loop needs an end: 30 variants get 7000 attempts.
    const std::size_t attempts = 200 * request.Count + 1000;
    for (std::size_t attempt = 0; attempt < attempts && variants.size() < request.Count; ++attempt) {
        TGenerationOptions o;
        o.FillMode = fmManual;
        o.ElementType = request.Type ? *request.Type : random.Chance(50) ? etInteger : etReal;
        // A size in the request wins over SizeInProgram, and the chance is drawn only when neither
        // is given.
        if (request.Size) {
            o.SizeText = *request.Size;
        } else if (request.SizeInProgram || random.Chance(30)) {
            o.SizeInProgram = true;
        } else {
            o.SizeText = std::to_string(random.Between(5, 10));
        }
        std::vector<const TTask*> tasks = Pick(analyses, analysisCount, random);
        for (const TTask* sort : Pick(sorts, sortCount, random))
            tasks.push_back(sort);
        for (const TTask* task : tasks) {
            o.*task->Flag = true;
            if (!task->Text)
                continue;
            // Thresholds of products stay within 2 to 6, other thresholds within 1 to 12; a
            // searched value may also be 0.
            const int value = task->Flag == &TGenerationOptions::SearchValue ? random.Between(0, 12)
                              : IsProduct(*task)                             ? random.Between(2, 6)
                                                                             : random.Between(1, 12);
            o.*task->Text = std::to_string(value);
        }
        // insert reports false for a line already made, and that draw is dropped.
        if (made.insert(ChoicesLine(o)).second)
            variants.push_back(o);
    }
    // Too few variants is an error, not a shorter list, so a caller that gets a result has the
    // full count.
    if (variants.size() < request.Count)
        throw TVariantError{"these choices give only " + std::to_string(variants.size()) +
                            " different variants, not " + std::to_string(request.Count) +
                            ": ask for fewer, or for more tasks to choose from (--from)"};
    return variants;
}

}  // namespace kodrel::teach
