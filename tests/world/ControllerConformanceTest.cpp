// What every built-in controller of the kind table must do, whatever its algorithm: fill to its
// capacity and refuse more, add states through the base as its family does, be overwritten
// in place by its leader's and then learn alone (or, from the same draws, exactly as the
// leader), and replay a run from a seed.

#include <gtest/gtest.h>

#include <type_traits>

#include "tests/common/AlgorithmNames.h"
#include "tests/ethogram/EthogramTestSupport.h"
#include "tests/learning/ControllerSnapshot.h"
#include "tests/learning/ControllerTestKit.h"
#include "world/ControllerSet.h"

namespace ecosim {
namespace {

using test::Everything;
using test::kStates;

class ControllerConformanceTest : public ::testing::TestWithParam<int> {
protected:
    // Calls f with an empty std::type_identity of the parameter's class.
    template <class F>
    void ForTheKind(F&& f) {
        ControllerSet::Dispatch(static_cast<ControllerKind>(GetParam()), f);
    }
    // A controller of class C with the states it is given, reading the swarm's ethogram file
    // in this test's folder when it reads one.
    template <class C>
    C Make(Random& random, const test::Parameters& p = {}, int states = kStates) {
        return test::MakeController<C>(random, p, states, &data_.Folder());
    }
    // Runs c for ticks, a fresh ethogram table of a few classes waiting at every episode end.
    template <class C>
    std::vector<int> Drive(C& c, int ticks, std::uint32_t scriptSeed) {
        return test::Drive(c, ticks, scriptSeed, [&](int t) {
            if constexpr (kKeeps<C>.readsEthogram) {
                data_.WriteEthogram(test::kSwarm, test::DistinctClassesTable(2 + t % 5, t % 3));
            }
        });
    }

    test::TempDataFolder data_;
    Random random_{2024};
};

TEST_P(ControllerConformanceTest, FillsToCapacityThenRefuses) {
    ForTheKind([&]<class C>(std::type_identity<C>) {
        C c = Make<C>(random_, {}, kStates - 1);
        EXPECT_FALSE(c.IsComplete());
        const std::vector<double> values(7, 1.0);
        EXPECT_TRUE(test::AddState(c, values, test::kSevenIds));
        EXPECT_TRUE(c.IsComplete());
        const test::Snapshot full = Everything(c);
        EXPECT_FALSE(test::AddState(c, values, test::kSevenIds));
        EXPECT_EQ(c.StateCount(), kStates);
        EXPECT_EQ(Everything(c), full);
    });
}

// A state offers at least one action and at most one of each of the twelve behaviours.
TEST_P(ControllerConformanceTest, RefusesAStateWithNoActionOrMoreThanTwelve) {
    ForTheKind([&]<class C>(std::type_identity<C>) {
        C c = Make<C>(random_, {}, 0);
        const std::vector<double> values(13, 0.0);
        const std::vector<int> ids{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1};
        EXPECT_FALSE(test::AddState(c, std::vector<double>{}, std::vector<int>{}));
        EXPECT_FALSE(test::AddState(c, values, ids));
        EXPECT_EQ(c.StateCount(), 0);
        EXPECT_TRUE(test::AddState(c, std::vector<double>(12, 0.0),
                                   std::vector<int>(ids.begin(), ids.end() - 1)));
    });
}

// Through the base, the value controllers add their states; the preference controllers
// keep the base's AddState, which reports success and adds nothing.
TEST_P(ControllerConformanceTest, TheBasesAddStateAddsOnlyValueStates) {
    ForTheKind([&]<class C>(std::type_identity<C>) {
        C c = Make<C>(random_, {}, kStates - 1);
        ControlInterface& base = c;
        const std::vector<double> values(7, 0.0);
        EXPECT_TRUE(base.AddState(7, values.data(), test::kSevenIds.data()));
        EXPECT_EQ(c.StateCount(), kKeeps<C>.actionValues ? kStates : kStates - 1);
    });
}

// A follower's controller takes its leader's records, sharing each state's until one of the
// two changes it, and then learns alone: the leader's later steps copy only the states they
// change, and leave the follower's as they were. The traced controllers, whose every step
// changes every state, copy their records whole, in place.
TEST_P(ControllerConformanceTest, AssignmentSharesEachStateAndStaysIndependent) {
    ForTheKind([&]<class C>(std::type_identity<C>) {
        constexpr bool whole = std::is_base_of_v<TracedController, C>;
        C leader = Make<C>(random_);
        Drive(leader, 200, /*scriptSeed=*/7);
        C follower = Make<C>(random_, {0.5, 0.5, 0.5, 0.5, 0.5});
        std::vector<const int*> records;
        for (int s = 0; s < kStates; ++s) records.push_back(follower.Entry(s).actionIds.data());

        follower = leader;
        EXPECT_EQ(Everything(follower), Everything(leader));
        for (int s = 0; s < kStates; ++s) {
            EXPECT_EQ(follower.Entry(s).actionIds.data(),
                      whole ? records[s] : leader.Entry(s).actionIds.data());
        }

        const test::Snapshot copied = Everything(follower);
        Drive(leader, 50, /*scriptSeed=*/8);
        EXPECT_EQ(Everything(follower), copied);
        EXPECT_NE(Everything(leader), copied);
        int stillShared = 0;
        for (int s = 0; s < kStates; ++s) {
            stillShared += follower.Entry(s).actionIds.data() == leader.Entry(s).actionIds.data();
        }
        EXPECT_LT(stillShared, kStates);
    });
}

// The copy is the whole learning state: from the same draws, the follower goes on exactly
// as its leader, mid-episode buffers, weights and tables included.
TEST_P(ControllerConformanceTest, AssignedFollowerLearnsAsItsLeader) {
    ForTheKind([&]<class C>(std::type_identity<C>) {
        Random draws(31), otherDraws(77);
        C leader = Make<C>(draws);
        Drive(leader, 150, /*scriptSeed=*/9);
        C follower = Make<C>(otherDraws, {0.5, 0.5, 0.5, 0.5, 0.5});
        follower = leader;  // it now draws from the leader's generator too, as in one world
        // Both read the same waiting table at their episode ends: each gets it afresh.
        const auto sameTable = [&](int t) {
            data_.WriteEthogram(test::kSwarm, test::DistinctClassesTable(2 + t % 4, 1));
        };
        const std::uint32_t before = draws.State();
        const auto leaderChose = test::Drive(leader, 100, /*scriptSeed=*/4, sameTable);
        draws.Seed(before);
        const auto followerChose = test::Drive(follower, 100, /*scriptSeed=*/4, sameTable);
        EXPECT_EQ(followerChose, leaderChose);
        EXPECT_EQ(Everything(follower), Everything(leader));
    });
}

TEST_P(ControllerConformanceTest, SelfAssignmentChangesNothing) {
    ForTheKind([&]<class C>(std::type_identity<C>) {
        C c = Make<C>(random_);
        Drive(c, 100, /*scriptSeed=*/3);
        const test::Snapshot before = Everything(c);
        C& same = c;
        c = same;
        EXPECT_EQ(Everything(c), before);
    });
}

// Two runs from the same seed choose the same actions and learn the same numbers, bit for
// bit; a different seed leads elsewhere.
TEST_P(ControllerConformanceTest, SameSeedReplaysTheRun) {
    ForTheKind([&]<class C>(std::type_identity<C>) {
        Random first(99), second(99), other(100);
        C a = Make<C>(first);
        C b = Make<C>(second);
        C c = Make<C>(other);
        EXPECT_EQ(Drive(a, 300, 5), Drive(b, 300, 5));
        EXPECT_EQ(Everything(a), Everything(b));
        EXPECT_EQ(first.State(), second.State());
        Drive(c, 300, 5);
        EXPECT_NE(Everything(a), Everything(c));
    });
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ControllerConformanceTest,
                         ::testing::Range(0, kBuiltInKindCount),
                         [](const auto& info) { return test::AlgorithmTestName(info.param); });

}  // namespace
}  // namespace ecosim
