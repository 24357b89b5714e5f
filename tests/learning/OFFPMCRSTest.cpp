#include <gtest/gtest.h>

#include "learning/algorithms/OFFPMCRS.h"
#include "tests/ethogram/EthogramTestSupport.h"

namespace ecosim {
namespace {

using test::DistinctClassesTable;
using test::kOpenStateIds;
using test::kTowerStateIds;
using test::MakeTableController;
using test::TempDataFolder;

constexpr int kSwarm = 12;
// Position 0 is greedy in every state until the first episode end.
constexpr int kFirst = 1;

class OFFPMCRSTest : public ::testing::Test {
protected:
    TempDataFolder data_;
    Random random_{21};
    OFFPMCRS c_ = MakeTableController<OFFPMCRS>(random_, &data_.Folder(), kSwarm);

    void EndEpisodeWith(const std::string& text) {
        data_.WriteEthogram(kSwarm, text);
        c_.EndEpisode();
    }
    double Value(int state, int action) const { return c_.ActionValue(state, action, false); }
    // The action at the greedy position that the last episode end fixed.
    int Greedy(int state) const { return test::StateIdsOf(state)[c_.GreedyIndex(state)]; }
};

TEST_F(OFFPMCRSTest, ConstructionAndAFileThatNeverHeldARow) {
    EXPECT_DOUBLE_EQ(c_.ActionProbability(0, kFirst), 0.1 / 7 + 0.9);
    EXPECT_DOUBLE_EQ(c_.ActionProbability(1, kTowerStateIds[5]), 0.1 / 8);
    c_.Update(0, kFirst, 2.0, 0, 0);
    c_.EndEpisode();
    EXPECT_EQ(c_.TableMeasure(), 0.0);
    EXPECT_EQ(c_.WeightSum(), 0.0L);
    EXPECT_EQ(Value(0, kFirst), 0.0);
    EXPECT_EQ(c_.GreedyIndex(0), 6);  // the policy is recomputed: ties go to the last
    EXPECT_DOUBLE_EQ(c_.ActionProbability(0, kOpenStateIds[6]), 0.1 / 7 + 0.9);
}

// First episode: measure 0.25 = W, ratio 1, each value becomes its (latest) reward. Second:
// measure 0.2, W 0.45, each buffered value moves 0.2 / 0.45 of the way to its reward.
TEST_F(OFFPMCRSTest, MeasureWeighsTheEpisode) {
    c_.Update(0, kFirst, 2.0, 0, 0);
    c_.Update(1, kFirst, 3.0, 0, 0);
    c_.Update(0, kFirst, 5.0, 0, 0);
    EndEpisodeWith(DistinctClassesTable(4, 0));
    EXPECT_EQ(c_.TableMeasure(), 0.25);
    EXPECT_EQ(c_.WeightSum(), 0.25L);
    EXPECT_EQ(Value(0, kFirst), 5.0);
    EXPECT_EQ(Value(1, kFirst), 3.0);

    c_.Update(0, kFirst, 1.0, 0, 0);
    EndEpisodeWith(DistinctClassesTable(5, 0));
    const long double w = 0.25L + 0.2;
    EXPECT_EQ(c_.WeightSum(), w);
    EXPECT_EQ(Value(0, kFirst), static_cast<double>(5.0 + (1.0 - 5.0) * (0.2 / w)));
    EXPECT_NEAR(Value(0, kFirst), 5.0 - 4.0 * 0.2 / 0.45, 1e-12);
    EXPECT_EQ(Value(1, kFirst), 3.0);
}

TEST_F(OFFPMCRSTest, EpisodeWithoutTakenRowChangesNoValue) {
    EndEpisodeWith(DistinctClassesTable(4, 0));
    const int greedy = Greedy(0);
    c_.Update(0, greedy, 1.0, 0, 0);
    ASSERT_EQ(c_.Buffer().Length(), 1);
    EndEpisodeWith(DistinctClassesTable(4, -1));
    EXPECT_EQ(c_.TableMeasure(), 0.0);
    EXPECT_EQ(c_.WeightSum(), 0.25L);
    EXPECT_EQ(Value(0, greedy), 0.0);
}

// An empty file gives the previous rows again, and W grows by their measure once more.
TEST_F(OFFPMCRSTest, EmptyFileAddsThePreviousMeasureAgain) {
    EndEpisodeWith(DistinctClassesTable(4, 0));
    c_.EndEpisode();
    EXPECT_EQ(c_.TableMeasure(), 0.25);
    EXPECT_EQ(c_.WeightSum(), 0.5L);
}

TEST_F(OFFPMCRSTest, NonGreedyStepEmptiesTheBuffer) {
    for (int i = 0; i < 5; ++i) c_.Update(0, kFirst, 1.0, 0, 0);
    c_.Update(0, kOpenStateIds[4], 1.0, 0, 0);
    EXPECT_EQ(c_.Buffer().Length(), 0);
    EndEpisodeWith(DistinctClassesTable(4, 0));
    EXPECT_EQ(c_.WeightSum(), 0.25L);
    for (int p = 0; p < 7; ++p) EXPECT_EQ(c_.ActionValue(0, p, true), 0.0);
    EXPECT_EQ(c_.GreedyIndex(0), 6);
}

// The 1000th greedy step ends the episode itself, which reads and empties the ethogram file.
TEST_F(OFFPMCRSTest, FullBufferEndsItsOwnEpisode) {
    data_.WriteEthogram(kSwarm, DistinctClassesTable(4, 0));
    for (int i = 1; i < GreedyTailBuffer::kCapacity; ++i) c_.Update(0, kFirst, 1.0, 0, 0);
    EXPECT_EQ(c_.Buffer().Length(), GreedyTailBuffer::kCapacity - 1);
    EXPECT_EQ(c_.WeightSum(), 0.0L);

    c_.Update(0, kFirst, 1.0, 0, 0);
    EXPECT_EQ(c_.Buffer().Length(), 0);
    EXPECT_EQ(c_.TableMeasure(), 0.25);
    EXPECT_EQ(c_.WeightSum(), 0.25L);
    EXPECT_EQ(Value(0, kFirst), 1.0);
    EXPECT_EQ(data_.EthogramText(kSwarm), "");
}

}  // namespace
}  // namespace ecosim
