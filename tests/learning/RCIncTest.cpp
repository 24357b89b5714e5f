/*
 * Checks that each Update moves the taken action's preference by 0.1 times the reward's distance
 * from a running reference, then moves that reference likewise. Softmax probabilities follow at
 * once, and an episode end resets neither quantity.
 */
#include "learning/algorithms/RCInc.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/learning/ControllerTestKit.h"

namespace ecosim {
namespace {

using test::kEightIds;
using test::kSevenIds;

// alpha = beta = 0.1, every preference 0.
class RCIncTest : public ::testing::Test {
protected:
    Random random_{7};
    RCInc c_ = test::MakeController<RCInc>(random_);
};

TEST_F(RCIncTest, FirstUpdateMovesThePreferenceAndTheReference) {
    c_.Update(0, kSevenIds[2], 1.0, 1, 0);
    EXPECT_EQ(c_.ActionPreference(0, 2, true), 0.1);
    // The six untouched preferences stay 0 and add exp(0) = 1 each to the softmax denominator.
    const double sum = std::exp(0.1) + 6.0;
    EXPECT_DOUBLE_EQ(c_.ActionProbability(0, kSevenIds[2]), std::exp(0.1) / sum);
    for (int p : {0, 1, 3, 4, 5, 6}) {
        EXPECT_EQ(c_.ActionPreference(0, p, true), 0.0);
        EXPECT_DOUBLE_EQ(c_.ActionProbability(0, kSevenIds[p]), 1.0 / sum);
    }
    EXPECT_EQ(c_.ReferenceReward(), 0.1);
}

// One reference serves every state, and a step compares against it before moving it.
TEST_F(RCIncTest, ReferenceIsSharedAndMovesAfterThePreference) {
    c_.Update(0, kSevenIds[2], 1.0, 1, 0);
    c_.Update(1, kEightIds[4], 1.0, 2, 0);
    // State 0 left the reference at 0.1, so this step adds 0.09; moving the reference to 0.19
    // first would give 0.081.
    EXPECT_EQ(c_.ActionPreference(1, 4, true), (1.0 - 0.1) * 0.1);
    EXPECT_EQ(c_.ReferenceReward(), 0.1 + (1.0 - 0.1) * 0.1);

    // A reward equal to the reference gives a difference of exactly 0, so neither quantity moves.
    const double reference = c_.ReferenceReward();
    c_.Update(2, kSevenIds[5], reference, 3, 0);
    for (int p = 0; p < 7; ++p) EXPECT_EQ(c_.ActionPreference(2, p, true), 0.0);
    EXPECT_EQ(c_.ReferenceReward(), reference);
}

TEST_F(RCIncTest, EndEpisodeKeepsPreferencesAndReference) {
    c_.Update(0, kSevenIds[2], 1.0, 1, 0);
    c_.EndEpisode();
    EXPECT_EQ(c_.ReferenceReward(), 0.1);
    EXPECT_EQ(c_.ActionPreference(0, 2, true), 0.1);
}

}  // namespace
}  // namespace ecosim
