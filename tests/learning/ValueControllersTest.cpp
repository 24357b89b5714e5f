// The accessors shared by the controllers that keep action values, and rule A as the
// epsilon-greedy ones apply it.

#include <gtest/gtest.h>

#include <algorithm>

#include "learning/algorithms/EGreedy.h"
#include "learning/algorithms/OPMC.h"
#include "learning/algorithms/QL.h"
#include "learning/algorithms/Sarsa.h"
#include "learning/algorithms/TabQL.h"
#include "learning/algorithms/TabSarsa.h"
#include "tests/learning/ControllerSnapshot.h"
#include "tests/learning/ControllerTestKit.h"

namespace ecosim {
namespace {

using test::kEightIds;
using test::kSevenIds;

template <class C>
class ValueControllerTest : public ::testing::Test {
protected:
    // A controller of two states: 7 actions with the given values, 8 with the other ones.
    C Make(const std::vector<double>& first, const std::vector<double>& second,
           const AgentParameters& p = {}) {
        return test::MakeWithStates<C>(
            random_, {test::State(kSevenIds, first), test::State(kEightIds, second)}, p);
    }
    Random random_{1};
};

using ValueControllers = ::testing::Types<EGreedy, OPMC, QL, Sarsa, TabSarsa, TabQL>;
TYPED_TEST_SUITE(ValueControllerTest, ValueControllers);

TYPED_TEST(ValueControllerTest, FreshStatesMakeTheLastActionGreedy) {
    TypeParam c = test::MakeController<TypeParam>(this->random_);
    for (int s = 0; s < test::kStates; ++s) EXPECT_EQ(c.GreedyAction(s), test::IdsOf(s).back());
    EXPECT_EQ(c.MeanValue(), 0.0);
    EXPECT_EQ(c.GreedyValueSum(), 0.0);
}

TYPED_TEST(ValueControllerTest, ValuesByIdByPositionAndUnknownId) {
    TypeParam c = this->Make({1, 2, 3, 4, 5, 6, 7}, std::vector<double>(8, 0.0));
    EXPECT_EQ(c.ActionCount(0), 7);
    EXPECT_EQ(c.ActionCount(1), 8);
    EXPECT_EQ(c.ActionValue(0, kSevenIds[3], /*byIndex=*/false), 4.0);
    EXPECT_EQ(c.ActionValue(0, 3, /*byIndex=*/true), 4.0);
    EXPECT_EQ(c.ActionValue(0, /*action=*/2, /*byIndex=*/false), 1.0);  // id 2 is absent
    EXPECT_EQ(c.ActionValue(0, /*action=*/0, /*byIndex=*/false), 1.0);
}

// The mean is over every value, not a mean of the states' means (that would be 0.5).
TYPED_TEST(ValueControllerTest, MeanAndGreedySumOverAllStates) {
    TypeParam ones = this->Make(std::vector<double>(7, 1.0), std::vector<double>(8, 0.0));
    EXPECT_DOUBLE_EQ(ones.MeanValue().value(), 7.0 / 15);
    TypeParam mixed = this->Make({1, 5, 2, 0, 0, 0, 0}, {-1, -3, -2, -4, -5, -6, -7, -8});
    EXPECT_DOUBLE_EQ(mixed.GreedyValueSum(), 5.0 + -1.0);
}

// Rule A as the controllers apply it: their own epsilon, the world's generator.
template <class C>
class EpsilonGreedyControllerTest : public ValueControllerTest<C> {};

using EpsilonGreedyControllers = ::testing::Types<EGreedy, QL, Sarsa, TabSarsa, TabQL>;
TYPED_TEST_SUITE(EpsilonGreedyControllerTest, EpsilonGreedyControllers);

TYPED_TEST(EpsilonGreedyControllerTest, SelectsByRuleA) {
    AgentParameters explore;
    explore.epsilon = 1.0;
    TypeParam c = this->Make({0, 0, 9, 0, 0, 0, 0}, std::vector<double>(8, 0.0), explore);
    this->random_.Seed(test::StateBeforeDraw(32767));
    EXPECT_EQ(c.SelectAction(0), kSevenIds[2]);
    this->random_.Seed(test::StateBeforeDraw(0));
    const int explored = c.SelectAction(0);
    EXPECT_NE(explored, kSevenIds[2]);
    EXPECT_NE(std::find(kSevenIds.begin(), kSevenIds.end(), explored), kSevenIds.end());
}

TYPED_TEST(EpsilonGreedyControllerTest, ProbabilitiesFollowTheGreedyScan) {
    TypeParam c = this->Make({0, 0, 9, 0, 0, 0, 0}, std::vector<double>(8, 0.0));
    EXPECT_DOUBLE_EQ(c.ActionProbability(0, kSevenIds[2]), 0.9);
    EXPECT_DOUBLE_EQ(c.ActionProbability(0, kSevenIds[6]), 0.1 / 6);
    EXPECT_DOUBLE_EQ(c.ActionProbability(0, /*actionId=*/2), 0.1 / 6);  // absent: position 0
    EXPECT_DOUBLE_EQ(c.ActionProbability(1, kEightIds[7]), 0.9);
    EXPECT_DOUBLE_EQ(c.ActionProbability(1, kEightIds[0]), 0.1 / 7);
}

}  // namespace
}  // namespace ecosim
