#include "learning/algorithms/OPMC.h"

#include <gtest/gtest.h>

#include "tests/learning/ControllerTestKit.h"

namespace ecosim {
namespace {

using test::kSevenIds;

class OPMCTest : public ::testing::Test {
protected:
    // A draw just inside the greedy threshold 0.1/7 + 0.9, and one just above it.
    int SelectWithDraw(int state, int k) {
        random_.Seed(test::StateBeforeDraw(k));
        return c_.SelectAction(state);
    }
    static constexpr int kInsideThreshold = 29958;  // u = 0.914273...
    static constexpr int kAboveThreshold = 29959;   // u = 0.914304..., threshold 0.914285...

    Random random_{8};
    OPMC c_ = test::MakeController<OPMC>(random_);
};

// Until the first episode ends the policy acts around position 0, while the greedy scan of
// the equal values already points to the last position.
TEST_F(OPMCTest, PolicyStartsAtTheFirstActionOfEachList) {
    for (int s = 0; s < test::kStates; ++s) {
        EXPECT_EQ(c_.GreedyIndex(s), 0);
        EXPECT_EQ(c_.GreedyAction(s), test::IdsOf(s).back());
    }
    EXPECT_EQ(SelectWithDraw(0, kInsideThreshold), kSevenIds[0]);
    EXPECT_NE(SelectWithDraw(0, kAboveThreshold), kSevenIds[0]);
    EXPECT_DOUBLE_EQ(c_.ActionProbability(0, kSevenIds[0]), 0.1 / 7 + 0.9);
    for (int p = 1; p < 7; ++p) EXPECT_DOUBLE_EQ(c_.ActionProbability(0, kSevenIds[p]), 0.1 / 7);
    EXPECT_DOUBLE_EQ(c_.ActionProbability(1, test::kEightIds[0]), 0.1 / 8 + 0.9);
}

TEST_F(OPMCTest, EndEpisodeMovesThePolicyToTheGreedyScan) {
    c_.Update(2, kSevenIds[3], 1.0, 0, 0);
    c_.Update(2, kSevenIds[5], 0.5, 0, 0);
    EXPECT_EQ(c_.GreedyIndex(2), 0) << "the policy holds within the episode";
    EXPECT_EQ(SelectWithDraw(2, kInsideThreshold), kSevenIds[0]);

    c_.EndEpisode();
    EXPECT_EQ(c_.GreedyIndex(2), 3);
    EXPECT_EQ(c_.GreedyIndex(0), 6) << "equal values: the last position";
    EXPECT_EQ(c_.GreedyIndex(1), 7);
    EXPECT_EQ(SelectWithDraw(2, kInsideThreshold), kSevenIds[3]);
    EXPECT_DOUBLE_EQ(c_.ActionProbability(2, kSevenIds[3]), 0.1 / 7 + 0.9);
    EXPECT_DOUBLE_EQ(c_.ActionProbability(2, kSevenIds[0]), 0.1 / 7);

    // A later value change waits for the next episode end.
    c_.Update(2, kSevenIds[1], 5.0, 0, 0);
    EXPECT_EQ(c_.GreedyIndex(2), 3);
    EXPECT_EQ(c_.GreedyAction(2), kSevenIds[1]);
}

TEST_F(OPMCTest, ZeroEpsilonAlwaysActsGreedily) {
    c_ = test::MakeController<OPMC>(random_, {.epsilon = 0.0});
    EXPECT_EQ(SelectWithDraw(4, 32767), kSevenIds[0]);
    EXPECT_EQ(c_.ActionProbability(4, kSevenIds[0]), 1.0);
    EXPECT_EQ(c_.ActionProbability(4, kSevenIds[1]), 0.0);
}

}  // namespace
}  // namespace ecosim
