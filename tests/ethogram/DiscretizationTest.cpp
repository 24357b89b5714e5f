#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ethogram/Discretization.h"
#include "ethogram/EthogramTable.h"
#include "tests/ethogram/EthogramTestSupport.h"

namespace ecosim {
namespace {

using test::TempDataFolder;

constexpr int kSwarm = 3;

struct ColumnCase {
    const char* name;
    std::vector<std::string> values;    // the column's texts in row order
    std::vector<std::string> expected;  // the texts after discretization
    std::vector<double> bounds;         // the column's interval bounds, as pairs
};

void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.name; }

const double kRoot5Half = std::sqrt(5.0) / 2;
const double kRoot3Quarter = std::sqrt(3.0) / 4;
const double kRoot33Half = std::sqrt(33.0) / 2;

const ColumnCase kColumnCases[] = {
    {"OneToFour", {"1", "2", "3", "4"}, {"0", "0", "1", "2"},
     {1, 1 + kRoot5Half, 1 + kRoot5Half, 1 + 2 * kRoot5Half, 1 + 2 * kRoot5Half, 4}},
    {"Alternating", {"0", "1", "0", "1"}, {"0", "1", "0", "1"}, {0, 0.5, 0.5, 1}},
    {"OneHighValue", {"0", "0", "0", "1"}, {"0", "0", "0", "2"},
     {0, kRoot3Quarter, kRoot3Quarter, 2 * kRoot3Quarter, 2 * kRoot3Quarter, 1}},
    {"OneToTen",
     {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
     {"0", "0", "0", "1", "1", "1", "2", "2", "2", "3"},
     {1, 1 + kRoot33Half, 1 + kRoot33Half, 1 + 2 * kRoot33Half, 1 + 2 * kRoot33Half,
      1 + 3 * kRoot33Half, 1 + 3 * kRoot33Half, 10}},
    {"AllEqualKeepTheirTexts", {"0.500000", "0.500000", "0.500000"},
     {"0.500000", "0.500000", "0.500000"}, {0.5, 0.5}},
    {"SingleRowKeepsItsText", {"-1.000000"}, {"-1.000000"}, {-1, -1}},
};

class ColumnDiscretization : public ::testing::TestWithParam<std::tuple<ColumnCase, int>> {};

// Each case is put into one condition column, every other condition column holding 7.
TEST_P(ColumnDiscretization, IntervalsAndNumbers) {
    const auto& [c, column] = GetParam();
    std::string text;
    for (const std::string& value : c.values) {
        std::vector<std::string> fields(7, "7");
        fields[column - 1] = value;
        fields[6] = "1";
        for (const std::string& field : fields) text += field + " ";
        text.back() = '\r';
        text += "\n";
    }
    TempDataFolder data;
    data.WriteEthogram(kSwarm, text);
    EthogramTable table;
    ASSERT_TRUE(table.EvaluateTable(data.Folder(), kSwarm).has_value());

    ASSERT_EQ(table.IntervalBounds().size(), 6u);
    const std::vector<double>& bounds = table.IntervalBounds()[column - 1];
    ASSERT_EQ(bounds.size(), c.bounds.size());
    for (std::size_t i = 0; i < bounds.size(); ++i) EXPECT_DOUBLE_EQ(bounds[i], c.bounds[i]) << i;
    // Each upper bound is exactly the next lower bound.
    for (std::size_t i = 1; i + 1 < bounds.size(); i += 2) EXPECT_EQ(bounds[i], bounds[i + 1]);

    for (std::size_t r = 0; r < c.values.size(); ++r) {
        EXPECT_EQ(table.Rows()[r][column], c.expected[r]) << "row " << r;
        for (int other = 1; other <= 6; ++other) {
            if (other == column) continue;
            EXPECT_EQ(table.Rows()[r][other], "7");
        }
    }
    EXPECT_EQ(table.RawRows()[0][column], c.values[0]);  // the loaded texts stay as read
}

INSTANTIATE_TEST_SUITE_P(EveryConditionColumn, ColumnDiscretization,
                         ::testing::Combine(::testing::ValuesIn(kColumnCases),
                                            ::testing::Range(1, 7)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_Column" +
                                    std::to_string(std::get<1>(info.param));
                         });

// The steps of one deviation end for any finite values, however large or close.
TEST(IntervalBounds, ExtremeFiniteValuesEnd) {
    const std::vector<std::vector<double>> cases = {
        {1e308, -1e308},                   // the squares overflow: sd is infinite
        {1.7976931348623157e308, 0, 0},    // so does the sum of squares
        {1e16, 1e16 + 2},                  // sd of the order of the values' spacing
        {-5e-324, 5e-324, 0, 1e-150},      // subnormal neighbours next to a usable spread
    };
    for (const std::vector<double>& values : cases) {
        const auto bounds = IntervalBoundsOf(values);
        ASSERT_TRUE(bounds.has_value()) << values[0];
        EXPECT_EQ(bounds->size() % 2, 0u);
        EXPECT_LE(bounds->size(), 2 * values.size() + 2);
    }
}

// When the squared deviations underflow to zero the steps never reach the maximum: refused.
TEST(IntervalBounds, UnderflowedDeviationIsRefused) {
    EXPECT_FALSE(IntervalBoundsOf({0.0, 1e-200}).has_value());
    EXPECT_FALSE(IntervalBoundsOf({0.0, 5e-324}).has_value());
}

TEST(IntervalNumber, HalfOpenPairsAndTheMaximumInTheLast) {
    const std::vector<double> bounds = {0, 0.5, 0.5, 1};
    EXPECT_EQ(IntervalNumberOf(bounds, 0.0), 0);
    EXPECT_EQ(IntervalNumberOf(bounds, 0.5), 1);
    EXPECT_EQ(IntervalNumberOf(bounds, 1.0), 1);
    EXPECT_EQ(IntervalNumberOf(bounds, 1.5), std::nullopt);
}

// The bisection of many values gives what the pair-by-pair search gives, also for bounds
// that do not ascend (NaN from an overflowed spread), empty pairs, a last pair whose lower
// bound passes its maximum, and values outside or on every bound.
TEST(IntervalNumber, ManyValuesAtOnceAsOneByOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<double>> boundsCases = {
        {0, 0.5, 0.5, 1},
        {1, 2, 2, 3, 3, 4, 4, 4.5},
        {1, 1, 1, 1, 1, 2},           // empty pairs from a spread below the values' spacing
        {0, 1, 1, 2, 2, 1.5},         // the last lower bound past the maximum
        {nan, nan, nan, 1},           // an infinite spread
        {-1e308, nan, nan, 1e308},
        {-2, -1},
        {5, 5},
    };
    for (const auto& bounds : boundsCases) {
        std::vector<double> values = {-1e308, -5e-324, -0.0, 0.0, 1e308, nan, HUGE_VAL, -HUGE_VAL};
        for (const double b : bounds) {
            values.push_back(b);
            values.push_back(std::nextafter(b, HUGE_VAL));
            values.push_back(std::nextafter(b, -HUGE_VAL));
            values.push_back(b + 0.25);
        }
        std::vector<int> numbers;
        IntervalNumbersOf(bounds, values.data(), values.size(), numbers);
        ASSERT_EQ(numbers.size(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(numbers[i], IntervalNumberOf(bounds, values[i]).value_or(-1))
                << "value " << values[i] << " in bounds starting " << bounds[0];
        }
    }
}

}  // namespace
}  // namespace ecosim
