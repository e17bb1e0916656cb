// What tools/faults finds to plant: each kind once or twice, and nothing in
// comments (a < b), texts or preprocessor lines.
#include <vector>
#define LIMIT 10

void Log(const char* text);

struct TRow {
    const char* Name;
    int Value;
};

const TRow kRows[] = {
    {"first", 1},
    {"second", 2},
};

const char* const kOrder[] = {"x < y", "y"};

int Pick(int a, int b)
{
    if (a < b && b != 0)
        return a + 1;
    Log("a == b");
    return std::vector<int>{a}.size() > 0 ? b : LIMIT;
}
