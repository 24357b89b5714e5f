// The one-step error shared by Sarsa and Q-learning and by their traced forms: which next
// value each bootstraps from, and the first update from zeros.

#include <gtest/gtest.h>

#include "learning/algorithms/QL.h"
#include "learning/algorithms/Sarsa.h"
#include "learning/algorithms/TabQL.h"
#include "learning/algorithms/TabSarsa.h"
#include "tests/learning/ControllerSnapshot.h"
#include "tests/learning/ControllerTestKit.h"

namespace ecosim {
namespace {

using test::kSevenIds;

const std::vector<int> kNextIds = {3, 4, 5};
const std::vector<double> kNextValues = {0.5, 2.0, 2.0};

// Three states: 0 and 2 with seven values 0, 1 with the values 0.5, 2, 2.
template <class C>
C MakeSmallTable(Random& random) {
    return test::MakeWithStates<C>(
        random, {test::State(kSevenIds), test::State(kNextIds, kNextValues), test::State(kSevenIds)});
}

template <class C>
class TemporalDifferenceTest : public ::testing::Test {
protected:
    Random random_{3};
    C c_ = MakeSmallTable<C>(random_);
};

using TemporalDifferenceControllers = ::testing::Types<QL, Sarsa, TabSarsa, TabQL>;
TYPED_TEST_SUITE(TemporalDifferenceTest, TemporalDifferenceControllers);

// alpha = gamma = 0.1, all values 0, reward 1: only the pair taken moves, to 0.1.
TYPED_TEST(TemporalDifferenceTest, FirstUpdateFromZeros) {
    TypeParam& c = this->c_;
    c.Update(0, kSevenIds[3], 1.0, 2, kSevenIds[6]);
    EXPECT_EQ(c.ActionValue(0, 3, true), 0.1);
    for (int s = 0; s < 3; ++s) {
        for (int p = 0; p < c.ActionCount(s); ++p) {
            if (s == 0 && p == 3) continue;
            EXPECT_EQ(c.ActionValue(s, p, true), s == 1 ? kNextValues[p] : 0.0) << s << "," << p;
        }
    }
    const test::Snapshot learned = test::Everything(c);
    c.EndEpisode();
    EXPECT_EQ(test::Everything(c), learned) << "values persist across episodes";
}

// From a state back to itself the next value is the one before this update's write:
// 2 + 0.1 * (1 + 0.1 * 2 - 2).
TYPED_TEST(TemporalDifferenceTest, NextValueReadBeforeTheWrite) {
    TypeParam& c = this->c_;
    c.Update(1, kNextIds[2], 1.0, 1, kNextIds[2]);
    EXPECT_DOUBLE_EQ(c.ActionValue(1, 2, true), 1.92);
}

// Q(0, 3) after one update with reward 1 into state 1 (values 0.5, 2, 2): Q-learning and
// Q(lambda) bootstrap from the greatest value 2, giving 0.12; Sarsa and Sarsa(lambda) from
// the value of the next action, 0.5 giving 0.105.
struct NextValueCase {
    const char* name;
    int nextAction;
    double onPolicy;
};

template <class C>
double ValueAfterOneUpdate(int nextAction) {
    Random random(3);
    C c = MakeSmallTable<C>(random);
    c.Update(0, kSevenIds[3], 1.0, 1, nextAction);
    return c.ActionValue(0, 3, true);
}

TEST(NextValueTest, OffPolicyTakesTheMaximumOnPolicyTheNextAction) {
    const NextValueCase cases[] = {
        {"first of the list", kNextIds[0], 0.105},
        {"first of the tied maximum", kNextIds[1], 0.12},
        {"last of the tied maximum", kNextIds[2], 0.12},
        {"absent, read at position 0", 12, 0.105},
    };
    for (const NextValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(ValueAfterOneUpdate<QL>(c.nextAction), 0.12);
        EXPECT_DOUBLE_EQ(ValueAfterOneUpdate<TabQL>(c.nextAction), 0.12);
        EXPECT_DOUBLE_EQ(ValueAfterOneUpdate<Sarsa>(c.nextAction), c.onPolicy);
        EXPECT_DOUBLE_EQ(ValueAfterOneUpdate<TabSarsa>(c.nextAction), c.onPolicy);
    }
}

}  // namespace
}  // namespace ecosim
