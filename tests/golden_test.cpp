// The generator's bytes for the two largest programs, against the checked-in
// golden files: what a save writes, Windows-1251 with CR LF.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "GeneratorFixtures.h"
#include "Windows1251.h"

namespace kodrel::test {

void PrintTo(const TGolden& golden, std::ostream* out)
{
    *out << golden.File << " ";
    PrintTo(golden.Options, out);
}

namespace {

class Golden : public testing::TestWithParam<TGolden> {};

TEST_P(Golden, GeneratorWritesItsBytes)
{
    const std::string golden = ReadGolden(GetParam().File);
    ASSERT_FALSE(golden.empty()) << GetParam().File;
    const TEncodeResult encoded = EncodeWindows1251(GenerateText(GetParam().Options));
    ASSERT_TRUE(encoded.Ok);
    EXPECT_EQ(encoded.Bytes, golden);
}

INSTANTIATE_TEST_SUITE_P(LargestPrograms, Golden, testing::ValuesIn(Goldens()),
                         [](const testing::TestParamInfo<TGolden>& row) {
                             std::string name = row.param.File;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

}  // namespace
}  // namespace kodrel::test
