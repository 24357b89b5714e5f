/*
 * Checks the table measure at two levels: the rough-set steps on rows built by hand, then the
 * evaluation of an ethogram file on disk. The labels of taken rows form the target, rows with
 * equal condition fields form classes, and the classes lying wholly inside the target make up the
 * lower approximation. The measure is the mean, over all classes, of each class's share of that
 * approximation. An EthogramTable keeps its rows between evaluations, so the order of calls on one
 * table matters.
 */
#include <gtest/gtest.h>

#include "ethogram/EthogramTable.h"
#include "ethogram/RoughSet.h"
#include "tests/ethogram/EthogramTestSupport.h"

namespace ecosim {
namespace {

using test::DistinctClassesTable;
using test::EthogramLine;
using test::TempDataFolder;

constexpr int kSwarm = 7;

// A line whose only varying condition field is the state.
std::string StateLine(int state, bool taken) {
    return EthogramLine(std::to_string(state), "5", "3", 0.9, 0.0, 0.5, taken);
}

// Keys after discretization A, A, B, C with taken 1, 1, 0, 1: X = L = {x0, x1, x3}, shares
// 2/3, 0, 1/3.
TEST(RoughSet, FourRowExample) {
    // The five constant fields leave key alone to decide which class a row joins.
    const auto row = [](const char* label, const char* key, const char* taken) {
        return EthogramRow{label, key, "0", "0", "0", "0", "0", taken};
    };
    const std::vector<EthogramRow> rows = {row("x0", "A", "1"), row("x1", "A", "1"),
                                           row("x2", "B", "0"), row("x3", "C", "1")};
    const std::optional<Labels> target = SelectTargetLabels(rows, "1");
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(*target, (Labels{"x0", "x1", "x3"}));

    const ConditionClasses classes = GroupByCondition(rows);
    ASSERT_EQ(classes.size(), 3u);
    EXPECT_EQ(classes.begin()->second, (Labels{"x0", "x1"}));

    const Labels lower = LowerApproximation(classes, *target);
    EXPECT_EQ(lower, (Labels{"x0", "x1", "x3"}));
    // (2/3 + 0 + 1/3) / 3: the shares add up to 1, so the mean is one over the number of classes,
    // with B counted although it adds nothing.
    EXPECT_DOUBLE_EQ(MeanLowerShare(classes, lower), 1.0 / 3);
}

// x0 and x1 share a class but only x0 is in the target, so the lower approximation is empty and
// the mean must come out as 0, not as a division by zero.
TEST(RoughSet, ClassPartlyTakenIsOutsideTheLowerApproximation) {
    const std::vector<EthogramRow> rows = {{"x0", "A", "0", "0", "0", "0", "0", "1"},
                                           {"x1", "A", "0", "0", "0", "0", "0", "0"}};
    const ConditionClasses classes = GroupByCondition(rows);
    const Labels lower = LowerApproximation(classes, *SelectTargetLabels(rows, "1"));
    EXPECT_TRUE(lower.empty());
    EXPECT_EQ(MeanLowerShare(classes, lower), 0.0);
}

TEST(RoughSet, SubsetByExactText) {
    EXPECT_TRUE(IsSubset({}, {}));
    EXPECT_TRUE(IsSubset({"x1"}, {"x0", "x1"}));
    // x1 is a prefix of x10, so a substring search would wrongly accept it.
    EXPECT_FALSE(IsSubset({"x1"}, {"x10"}));
    EXPECT_FALSE(IsSubset({"x0", "x2"}, {"x0"}));
}

// The row-width check: a row without even a label is an internal fault and gives nothing.
TEST(RoughSet, RowWithoutColumnsGivesNoTarget) {
    EXPECT_FALSE(SelectTargetLabels({{"x0", "1"}, {}}, "1").has_value());
}

struct MeasureCase {
    const char* name;
    std::string text;
    double expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MeasureCase.
void PrintTo(const MeasureCase& c, std::ostream* os) { *os << c.name; }

std::string Lines(std::initializer_list<std::pair<int, bool>> rows) {
    std::string text;
    for (const auto& [state, taken] : rows) text += StateLine(state, taken);
    return text;
}

// Classes count, not rows: EveryRowTaken has shares 2/5, 2/5 and 1/5 over three states, hence 1/3.
const MeasureCase kMeasureCases[] = {
    {"FourRowExample", Lines({{0, true}, {0, true}, {1, false}, {2, true}}), 1.0 / 3},
    {"NoRowTaken", Lines({{0, false}, {0, false}, {1, false}, {2, false}}), 0.0},
    {"EveryRowTaken", Lines({{0, true}, {0, true}, {1, true}, {1, true}, {2, true}}), 1.0 / 3},
    {"SingleRowTaken", Lines({{4, true}}), 1.0},
    {"SingleRowNotTaken", Lines({{4, false}}), 0.0},
    {"FourClasses", DistinctClassesTable(4, 0), 0.25},
    {"FiveClasses", DistinctClassesTable(5, 2), 0.2},
    {"TenClasses", DistinctClassesTable(10, 9), 0.1},
    {"TakenNeedsExactlyTheTextOne", "1 5 3 0.9 0.0 0.5 1.0\r\n", 0.0},
};

class TableMeasure : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(TableMeasure, OfTheFile) {
    TempDataFolder data;
    data.WriteEthogram(kSwarm, GetParam().text);
    EthogramTable table;
    const std::optional<double> measure = table.EvaluateTable(data.Folder(), kSwarm);
    ASSERT_TRUE(measure.has_value());
    EXPECT_DOUBLE_EQ(*measure, GetParam().expected);
    EXPECT_EQ(data.EthogramText(kSwarm), "");
}

// The names become part of the test names, so they must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, TableMeasure, ::testing::ValuesIn(kMeasureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TableMeasure, EmptyTableGivesNothing) {
    TempDataFolder data;
    EthogramTable table;
    EXPECT_FALSE(table.EvaluateTable(data.Folder(), kSwarm).has_value());
    EXPECT_TRUE(table.IntervalBounds().empty());
    EXPECT_EQ(data.EthogramText(kSwarm), "");  // the missing file is created empty
}

TEST(TableMeasure, EmptyFileReevaluatesThePreviousRows) {
    TempDataFolder data;
    data.WriteEthogram(kSwarm, Lines({{0, true}, {0, true}, {1, false}, {2, true}}));
    EthogramTable table;
    const std::optional<double> first = table.EvaluateTable(data.Folder(), kSwarm);
    const std::vector<EthogramRow> rows = table.Rows();
    // The first evaluation emptied the file, so this one has only the rows held by the table.
    const std::optional<double> second = table.EvaluateTable(data.Folder(), kSwarm);
    // Without this check two empty results would also compare equal.
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(second, first);
    EXPECT_EQ(table.Rows(), rows);
}

}  // namespace
}  // namespace ecosim
