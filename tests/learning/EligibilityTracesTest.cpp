// Accumulating traces over the whole table, and Watkins's cut of every trace after a
// non-greedy next action.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "learning/algorithms/Sarsa.h"
#include "learning/algorithms/TabQL.h"
#include "learning/algorithms/TabSarsa.h"
#include "tests/learning/ControllerSnapshot.h"
#include "tests/learning/ControllerTestKit.h"

namespace ecosim {
namespace {

using test::kEightIds;
using test::kSevenIds;

// alpha = gamma = 0.1, lambda = 0.9, all values 0. Every next action below is the last of
// its list, the greedy one, so Q(lambda) keeps its traces like Sarsa(lambda).
template <class C>
class EligibilityTracesTest : public ::testing::Test {
protected:
    // Every trace except the ones listed, which the test checks itself.
    void ExpectOtherTracesZero(const std::vector<std::pair<int, int>>& except) {
        for (int s = 0; s < test::kStates; ++s) {
            for (int p = 0; p < c_.ActionCount(s); ++p) {
                if (std::find(except.begin(), except.end(), std::make_pair(s, p)) != except.end()) {
                    continue;
                }
                EXPECT_EQ(c_.Trace(s, p), 0.0) << s << "," << p;
                EXPECT_EQ(c_.ActionValue(s, p, true), 0.0) << s << "," << p;
            }
        }
    }
    Random random_{4};
    C c_ = test::MakeController<C>(random_);
};

using TracedControllers = ::testing::Types<TabSarsa, TabQL>;
TYPED_TEST_SUITE(EligibilityTracesTest, TracedControllers);

TYPED_TEST(EligibilityTracesTest, FirstAndSecondUpdateOfOnePair) {
    TypeParam& c = this->c_;
    c.Update(0, kSevenIds[3], 1.0, 1, kEightIds.back());  // delta = 1
    EXPECT_EQ(c.ActionValue(0, 3, true), 0.1);
    EXPECT_DOUBLE_EQ(c.Trace(0, 3), 0.09);
    this->ExpectOtherTracesZero({{0, 3}});

    c.Update(0, kSevenIds[3], 0.0, 2, kSevenIds.back());  // delta = -0.1, trace 1.09
    EXPECT_DOUBLE_EQ(c.ActionValue(0, 3, true), 0.1 + 0.1 * -0.1 * 1.09);
    EXPECT_DOUBLE_EQ(c.Trace(0, 3), 0.1 * 0.9 * 1.09);
    this->ExpectOtherTracesZero({{0, 3}});
}

// The sweep moves every pair with a trace, not just the one taken.
TYPED_TEST(EligibilityTracesTest, EarlierPairsLearnThroughTheirTraces) {
    TypeParam& c = this->c_;
    c.Update(0, kSevenIds[3], 1.0, 1, kEightIds.back());
    c.Update(1, kEightIds[2], 1.0, 2, kSevenIds.back());  // delta = 1 again
    EXPECT_DOUBLE_EQ(c.ActionValue(0, 3, true), 0.1 + 0.1 * 0.09);
    EXPECT_DOUBLE_EQ(c.Trace(0, 3), 0.09 * 0.09);
    EXPECT_EQ(c.ActionValue(1, 2, true), 0.1);
    EXPECT_DOUBLE_EQ(c.Trace(1, 2), 0.09);
    this->ExpectOtherTracesZero({{0, 3}, {1, 2}});
}

TYPED_TEST(EligibilityTracesTest, EndEpisodeLeavesTheTraces) {
    TypeParam& c = this->c_;
    c.Update(0, kSevenIds[3], 1.0, 1, kEightIds.back());
    const test::Snapshot before = test::Everything(c);
    c.EndEpisode();
    EXPECT_EQ(test::Everything(c), before);
}

// The second of two updates leads into state 2 (all values 0) with the next action below.
// The values move alike in both controllers; Q(lambda) then cuts every trace unless the
// next action sits at the greedy scan's position, the last of the tied values.
struct CutCase {
    const char* name;
    int nextAction;
    bool cut;
};

template <class C>
C TwoUpdates(Random& random, int nextAction) {
    C c = test::MakeController<C>(random);
    c.Update(0, kSevenIds[3], 1.0, 1, kEightIds.back());
    c.Update(1, kEightIds[2], 1.0, 2, nextAction);
    return c;
}

TEST(WatkinsCutTest, NonGreedyNextActionCutsEveryTrace) {
    const CutCase cases[] = {
        {"greedy: last of the tied values", kSevenIds.back(), false},
        {"tied but not last", kSevenIds[0], true},
        {"absent, read at position 0", 1, true},
    };
    for (const CutCase& k : cases) {
        SCOPED_TRACE(k.name);
        Random random(4);
        const TabSarsa sarsa = TwoUpdates<TabSarsa>(random, k.nextAction);
        const TabQL watkins = TwoUpdates<TabQL>(random, k.nextAction);
        EXPECT_DOUBLE_EQ(watkins.ActionValue(0, 3, true), 0.109);
        EXPECT_DOUBLE_EQ(watkins.ActionValue(1, 2, true), 0.1);
        EXPECT_DOUBLE_EQ(sarsa.Trace(0, 3), 0.0081) << "Sarsa(lambda) never cuts";
        EXPECT_DOUBLE_EQ(sarsa.Trace(1, 2), 0.09);
        if (k.cut) {
            for (int s = 0; s < test::kStates; ++s) {
                for (int p = 0; p < watkins.ActionCount(s); ++p)
                    EXPECT_EQ(watkins.Trace(s, p), 0.0);
            }
        } else {
            EXPECT_EQ(watkins.Trace(0, 3), sarsa.Trace(0, 3));
            EXPECT_EQ(watkins.Trace(1, 2), sarsa.Trace(1, 2));
        }
    }
}

}  // namespace
}  // namespace ecosim
