/*
 * Pins down the text that the record writers produce, byte for byte, and the files it lands in.
 * Small helpers build an epsilon-greedy controller and pass its probabilities and values to the
 * writers through callbacks, so the expected rows depend on the controller's rules as well as on
 * the formatting. The formatting tests compare returned strings without touching the disk. The
 * last two tests write through a DataFolder in a temporary directory, once after Prepare and once
 * without it.
 */
#include "records/RecordWriters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/Random.h"
#include "learning/algorithms/EGreedy.h"
#include "tests/common/TempDir.h"

namespace ecosim {
namespace {

// The controllers' action ids of each state, as an agent builds them.
std::vector<int> ControllerActions(int state) {
    // The order matters as well as the ids: in the tests below, a state whose values are all equal
    // gives its greedy probability to the last id listed. Moving an id would therefore change the
    // expected rows.
    switch (state) {
        case 2: case 3: case 4: case 5: case 12: case 14: return {1, 2, 3, 4, 5, 6, 7};
        case 6: case 7: case 15: return {1, 2, 3, 4, 8, 9, 10, 12};
        case 13: return {1, 2, 3, 4, 5, 6, 7, 11};
        default: return {1, 2, 3, 4, 8, 9, 10};
    }
}

// An E-greedy controller with the agent's 17 states, every value `initial`.
EGreedy AgentEGreedy(Random& random, double epsilon, double initial = 0.0) {
    std::vector<StateActions> states;
    for (int s = 0; s < 17; ++s) {
        const std::vector<int> ids = ControllerActions(s);
        states.push_back({ids, std::vector<double>(ids.size(), initial)});
    }
    // The generator is passed by address, so it stays the caller's. The tests declare it before
    // any named controller, so it is destroyed after it.
    return EGreedy({.epsilon = epsilon}, states, ControllerContext{&random, nullptr});
}

// Both callbacks receive action ids rather than positions, and the false given to ActionValue goes
// with an id. Rms below passes true with positions.
std::string Block(const EGreedy& c, int state, int condition, int chosen, double reward) {
    return EthogramBlock(
        state, condition, chosen, reward,
        [&](int action) { return c.ActionProbability(state, action); },
        [&](int action) { return c.ActionValue(state, action, false); });
}

// With epsilon 0.1 and seven actions, the greedy one shows 0.9 and the other six share the rest,
// 0.1 / 6 = 0.016667. All values are 0 here, and the tie goes to the last id, 7. The final column
// marks the chosen action, 3, which need not be the greedy one.
TEST(EthogramWriterTest, TheSampleBlock) {
    Random random(1);
    const EGreedy c = AgentEGreedy(random, 0.1);
    EXPECT_EQ(Block(c, 12, 5, 3, 0.5),
              "12 5 1 0.016667 0.000000 0.500000 0\r\n"
              "12 5 2 0.016667 0.000000 0.500000 0\r\n"
              "12 5 3 0.016667 0.000000 0.500000 1\r\n"
              "12 5 4 0.016667 0.000000 0.500000 0\r\n"
              "12 5 5 0.016667 0.000000 0.500000 0\r\n"
              "12 5 6 0.016667 0.000000 0.500000 0\r\n"
              "12 5 7 0.900000 0.000000 0.500000 0\r\n");
}

TEST(EthogramWriterTest, TheWritersOwnActionLists) {
    for (int state = 0; state < 17; ++state) {
        // Written out again instead of taken from ControllerActions, because the lists differ: the
        // writer puts 12 before 10, and its default list has 12 even for states whose controller
        // lacks it.
        std::vector<int> expected;
        switch (state) {
            case 2: case 3: case 4: case 5: case 12: case 14: expected = {1, 2, 3, 4, 5, 6, 7}; break;
            case 13: expected = {1, 2, 3, 4, 5, 6, 7, 11}; break;
            default: expected = {1, 2, 3, 4, 8, 9, 12, 10}; break;
        }
        const auto actions = EthogramActions(state);
        EXPECT_EQ(std::vector<int>(actions.begin(), actions.end()), expected) << "state " << state;
    }
}

TEST(EthogramWriterTest, RowsLookUpTheControllerByActionId) {
    Random random(1);
    EGreedy c = AgentEGreedy(random, 0.1);
    // State 1 holds 1, 2, 3, 4, 8, 9, 10: the writer's row for 12 shows action 1's entry.
    c.Update(1, 1, 0.8, 1, 1);
    c.Update(1, 10, 0.3, 1, 10);
    // The chosen mark compares ids, not entries: the row for 12 repeats action 1's 0.9 and 0.8 but
    // ends in 0, since the chosen id is 1.
    EXPECT_EQ(Block(c, 1, 2, 1, -1.0),
              "1 2 1 0.900000 0.800000 -1.000000 1\r\n"
              "1 2 2 0.016667 0.000000 -1.000000 0\r\n"
              "1 2 3 0.016667 0.000000 -1.000000 0\r\n"
              "1 2 4 0.016667 0.000000 -1.000000 0\r\n"
              "1 2 8 0.016667 0.000000 -1.000000 0\r\n"
              "1 2 9 0.016667 0.000000 -1.000000 0\r\n"
              "1 2 12 0.900000 0.800000 -1.000000 0\r\n"
              "1 2 10 0.016667 0.300000 -1.000000 0\r\n");

    // State 6 holds 10 before 12; the rows put 12 first and each shows its own entry.
    c.Update(6, 12, 0.7, 6, 12);
    c.Update(6, 10, 0.2, 6, 10);
    // Eight actions leave 0.1 / 7 = 0.014286 for each one that is not greedy. Action 12 is greedy
    // by its value of 0.7, although 10 also has a value above zero.
    EXPECT_EQ(Block(c, 6, 3, 12, 1.0),
              "6 3 1 0.014286 0.000000 1.000000 0\r\n"
              "6 3 2 0.014286 0.000000 1.000000 0\r\n"
              "6 3 3 0.014286 0.000000 1.000000 0\r\n"
              "6 3 4 0.014286 0.000000 1.000000 0\r\n"
              "6 3 8 0.014286 0.000000 1.000000 0\r\n"
              "6 3 9 0.014286 0.000000 1.000000 0\r\n"
              "6 3 12 0.900000 0.700000 1.000000 1\r\n"
              "6 3 10 0.014286 0.200000 1.000000 0\r\n");

    // State 13 ends with ApproachTower; no behaviour (0) marks no row.
    const std::string block = Block(c, 13, 2, 0, 0.0);
    EXPECT_EQ(block,
              "13 2 1 0.014286 0.000000 0.000000 0\r\n"
              "13 2 2 0.014286 0.000000 0.000000 0\r\n"
              "13 2 3 0.014286 0.000000 0.000000 0\r\n"
              "13 2 4 0.014286 0.000000 0.000000 0\r\n"
              "13 2 5 0.014286 0.000000 0.000000 0\r\n"
              "13 2 6 0.014286 0.000000 0.000000 0\r\n"
              "13 2 7 0.014286 0.000000 0.000000 0\r\n"
              "13 2 11 0.900000 0.000000 0.000000 0\r\n");
}

TEST(EthogramWriterTest, ConditionCode) {
    struct Case {
        double energy;
        bool adversary, atTower, lightning, windy, tower;
        int code;
    };
    // The rows agree with these rules: energy below 20 gives 0 whatever else holds, and exactly 20
    // no longer does; an adversary while not at the tower gives 1; lightning while at the tower
    // gives 3; a tower without wind gives 2 when neither of those applies; what remains gives 5.
    const Case cases[] = {
        {15.0, false, false, false, false, true, 0},
        {19.99, true, true, true, true, true, 0},
        {20.0, false, false, false, false, false, 5},
        {50.0, true, false, true, true, true, 1},
        {50.0, true, true, true, false, false, 3},
        {50.0, false, true, true, true, true, 3},
        {50.0, false, true, false, true, true, 5},
        {50.0, true, true, false, false, true, 2},
        {50.0, true, true, false, false, false, 5},
        {50.0, false, false, false, false, true, 2},
        {50.0, false, false, true, true, false, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EthogramCondition(c.energy, c.adversary, c.atTower, c.lightning, c.windy, c.tower), c.code)
            << "energy " << c.energy << (c.adversary ? ", adversary" : "") << (c.atTower ? ", at tower" : "")
            << (c.lightning ? ", lightning" : "") << (c.windy ? ", windy" : "") << (c.tower ? ", tower" : "");
    }
}

// The RMS deviation of a controller's 123 values, as the agent computes it.
double Rms(const EGreedy& c, double reference, int* count = nullptr) {
    int n = 0;
    // RmsDeviation pulls the values by calling this function with its own emit, so n counts what
    // was really emitted. Were the function run twice, the count would double.
    const double rms = RmsDeviation(
        [&](auto&& emit) {
            for (int s = 0; s < 17; ++s) {
                for (int j = 0; j < c.ActionCount(s); ++j) {
                    emit(c.ActionValue(s, j, true));
                    ++n;
                }
            }
        },
        reference);
    if (count) *count = n;
    return rms;
}

TEST(RmsWriterTest, DeviationOfTheActionValues) {
    Random random(1);
    int count = 0;
    EXPECT_EQ(Rms(AgentEGreedy(random, 0.1, 0.0), 0.0, &count), 0.0);
    // Six states with 7 actions, three with 8, state 13 with 8 and the other seven with 7 make 42
    // + 24 + 8 + 49 = 123.
    EXPECT_EQ(count, 123);
    EXPECT_EQ(RmsLine(Rms(AgentEGreedy(random, 0.1, 0.0), 0.0)), "0\r\n");
    EXPECT_EQ(RmsLine(Rms(AgentEGreedy(random, 0.1, 2.0), 0.0)), "2\r\n");
    EXPECT_EQ(RmsLine(Rms(AgentEGreedy(random, 0.1, 2.0), 2.0)), "0\r\n");
    EXPECT_EQ(RmsLine(Rms(AgentEGreedy(random, 0.1, 0.0), -0.5)), "0.5\r\n");
    const double mixed = RmsDeviation(
        [](auto&& emit) {
            for (const double v : {1.0, 3.0, 1.0, 3.0}) emit(v);
        },
        2.0);
    // Each value lies exactly 1 from the reference 2, so the mean square is 4 / 4 and its root 1,
    // with no rounding to allow for.
    EXPECT_EQ(mixed, 1.0);
}

// Numbers carry at most six significant digits, without trailing zeros, and turn to exponent form
// when very small or large: 123456.7 becomes 123457 and 1e6 becomes 1e+06.
TEST(SwarmDataWriterTest, LineFormats) {
    EXPECT_EQ(SwarmDataLine(0.0L, -1.0), "0 -1\r\n");
    EXPECT_EQ(SwarmDataLine(0.5L, 0.5), "0.5 0.5\r\n");
    EXPECT_EQ(SwarmDataLine(0.0L, 0.0), "0 0\r\n");
    EXPECT_EQ(SwarmDataLine(1e-5L, 123456.7), "1e-05 123457\r\n");
    EXPECT_EQ(SwarmDataLine(-2.0L / 3.0L, 1e6), "-0.666667 1e+06\r\n");
    EXPECT_EQ(SwarmDataLine(1.0L / 3.0L, -0.25), "0.333333 -0.25\r\n");
}

// Every line of a record ends in CR LF, with no bare CR or LF anywhere.
testing::AssertionResult CrLfLines(const std::string& text) {
    // The length is tested before substr, because size() - 2 would wrap around on a shorter text
    // and substr would throw. An empty record counts as a failure.
    if (text.empty() || text.size() < 2 || text.substr(text.size() - 2) != "\r\n") {
        return testing::AssertionFailure() << "does not end in CR LF";
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
            return testing::AssertionFailure() << "bare CR at " << i;
        }
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            return testing::AssertionFailure() << "bare LF at " << i;
        }
    }
    return testing::AssertionSuccess();
}

TEST(RecordFilesTest, WritersAppendCrLfLinesToTheSwarmsFiles) {
    test::TempDir dir;
    DataFolder folder(dir.Str());
    // Needed before any write: the next test shows that the writers create nothing in a folder
    // that was not prepared.
    folder.Prepare();
    Random random(1);
    const EGreedy c = AgentEGreedy(random, 0.1);

    WriteSwarmData(folder, 24, 0.0L, -1.0);
    WriteSwarmData(folder, 24, 0.5L, 0.5);
    WriteRms(folder, 24, 2.0);
    WriteRms(folder, 3, 0.0);
    AppendEthogramBlock(folder, 24, Block(c, 12, 5, 3, 0.5));
    AppendEthogramBlock(folder, 24, Block(c, 13, 2, 11, -1.0));

    EXPECT_EQ(folder.Read("SwarmData_24.txt"), "0 -1\r\n0.5 0.5\r\n");
    EXPECT_EQ(folder.Read("RMS_24.txt"), "2\r\n");
    EXPECT_EQ(folder.Read("RMS_3.txt"), "0\r\n");
    // Blocks follow one another with no separator or header, here 7 rows and then 8.
    EXPECT_EQ(folder.Read("Ethogram_24.txt"), Block(c, 12, 5, 3, 0.5) + Block(c, 13, 2, 11, -1.0));
    const auto files = test::FolderContents(folder.Path());
    // One file for each record type and swarm number used above; repeated writes for swarm 24
    // append and add no file.
    EXPECT_EQ(files.size(), 4u);
    for (const auto& [name, bytes] : files) {
        EXPECT_TRUE(CrLfLines(bytes)) << name;
        // Seven fields a row in the ethogram.
        if (name.rfind("Ethogram_", 0) == 0) {
            std::size_t start = 0;
            while (start < bytes.size()) {
                const std::size_t end = bytes.find("\r\n", start);
                const std::string row = bytes.substr(start, end - start);
                // Six blanks separate seven fields. The CR LF is left out of row, and start then
                // steps over its two characters.
                EXPECT_EQ(std::count(row.begin(), row.end(), ' '), 6) << row;
                start = end + 2;
            }
        }
    }
}

TEST(RecordFilesTest, WithoutTheDataFolderNoFileIsCreated) {
    test::TempDir dir;
    DataFolder folder(dir.Str());  // never prepared
    Random random(1);
    WriteSwarmData(folder, 24, 0.0L, 0.0);
    WriteRms(folder, 24, 0.0);
    AppendEthogramBlock(folder, 24, Block(AgentEGreedy(random, 0.1), 12, 5, 3, 0.5));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
}  // namespace ecosim
