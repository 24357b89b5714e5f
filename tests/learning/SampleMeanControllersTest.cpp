// The per-episode sample means that the bandit and the on-policy Monte Carlo controllers
// keep: a value is the mean of its pair's rewards in the current episode.

#include <gtest/gtest.h>

#include "learning/algorithms/EGreedy.h"
#include "learning/algorithms/OPMC.h"
#include "tests/learning/ControllerSnapshot.h"
#include "tests/learning/ControllerTestKit.h"

namespace ecosim {
namespace {

using test::kSevenIds;

template <class C>
class SampleMeanTest : public ::testing::Test {
protected:
    Random random_{5};
    C c_ = test::MakeController<C>(random_);
};

using SampleMeanControllers = ::testing::Types<EGreedy, OPMC>;
TYPED_TEST_SUITE(SampleMeanTest, SampleMeanControllers);

TYPED_TEST(SampleMeanTest, MeanWithinAnEpisodeThenReplacedInTheNext) {
    TypeParam& c = this->c_;
    c.Update(0, kSevenIds[4], 1.0, 1, 0);
    c.Update(0, kSevenIds[4], 0.0, 1, 0);
    EXPECT_EQ(c.ActionValue(0, 4, true), 0.5);
    EXPECT_EQ(c.Entry(0).visits[4], 2);

    c.EndEpisode();
    EXPECT_EQ(c.ActionValue(0, 4, true), 0.5);
    for (int s = 0; s < test::kStates; ++s) {
        for (int v : c.Entry(s).visits) EXPECT_EQ(v, 0);
    }
    c.Update(0, kSevenIds[4], 2.0, 1, 0);
    EXPECT_EQ(c.ActionValue(0, 4, true), 2.0);
}

// The step is 1 / visits rounded to double before the product; dividing by the count
// instead gives 0.16666666666666669 here.
TYPED_TEST(SampleMeanTest, StepFactorRoundedBeforeTheProduct) {
    TypeParam& c = this->c_;
    for (double r : {0.1, 0.1, 0.3}) c.Update(2, kSevenIds[1], r, 1, 0);
    EXPECT_EQ(c.ActionValue(2, 1, true), 0.16666666666666666);
}

TYPED_TEST(SampleMeanTest, UnknownPrevActionUpdatesPositionZero) {
    TypeParam& c = this->c_;
    c.Update(0, /*prevAction=*/0, 3.0, 1, 0);
    EXPECT_EQ(c.ActionValue(0, 0, true), 3.0);
    EXPECT_EQ(c.Entry(0).visits[0], 1);
    for (int p = 1; p < 7; ++p) EXPECT_EQ(c.ActionValue(0, p, true), 0.0);
}

}  // namespace
}  // namespace ecosim
