// Checks that every controller of this folder passes, whatever its algorithm: capacity,
// assignment from a swarm leader, and replay from a seed.

#include <gtest/gtest.h>

#include "tests/learning/ControllerSnapshot.h"
#include "tests/learning/ControllerTestKit.h"

namespace ecosim {
namespace {

using test::Everything;
using test::kStates;
using test::MakeController;

template <class C>
class ControllerConformanceTest : public ::testing::Test {
protected:
    Random random_{2024};
};

using AllControllers =
    ::testing::Types<EGreedy, OPMC, QL, Sarsa, TabSarsa, TabQL, RCInc, ActorCritic>;
TYPED_TEST_SUITE(ControllerConformanceTest, AllControllers);

TYPED_TEST(ControllerConformanceTest, FillsToCapacityThenRefuses) {
    TypeParam c = MakeController<TypeParam>(this->random_, {}, kStates - 1);
    EXPECT_FALSE(c.IsComplete());
    const std::vector<double> values(7, 1.0);
    EXPECT_TRUE(test::AddState(c, values, test::kSevenIds));
    EXPECT_TRUE(c.IsComplete());
    const test::Snapshot full = Everything(c);
    EXPECT_FALSE(test::AddState(c, values, test::kSevenIds));
    EXPECT_EQ(c.StateCount(), kStates);
    EXPECT_EQ(Everything(c), full);
}

// A state offers at least one action and at most one of each of the twelve behaviours.
TYPED_TEST(ControllerConformanceTest, RefusesAStateWithNoActionOrMoreThanTwelve) {
    TypeParam c = MakeController<TypeParam>(this->random_, {}, 0);
    const std::vector<double> values(13, 0.0);
    const std::vector<int> ids{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1};
    EXPECT_FALSE(test::AddState(c, std::vector<double>{}, std::vector<int>{}));
    EXPECT_FALSE(test::AddState(c, values, ids));
    EXPECT_EQ(c.StateCount(), 0);
    EXPECT_TRUE(test::AddState(c, std::vector<double>(12, 0.0), std::vector<int>(ids.begin(), ids.end() - 1)));
}

// A follower's controller is overwritten in place by its leader's and then learns alone.
TYPED_TEST(ControllerConformanceTest, AssignmentCopiesInPlaceAndStaysIndependent) {
    TypeParam leader = MakeController<TypeParam>(this->random_);
    test::Drive(leader, 200, /*scriptSeed=*/7);
    TypeParam follower = MakeController<TypeParam>(this->random_, {0.5, 0.5, 0.5, 0.5, 0.5});
    std::vector<const int*> records;
    for (int s = 0; s < kStates; ++s) records.push_back(follower.Entry(s).actionIds.data());

    follower = leader;
    EXPECT_EQ(Everything(follower), Everything(leader));
    for (int s = 0; s < kStates; ++s) EXPECT_EQ(follower.Entry(s).actionIds.data(), records[s]);

    const test::Snapshot copied = Everything(follower);
    test::Drive(leader, 50, /*scriptSeed=*/8);
    EXPECT_EQ(Everything(follower), copied);
    EXPECT_NE(Everything(leader), copied);
}

TYPED_TEST(ControllerConformanceTest, SelfAssignmentChangesNothing) {
    TypeParam c = MakeController<TypeParam>(this->random_);
    test::Drive(c, 100, /*scriptSeed=*/3);
    const test::Snapshot before = Everything(c);
    TypeParam& same = c;
    c = same;
    EXPECT_EQ(Everything(c), before);
}

// Two runs from the same seed choose the same actions and learn the same numbers, bit for
// bit; a different seed leads elsewhere.
TYPED_TEST(ControllerConformanceTest, SameSeedReplaysTheRun) {
    Random first(99), second(99), other(100);
    TypeParam a = MakeController<TypeParam>(first);
    TypeParam b = MakeController<TypeParam>(second);
    TypeParam c = MakeController<TypeParam>(other);
    EXPECT_EQ(test::Drive(a, 300, 5), test::Drive(b, 300, 5));
    EXPECT_EQ(Everything(a), Everything(b));
    EXPECT_EQ(first.State(), second.State());
    test::Drive(c, 300, 5);
    EXPECT_NE(Everything(a), Everything(c));
}

}  // namespace
}  // namespace ecosim
