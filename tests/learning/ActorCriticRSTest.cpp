#include <gtest/gtest.h>

#include "learning/algorithms/ActorCriticRS.h"
#include "tests/ethogram/EthogramTestSupport.h"

namespace ecosim {
namespace {

using test::DistinctClassesTable;
using test::kTowerStateIds;
using test::MakeTableController;
using test::StateBeforeDraw;
using test::TempDataFolder;

constexpr int kSwarm = 4;

// One first Update from a fresh state 0 with reward 1 (gamma = beta = 0.1), after an episode
// end whose table gives the measure; the preference moves by beta (delta - measure).
struct BaselineCase {
    const char* name;
    std::string table;  // the ethogram file at the episode end; "" for no episode end
    int nextState;      // 0 again, or another fresh state
    double delta;
    double change;
};

const BaselineCase kBaselineCases[] = {
    {"NoTableOtherState", "", 2, 0.0, 0.0},
    {"NoTableSameState", "", 0, 0.1, 0.01},
    {"QuarterOtherState", DistinctClassesTable(4, 0), 2, 0.0, -0.025},
    {"TenthSameState", DistinctClassesTable(10, 3), 0, 0.1, 0.0},
    {"NoTakenRowSameState", DistinctClassesTable(10, -1), 0, 0.1, 0.01},
};

void PrintTo(const BaselineCase& c, std::ostream* os) { *os << c.name; }

class ActorCriticRSBaseline : public ::testing::TestWithParam<BaselineCase> {};

TEST_P(ActorCriticRSBaseline, ActorMovesByDeltaMinusMeasure) {
    const BaselineCase& c = GetParam();
    TempDataFolder data;
    Random random(3);
    ActorCriticRS ac = MakeTableController<ActorCriticRS>(random, &data.Folder(), kSwarm);
    if (!c.table.empty()) {
        data.WriteEthogram(kSwarm, c.table);
        ac.EndEpisode();
    }
    ac.Update(0, 5, 1.0, c.nextState, 0);
    EXPECT_EQ(ac.StateValue(0), 1.0);
    const double measure = ac.TableMeasure();
    const double delta = 1.0 + 0.1 * ac.StateValue(c.nextState) - ac.StateValue(0);
    EXPECT_NEAR(delta, c.delta, 1e-15);
    EXPECT_EQ(ac.ActionPreference(0, 5, false), (delta - measure) * 0.1);
    EXPECT_NEAR(ac.ActionPreference(0, 5, false), c.change, 1e-15);
    EXPECT_EQ(ac.ActionPreference(0, 1, false), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ActorCriticRSBaseline, ::testing::ValuesIn(kBaselineCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ActorCriticRSTest : public ::testing::Test {
protected:
    TempDataFolder data_;
    Random random_{8};
    ActorCriticRS c_ = MakeTableController<ActorCriticRS>(random_, &data_.Folder(), kSwarm);
};

// The critic is the mean of every reward from a state, across episode ends.
TEST_F(ActorCriticRSTest, EpisodeEndLeavesCriticAndActor) {
    c_.Update(1, 12, 1.0, 3, 0);
    data_.WriteEthogram(kSwarm, DistinctClassesTable(4, 0));
    const pieRCEntry before = c_.Entry(1);
    c_.EndEpisode();
    EXPECT_EQ(c_.AverageReward(), 0.0L);
    EXPECT_EQ(c_.TableMeasure(), 0.25);
    EXPECT_EQ(c_.StateValue(1), 1.0);
    EXPECT_EQ(c_.StateVisits(1), 1.0);
    EXPECT_EQ(c_.Entry(1).preferences, before.preferences);
    EXPECT_EQ(c_.Entry(1).probabilities, before.probabilities);

    c_.Update(1, 12, 3.0, 3, 0);
    EXPECT_EQ(c_.StateValue(1), 2.0);
    EXPECT_EQ(c_.AverageReward(), 3.0L);
}

TEST_F(ActorCriticRSTest, SelectsWithAnInclusiveUpperBound) {
    random_.Seed(StateBeforeDraw(32767));
    EXPECT_EQ(c_.SelectAction(1), kTowerStateIds[7]);
    random_.Seed(StateBeforeDraw(0));
    EXPECT_EQ(c_.SelectAction(1), 0);
}

}  // namespace
}  // namespace ecosim
