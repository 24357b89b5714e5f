/*
 * One bad line after an otherwise good table must make the whole evaluation give no result, though
 * the table is still used up. Each case's line is appended to a generated table and tested twice:
 * directly through EthogramTable, and through three controllers that read the table when an
 * episode ends. Those must hold on to the measure of the last good table.
 */
#include <gtest/gtest.h>

#include "common/Random.h"
#include "learning/algorithms/ActorCriticRS.h"
#include "ethogram/EthogramTable.h"
#include "learning/algorithms/OFFPMCRS.h"
#include "learning/algorithms/RCIRS.h"
#include "tests/ethogram/EthogramTestSupport.h"

namespace ecosim {
namespace {

using test::DistinctClassesTable;
using test::TempDataFolder;

// Tables are written and read under this number, so the controllers must be given it as well
// before their first episode ends.
constexpr int kSwarm = 5;

struct DamagedCase {
    const char* name;
    std::string line;  // appended, with its CRLF, after a well-formed table
};

// GoogleTest finds this function by its name and prints the case's name instead of the bytes of
// the struct.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

// The line with a NUL is built with its length, 35, because a string made from the bare literal
// would end at the NUL. The last case consists of two lines that read well and fail only in the
// calculation.
const DamagedCase kDamagedCases[] = {
    {"WordInState", "abc 5 3 0.500000 0.000000 1.000000 1"},
    {"NanProbability", "1 5 3 nan 0.000000 1.000000 1"},
    {"InfValue", "1 5 3 0.500000 inf 1.000000 1"},
    {"MinusInfReward", "1 5 3 0.500000 0.000000 -inf 0"},
    {"OverflowingExponent", "1 5 3 0.500000 1e999 1.000000 0"},
    {"DecimalComma", "1 5 3 0,500000 0.000000 1.000000 0"},
    {"HexNumber", "1 0x10 3 0.500000 0.000000 1.000000 0"},
    {"TwoPoints", "1 5 3 0.5.0 0.000000 1.000000 0"},
    {"NulInsideField", std::string("1 5 3\0 0.500000 0.000000 1.000000 0", 35)},
    {"EmptyFieldBetweenTwoBlanks", "1 5  0.500000 0.000000 1.000000 0"},
    {"SixFields", "1 5 3 0.500000 0.000000 1.000000"},
    {"EightFields", "1 5 3 0.500000 0.000000 1.000000 0 0"},
    {"EmptyLine", ""},
    {"BlanksOnly", "   \t "},
    // Two values 1e-200 apart: the squared deviations underflow and the one-deviation
    // steps from the minimum would never reach the maximum.
    {"UnderflowingSpread", "1 5 3 0.500000 0.000000 1e-200 0\r\n1 5 3 0.500000 0.000000 0 0"},
};

class DamagedTable : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedTable, GivesNoResult) {
    TempDataFolder data;
    // The part before the appended line is the table that gives 0.25 below, so the missing result
    // is due to that line.
    data.WriteEthogram(kSwarm, DistinctClassesTable(4, 0) + GetParam().line + "\r\n");
    EthogramTable table;
    EXPECT_FALSE(table.EvaluateTable(data.Folder(), kSwarm).has_value());
    EXPECT_EQ(data.EthogramText(kSwarm), "");  // consumed all the same
}

// Each controller measures 0.25 from a good table, then keeps it through a damaged one.
template <class Controller>
double MeasureAfterDamage(TempDataFolder& data, Random& random, const std::string& line) {
    Controller controller({}, {}, {&random, &data.Folder()});  // no state: only the measure
    controller.SetEthogramNumber(kSwarm);
    data.WriteEthogram(kSwarm, DistinctClassesTable(4, 0));
    controller.EndEpisode();
    EXPECT_EQ(controller.TableMeasure(), 0.25);
    // Built with 5 instead of 4, so the 0.25 expected afterwards is the kept measure and not a new
    // one of the same table.
    data.WriteEthogram(kSwarm, DistinctClassesTable(5, 0) + line + "\r\n");
    controller.EndEpisode();
    return controller.TableMeasure();
}

TEST_P(DamagedTable, ControllersKeepTheirMeasure) {
    TempDataFolder data;
    Random random(1);
    EXPECT_EQ(MeasureAfterDamage<RCIRS>(data, random, GetParam().line), 0.25);
    EXPECT_EQ(MeasureAfterDamage<OFFPMCRS>(data, random, GetParam().line), 0.25);
    EXPECT_EQ(MeasureAfterDamage<ActorCriticRS>(data, random, GetParam().line), 0.25);
}

// GoogleTest allows only letters, digits and underscores in these names and wants them unique,
// which new cases must respect.
INSTANTIATE_TEST_SUITE_P(Lines, DamagedTable, ::testing::ValuesIn(kDamagedCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ecosim
