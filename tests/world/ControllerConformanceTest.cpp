// What every built-in controller of the kind table must do, whatever its algorithm: hold the
// states it is made with and refuse a list it cannot hold, be overwritten in place by its
// leader's and then learn alone (or, from the same draws, exactly as the leader), and replay
// a run from a seed.

#include <gtest/gtest.h>

#include <type_traits>

#include "tests/common/AlgorithmNames.h"
#include "tests/ethogram/EthogramTestSupport.h"
#include "tests/learning/ControllerSnapshot.h"
#include "tests/learning/ControllerTestKit.h"
#include "world/ControllerKinds.h"

namespace ecosim {
namespace {

using test::Everything;
using test::kStates;

class ControllerConformanceTest : public ::testing::TestWithParam<int> {
protected:
    // Calls f with an empty std::type_identity of the parameter's class.
    template <class F>
    void ForTheKind(F&& f) {
        DispatchKind(static_cast<ControllerKind>(GetParam()), f);
    }
    // A controller of class C with the states it is given, reading the swarm's ethogram file
    // in this test's folder when it reads one.
    template <class C>
    C Make(Random& random, const AgentParameters& p = {}, int states = kStates) {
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

// Made with its states, it holds them: each state's actions in their order, and what it
// shows of each, its initial value (the external kind shows 0 until a decider reports).
TEST_P(ControllerConformanceTest, HoldsTheStatesItIsMadeWith) {
    ForTheKind([&]<class C>(std::type_identity<C>) {
        const std::vector<StateActions> states{test::State(test::kSevenIds, {1, 2, 3, 4, 5, 6, 7}),
                                               test::State(test::kEightIds),
                                               test::State({12}, {-0.5})};
        const C c = test::MakeWithStates<C>(random_, states, {0.11, 0.22, 0.33, 0.44, 0.55},
                                            &data_.Folder());
        EXPECT_EQ(c.StateCount(), 3);
        EXPECT_EQ(c.Alpha(), 0.11);
        EXPECT_EQ(c.Epsilon(), 0.22);
        EXPECT_EQ(c.DiscountRate(), 0.33);
        EXPECT_EQ(c.Lambda(), 0.44);
        EXPECT_EQ(c.Beta(), 0.55);
        for (int s = 0; s < 3; ++s) {
            const std::vector<int> actions(c.Actions(s).begin(), c.Actions(s).end());
            EXPECT_EQ(actions, states[s].actionIds) << "state " << s;
            for (std::size_t p = 0; p < actions.size(); ++p) {
                const double shown = C::kShows == Shows::Reported ? 0.0 : states[s].InitialValue(p);
                EXPECT_EQ(c.ShownValue(s, actions[p]), shown) << "state " << s << ", " << p;
            }
        }
    });
}

// A state offers at least one action and at most one of each of the twelve behaviours, with
// one initial value per action or none; any other list is refused.
TEST_P(ControllerConformanceTest, RefusesAStateItCannotHold) {
    ForTheKind([&]<class C>(std::type_identity<C>) {
        const std::vector<int> twelve{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        std::vector<int> thirteen = twelve;
        thirteen.push_back(1);
        const struct {
            const char* what;
            StateActions state;
        } refused[] = {
            {"no action", test::State({})},
            {"thirteen actions", test::State(thirteen)},
            {"fewer values than actions", test::State(test::kSevenIds, {0.0, 1.0})},
            {"more values than actions", test::State({3, 4}, {0.0, 1.0, 2.0})},
        };
        for (const auto& r : refused) {
            EXPECT_THROW(test::MakeWithStates<C>(random_, {test::State(test::kSevenIds), r.state}),
                         std::invalid_argument)
                << r.what;
        }
        EXPECT_EQ(test::MakeWithStates<C>(random_, {test::State(twelve)}).StateCount(), 1);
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
                         ::testing::ValuesIn(test::BuiltInKindIndices()),
                         [](const auto& info) { return test::AlgorithmTestName(info.param); });

}  // namespace
}  // namespace ecosim
