/*
 * Checks how Load turns an ethogram file into raw rows and consumes the file. Each test writes
 * text for one swarm, loads it and compares the rows, in which a label such as x0 precedes the
 * field texts. Loading does not judge the content: texts stay as written and lines with the wrong
 * number of fields are kept. Successive loads on one table show when old rows are replaced and
 * when they stay.
 */
#include <gtest/gtest.h>

#include "ethogram/EthogramTable.h"
#include "tests/ethogram/EthogramTestSupport.h"

namespace ecosim {
namespace {

using testing::EthogramLine;
using testing::TempDataFolder;

constexpr int kSwarm = 24;

// Ten learning ticks of a seven-action state, as the ethogram writer appends them.
std::string TenTicksOfSevenRows() {
    std::string text;
    for (int tick = 0; tick < 10; ++tick) {
        // Each tick adds seven lines that differ in the action, with action 3 marked as taken, so
        // ten ticks give 70 lines.
        for (int action = 1; action <= 7; ++action) {
            text += EthogramLine("12", "5", std::to_string(action), 0.1 / 6, 0.0, 0.5,
                                 action == 3);
        }
    }
    return text;
}

TEST(EthogramLoad, SeventyLinesGiveLabelledRowsAndLeaveTheFileEmpty) {
    TempDataFolder data;
    data.WriteEthogram(kSwarm, TenTicksOfSevenRows());
    EthogramTable table;
    table.Load(data.Folder(), kSwarm);

    ASSERT_EQ(table.RawRows().size(), 70u);
    for (int j = 0; j < 70; ++j) {
        const EthogramTable::Row& row = table.RawRows()[j];
        ASSERT_EQ(row.size(), 8u) << "row " << j;
        EXPECT_EQ(row[0], "x" + std::to_string(j));
    }
    // Row 2 is the first tick's action 3, hence the final 1. The probability 0.1 / 6 appears as
    // 0.016667 because the file holds six decimals.
    EXPECT_EQ(table.RawRows()[2],
              (EthogramTable::Row{"x2", "12", "5", "3", "0.016667", "0.000000", "0.500000", "1"}));
    EXPECT_EQ(data.EthogramText(kSwarm), "");
}

TEST(EthogramLoad, FieldTextsAreKeptVerbatim) {
    TempDataFolder data;
    // Trailing zeros and minus signs would reveal a round trip through numbers, which could turn
    // 0.500000 into 0.5.
    data.WriteEthogram(kSwarm, "13 0 11 0.500000 -1.250000 -1.000000 0\r\n");
    EthogramTable table;
    table.Load(data.Folder(), kSwarm);
    ASSERT_EQ(table.RawRows().size(), 1u);
    EXPECT_EQ(table.RawRows()[0], (EthogramTable::Row{"x0", "13", "0", "11", "0.500000",
                                                      "-1.250000", "-1.000000", "0"}));
}

TEST(EthogramLoad, LastLineWithoutLineBreakCounts) {
    TempDataFolder data;
    data.WriteEthogram(kSwarm, "1 5 1 0.1 0.0 0.0 0\r\n1 5 2 0.9 0.0 0.0 1");
    EthogramTable table;
    table.Load(data.Folder(), kSwarm);
    ASSERT_EQ(table.RawRows().size(), 2u);
    EXPECT_EQ(table.RawRows()[1].back(), "1");
}

TEST(EthogramLoad, LinesEndedByLineFeedAloneReadTheSame) {
    TempDataFolder data;
    data.WriteEthogram(kSwarm, "1 5 1 0.1 0.0 0.0 0\n1 5 2 0.9 0.0 0.0 1\n");
    EthogramTable table;
    table.Load(data.Folder(), kSwarm);
    ASSERT_EQ(table.RawRows().size(), 2u);
    // The last field is the one a wrongly handled line ending would damage, so it is compared as
    // exact text.
    EXPECT_EQ(table.RawRows()[0].back(), "0");
}

// An empty or missing file keeps the previous rows; either way the file is left empty.
TEST(EthogramLoad, NothingToReadKeepsThePreviousRows) {
    TempDataFolder data;
    data.WriteEthogram(kSwarm, TenTicksOfSevenRows());
    EthogramTable table;
    table.Load(data.Folder(), kSwarm);
    // A copy, not a reference, so that later loads cannot change what they are compared with.
    const std::vector<EthogramTable::Row> first = table.RawRows();

    table.Load(data.Folder(), kSwarm);  // the file is empty now
    EXPECT_EQ(table.RawRows(), first);

    std::filesystem::remove(data->PathOf(EthogramFileName(kSwarm)));
    table.Load(data.Folder(), kSwarm);
    EXPECT_EQ(table.RawRows(), first);
    EXPECT_EQ(data.EthogramText(kSwarm), "");
}

TEST(EthogramLoad, NewRowsReplaceTheOldAndLabelsRestart) {
    TempDataFolder data;
    data.WriteEthogram(kSwarm, TenTicksOfSevenRows());
    EthogramTable table;
    table.Load(data.Folder(), kSwarm);
    data.WriteEthogram(kSwarm, "2 1 4 0.2 0.3 0.4 1\r\n");
    table.Load(data.Folder(), kSwarm);
    ASSERT_EQ(table.RawRows().size(), 1u);
    // Labels count from the start of each load: after 70 old rows the new one is x0, not x70.
    EXPECT_EQ(table.RawRows()[0][0], "x0");
    EXPECT_EQ(table.RawRows()[0][1], "2");
}

// Damaged lines are kept with the fields they have, so that the evaluation can refuse them.
TEST(EthogramLoad, DamagedLinesKeepTheirFields) {
    TempDataFolder data;
    // Three lines: one with too few fields, one empty and one with too many.
    data.WriteEthogram(kSwarm, "1 2 3\r\n\r\n1 2 3 4 5 6 7 8\r\n");
    EthogramTable table;
    table.Load(data.Folder(), kSwarm);
    ASSERT_EQ(table.RawRows().size(), 3u);
    EXPECT_EQ(table.RawRows()[0], (EthogramTable::Row{"x0", "1", "2", "3"}));
    // An empty line still takes a row and a number, leaving just its label; the next line is
    // therefore x2, with eight fields plus the label.
    EXPECT_EQ(table.RawRows()[1], (EthogramTable::Row{"x1"}));
    EXPECT_EQ(table.RawRows()[2].size(), 9u);
}

TEST(EthogramLoad, MissingDataFolderIsSkippedSilently) {
    TempDataFolder data;
    DataFolder elsewhere(data->Path() + "/no-such-folder");
    EthogramTable table;
    table.Load(elsewhere, kSwarm);
    EXPECT_TRUE(table.RawRows().empty());
    // The read still finds nothing after Load, so loading has not created a file in the missing
    // folder.
    EXPECT_FALSE(elsewhere.Read(EthogramFileName(kSwarm)).has_value());
}

}  // namespace
}  // namespace ecosim
