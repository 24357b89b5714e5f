#include <gtest/gtest.h>

#include <cmath>

#include "learning/algorithms/RCIRS.h"
#include "tests/ethogram/EthogramTestSupport.h"

namespace ecosim {
namespace {

using test::DistinctClassesTable;
using test::kTowerStateIds;
using test::MakeTableController;
using test::StateBeforeDraw;
using test::TempDataFolder;

constexpr int kSwarm = 9;

class RCIRSTest : public ::testing::Test {
protected:
    TempDataFolder data_;
    Random random_{5};
    RCIRS c_ = MakeTableController<RCIRS>(random_, &data_.Folder(), kSwarm);

    // Ends an episode whose ethogram file holds text.
    void EndEpisodeWith(const std::string& text) {
        data_.WriteEthogram(kSwarm, text);
        c_.EndEpisode();
    }
};

// Before any table the reference is 0 and, unlike reinforcement comparison's reference,
// does not follow the rewards: two rewards of 1 add 0.1 each.
TEST_F(RCIRSTest, BeforeAnyTableTheReferenceIsZero) {
    c_.Update(0, 3, 1.0, 0, 0);
    EXPECT_DOUBLE_EQ(c_.ActionPreference(0, 3, false), 0.1);
    c_.Update(0, 3, 1.0, 0, 0);
    EXPECT_DOUBLE_EQ(c_.ActionPreference(0, 3, false), 0.2);
    EXPECT_DOUBLE_EQ(c_.ActionProbability(0, 3), std::exp(0.2) / (std::exp(0.2) + 6));
}

// With four classes and a taken row the measure is 0.25, the reference of every Update.
TEST_F(RCIRSTest, MeasureIsTheReference) {
    const struct {
        double reward;
        double change;
    } cases[] = {{1.0, 0.075}, {0.0, -0.025}, {0.25, 0.0}};
    for (const auto& c : cases) {
        RCIRS fresh = MakeTableController<RCIRS>(random_, &data_.Folder(), kSwarm);
        data_.WriteEthogram(kSwarm, DistinctClassesTable(4, 0));
        fresh.EndEpisode();
        ASSERT_EQ(fresh.TableMeasure(), 0.25);
        fresh.Update(0, 3, c.reward, 0, 0);
        const double p = fresh.ActionPreference(0, 3, false);
        EXPECT_DOUBLE_EQ(p, c.change) << "reward " << c.reward;
        EXPECT_DOUBLE_EQ(fresh.ActionProbability(0, 3), std::exp(p) / (std::exp(p) + 6));
    }
}

TEST_F(RCIRSTest, MeasureFollowsEachEpisodesTable) {
    EndEpisodeWith(DistinctClassesTable(4, 0));
    EXPECT_EQ(c_.TableMeasure(), 0.25);
    c_.EndEpisode();  // nothing written since: the same rows again
    EXPECT_EQ(c_.TableMeasure(), 0.25);
    EndEpisodeWith(DistinctClassesTable(5, -1));  // no taken row
    EXPECT_EQ(c_.TableMeasure(), 0.0);
    EXPECT_EQ(data_.EthogramText(kSwarm), "");
}

TEST_F(RCIRSTest, EpisodeEndKeepsPreferencesAndRestartsTheRewardMean) {
    c_.Update(0, 2, 1.0, 0, 0);
    c_.Update(1, 12, 3.0, 0, 0);
    const pieRCEntry state0 = c_.Entry(0), state1 = c_.Entry(1);
    EXPECT_EQ(c_.AverageReward(), 2.0L);
    EndEpisodeWith(DistinctClassesTable(4, 0));
    EXPECT_EQ(c_.AverageReward(), 0.0L);
    EXPECT_EQ(c_.Entry(0).preferences, state0.preferences);
    EXPECT_EQ(c_.Entry(0).probabilities, state0.probabilities);
    EXPECT_EQ(c_.Entry(1).preferences, state1.preferences);
}

// Without a data folder nothing is evaluated: the measure stays, the file is not consumed.
TEST_F(RCIRSTest, WithoutDataFolderNothingIsRead) {
    RCIRS c = MakeTableController<RCIRS>(random_, nullptr, kSwarm);
    data_.WriteEthogram(kSwarm, DistinctClassesTable(4, 0));
    c.EndEpisode();
    EXPECT_EQ(c.TableMeasure(), 0.0);
    EXPECT_TRUE(c.Table().RawRows().empty());
    EXPECT_EQ(data_.EthogramText(kSwarm), DistinctClassesTable(4, 0));
}

// The upper bound is inclusive: u = 1 takes the last action when the running sum reaches 1
// (eight shares of 1/8 are exact) and none when rounding leaves it below (seven of 1/7).
TEST_F(RCIRSTest, SelectsWithAnInclusiveUpperBound) {
    const struct {
        int k;
        int state;
        int action;
    } draws[] = {{32767, 1, kTowerStateIds[7]}, {32767, 0, 0}, {0, 1, 0}, {0, 0, 0},
                 {16383, 1, kTowerStateIds[3]}};  // u just below 1/2
    for (const auto& d : draws) {
        random_.Seed(StateBeforeDraw(d.k));
        EXPECT_EQ(c_.SelectAction(d.state), d.action) << "k " << d.k << ", state " << d.state;
    }
}

}  // namespace
}  // namespace ecosim
