#include "learning/algorithms/ActorCritic.h"

#include <gtest/gtest.h>

#include "tests/learning/ControllerTestKit.h"

namespace ecosim {
namespace {

using test::kEightIds;
using test::kSevenIds;

// gamma = beta = 0.1, every preference and state value 0.
class ActorCriticTest : public ::testing::Test {
protected:
    Random random_{9};
    ActorCritic c_ = test::MakeController<ActorCritic>(random_);
};

// The critic moves first, so from a fresh state to another fresh one the error is
// 1 + 0.1 * 0 - 1 = 0 and the actor stays.
TEST_F(ActorCriticTest, NoErrorFromAFreshStateToAnother) {
    c_.Update(0, kSevenIds[2], 1.0, 1, 0);
    EXPECT_EQ(c_.StateValue(0), 1.0);
    EXPECT_EQ(c_.StateVisits(0), 1.0);
    EXPECT_EQ(c_.StateValue(1), 0.0);
    for (int p = 0; p < 7; ++p) {
        EXPECT_EQ(c_.ActionPreference(0, p, true), 0.0);
        EXPECT_EQ(c_.ActionProbability(0, kSevenIds[p]), 1.0 / 7);
    }
}

// The error is r + gamma * V(next) - V(prev), evaluated in that order and kept as a double.
TEST_F(ActorCriticTest, ErrorBootstrapsFromTheNextStateValue) {
    c_.Update(0, kSevenIds[2], 1.0, 0, 0);  // into itself: 1 + 0.1 * 1 - 1
    EXPECT_EQ(c_.ActionPreference(0, 2, true), 0.1 * (1.0 + 0.1 * 1.0 - 1.0));
    EXPECT_NEAR(c_.ActionPreference(0, 2, true), 0.01, 1e-16);

    c_.Update(1, kEightIds[0], 2.0, 2, 0);  // V(1) = 2
    c_.Update(3, kEightIds[5], 1.0, 1, 0);  // 1 + 0.1 * 2 - 1
    EXPECT_EQ(c_.ActionPreference(3, 5, true), 0.1 * (1.0 + 0.1 * 2.0 - 1.0));
}

// The critic is the plain mean of every reward from the state over the controller's life.
TEST_F(ActorCriticTest, CriticIgnoresEpisodes) {
    c_.Update(4, kSevenIds[0], 1.0, 5, 0);
    c_.EndEpisode();
    c_.Update(4, kSevenIds[6], 3.0, 5, 0);
    EXPECT_EQ(c_.StateValue(4), 2.0);
    EXPECT_EQ(c_.StateVisits(4), 2.0);
}

}  // namespace
}  // namespace ecosim
