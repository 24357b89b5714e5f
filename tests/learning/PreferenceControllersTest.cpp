// What the two softmax-preference controllers share: their states made from the initial
// values, rule C, the accessors, and the episode's running reward mean in long double.

#include <gtest/gtest.h>

#include <cfloat>

#include "learning/algorithms/ActorCritic.h"
#include "learning/algorithms/RCInc.h"
#include "tests/learning/ControllerSnapshot.h"
#include "tests/learning/ControllerTestKit.h"

namespace ecosim {
namespace {

using test::kEightIds;
using test::kSevenIds;

template <class C>
class PreferenceControllerTest : public ::testing::Test {
protected:
    void ExpectPreferences(const C& c, int state, const std::vector<double>& expected) {
        for (int p = 0; p < static_cast<int>(expected.size()); ++p) {
            EXPECT_EQ(c.ActionPreference(state, p, /*byIndex=*/true), expected[p]) << p;
        }
    }
    Random random_{6};
    C c_ = test::MakeController<C>(random_);
};

using PreferenceControllers = ::testing::Types<RCInc, ActorCritic>;
TYPED_TEST_SUITE(PreferenceControllerTest, PreferenceControllers);

TYPED_TEST(PreferenceControllerTest, FreshStatesAreUniform) {
    TypeParam& c = this->c_;
    for (int id : kSevenIds) EXPECT_EQ(c.ActionProbability(0, id), 1.0 / 7);
    for (int id : kEightIds) EXPECT_EQ(c.ActionProbability(1, id), 1.0 / 8);
}

// Seven equal probabilities: bands of 1/7, so k = 4681 lands on the first bound
// (32767 = 7 * 4681), and a running sum just below 1.
TYPED_TEST(PreferenceControllerTest, SelectsByRuleC) {
    TypeParam& c = this->c_;
    const struct {
        int k;
        int action;
    } draws[] = {{0, 0},
                 {1, kSevenIds[0]},
                 {4681, 0},
                 {4682, kSevenIds[1]},
                 {16383, kSevenIds[3]},
                 {32766, kSevenIds[6]},
                 {32767, 0}};
    for (const auto& d : draws) {
        this->random_.Seed(test::StateBeforeDraw(d.k));
        EXPECT_EQ(c.SelectAction(0), d.action) << "k " << d.k;
    }
}

// SelectAction's 0 (no behaviour) comes back as prevAction and moves position 0.
TYPED_TEST(PreferenceControllerTest, PrevActionZeroMovesPositionZero) {
    TypeParam& c = this->c_;
    c.Update(0, /*prevAction=*/0, 1.0, /*state=*/0, 0);
    EXPECT_GT(c.ActionPreference(0, 0, true), 0.0);
    for (int p = 1; p < 7; ++p) EXPECT_EQ(c.ActionPreference(0, p, true), 0.0);
    EXPECT_GT(c.ActionProbability(0, kSevenIds[0]), 1.0 / 7);
    // Unknown ids read position 0 too.
    EXPECT_EQ(c.ActionPreference(0, /*action=*/1, false), c.ActionPreference(0, 0, true));
    EXPECT_EQ(c.ActionProbability(0, /*actionId=*/1), c.ActionProbability(0, kSevenIds[0]));
}

TYPED_TEST(PreferenceControllerTest, AverageRewardIsTheEpisodeMean) {
    TypeParam& c = this->c_;
    for (double r : {1.0, 0.0, 0.0}) c.Update(2, kSevenIds[1], r, 3, 0);
    EXPECT_NEAR(static_cast<double>(c.AverageReward()), 1.0 / 3, 1e-15);
    if (LDBL_MANT_DIG > DBL_MANT_DIG) {
        EXPECT_NE(c.AverageReward(),
                  static_cast<long double>(static_cast<double>(c.AverageReward())))
            << "the mean is kept in long double";
    }
    std::vector<double> preferences;
    for (int p = 0; p < 7; ++p) preferences.push_back(c.ActionPreference(2, p, true));

    c.EndEpisode();
    EXPECT_EQ(c.AverageReward(), 0.0L);
    this->ExpectPreferences(c, 2, preferences);
    c.Update(2, kSevenIds[1], 5.0, 3, 0);
    EXPECT_EQ(c.AverageReward(), 5.0L);
}

}  // namespace
}  // namespace ecosim
