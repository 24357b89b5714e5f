#include <gtest/gtest.h>

#include <cmath>

#include "learning/algorithms/OFFPMC.h"
#include "tests/learning/ControllerTestKit.h"

namespace ecosim {
namespace {

using test::kSevenIds;
using test::MakeController;

// With epsilon 0.1 and seven actions the greedy action's probability is 0.1/7 + 0.9 = 32/35.
constexpr double kGreedyShare = 0.1 / 7 + (1 - 0.1);
const int kFirstOfSeven = kSevenIds[0];  // position 0: greedy until the first episode end

class OFFPMCTest : public ::testing::Test {
protected:
    Random random_{11};
    OFFPMC c_ = MakeController<OFFPMC>(random_);
};

TEST_F(OFFPMCTest, BeforeTheFirstEpisodeEndTheFirstActionIsGreedy) {
    EXPECT_DOUBLE_EQ(c_.ActionProbability(0, kFirstOfSeven), kGreedyShare);
    EXPECT_DOUBLE_EQ(c_.ActionProbability(0, kSevenIds[6]), 0.1 / 7);
    EXPECT_DOUBLE_EQ(c_.ActionProbability(1, 1), 0.1 / 8 + 0.9);
    EXPECT_DOUBLE_EQ(c_.ActionProbability(1, 12), 0.1 / 8);
}

// Three greedy steps: w = (35/32)^3, W = w, the ratio is 1 and each pair's value becomes its
// reward (the later one for the pair buffered twice). A second episode's weight adds to W.
TEST_F(OFFPMCTest, GreedyTailIsWeightedByTheInversePolicy) {
    c_.Update(0, kFirstOfSeven, 2.0, 2, 0);
    c_.Update(2, kFirstOfSeven, 3.0, 0, 0);
    c_.Update(0, kFirstOfSeven, 5.0, 4, 0);
    EXPECT_EQ(c_.Buffer().Length(), 3);
    c_.EndEpisode();

    const long double w = 1.0L / kGreedyShare / kGreedyShare / kGreedyShare;
    EXPECT_EQ(c_.WeightSum(), w);
    EXPECT_NEAR(static_cast<double>(c_.WeightSum()), std::pow(35.0 / 32, 3), 1e-12);
    EXPECT_EQ(c_.ActionValue(0, kFirstOfSeven, false), 5.0);
    EXPECT_EQ(c_.ActionValue(2, kFirstOfSeven, false), 3.0);
    EXPECT_EQ(c_.Buffer().Length(), 0);
    // The policy follows the new values: position 0 in the rewarded states, the last
    // position (ties) elsewhere.
    EXPECT_EQ(c_.GreedyIndex(0), 0);
    EXPECT_EQ(c_.GreedyIndex(4), 6);
    EXPECT_DOUBLE_EQ(c_.ActionProbability(4, kSevenIds[6]), kGreedyShare);

    c_.Update(0, kFirstOfSeven, 1.0, 0, 0);
    c_.EndEpisode();
    const long double w2 = 1.0L / kGreedyShare;
    const long double sum = w + w2;
    EXPECT_EQ(c_.WeightSum(), sum);
    EXPECT_EQ(c_.ActionValue(0, kFirstOfSeven, false),
              static_cast<double>(5.0 + (1.0 - 5.0) * (w2 / sum)));
}

TEST_F(OFFPMCTest, NonGreedyStepEmptiesTheBuffer) {
    for (int i = 0; i < 5; ++i) c_.Update(0, kFirstOfSeven, 1.0, 0, 0);
    EXPECT_TRUE(c_.Buffer().GreedyTail());
    c_.Update(0, kSevenIds[3], 1.0, 0, 0);
    EXPECT_FALSE(c_.Buffer().GreedyTail());
    EXPECT_EQ(c_.Buffer().Length(), 0);

    c_.EndEpisode();
    EXPECT_EQ(c_.WeightSum(), 0.0L);
    for (int p = 0; p < 7; ++p) EXPECT_EQ(c_.ActionValue(0, p, true), 0.0);
    EXPECT_EQ(c_.GreedyIndex(0), 6);  // the policy is still recomputed
}

TEST_F(OFFPMCTest, EpsilonZeroNeverMovesAValue) {
    OFFPMC c = MakeController<OFFPMC>(random_, {.epsilon = 0.0});
    for (int episode = 0; episode < 3; ++episode) {
        const int greedy = kSevenIds[c.GreedyIndex(0)];
        for (int i = 0; i < 4; ++i) c.Update(0, greedy, 1.0, 0, 0);
        EXPECT_EQ(c.Buffer().Length(), 4);
        c.EndEpisode();
    }
    EXPECT_EQ(c.WeightSum(), 0.0L);
    EXPECT_EQ(c.MeanValue(), 0.0);
}

// The step that fills the buffer ends the episode at once; the next starts a new buffer.
TEST_F(OFFPMCTest, FullBufferEndsItsOwnEpisode) {
    for (int i = 1; i < GreedyTailBuffer::kCapacity; ++i) c_.Update(0, kFirstOfSeven, 1.0, 0, 0);
    EXPECT_EQ(c_.Buffer().Length(), GreedyTailBuffer::kCapacity - 1);
    EXPECT_EQ(c_.WeightSum(), 0.0L);

    c_.Update(0, kFirstOfSeven, 1.0, 0, 0);
    EXPECT_EQ(c_.Buffer().Length(), 0);
    EXPECT_GT(c_.WeightSum(), 1.0L);
    EXPECT_EQ(c_.ActionValue(0, kFirstOfSeven, false), 1.0);
    EXPECT_EQ(c_.GreedyIndex(0), 0);

    c_.Update(0, kFirstOfSeven, 1.0, 0, 0);
    EXPECT_EQ(c_.Buffer().Length(), 1);
}

}  // namespace
}  // namespace ecosim
