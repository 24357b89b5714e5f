/*
 * Pins the generator's sequence, the range of its unit draws and the seed search by which other
 * tests force a draw.
 */
#include "common/Random.h"

#include <gtest/gtest.h>

#include "tests/learning/ControllerTestKit.h"

namespace ecosim {
namespace {

TEST(RandomTest, KnownSequenceFromSeed) {
    Random random(12345);
    for (int expected : {15301, 24996, 10921, 23577, 19316}) {
        EXPECT_EQ(random.RandomInt(), expected);
    }
}

// The range is closed, so selection rules must cope with u = 1 as well as u = 0.
TEST(RandomTest, UniformUnitReachesBothEnds) {
    Random low(test::StateBeforeDraw(0));
    Random high(test::StateBeforeDraw(Random::kMax));
    EXPECT_EQ(low.UniformUnit(), 0.0);
    EXPECT_EQ(high.UniformUnit(), 1.0);
}

// The tests force draws through these seeds, so the search itself must be right.
TEST(RandomTest, SeedSearchGivesTheWantedDraws) {
    // The predicate judges the draws after the first, so a replayed seed must give both in order.
    for (int first : {0, 1, 4681, 16383, 32766, 32767}) {
        const std::uint32_t seed =
            test::StateBeforeDraws(first, [](Random& r) { return r.RandomInt() % 7 == 3; });
        SCOPED_TRACE(test::SeedNote(seed));
        Random random(seed);
        EXPECT_EQ(random.RandomInt(), first);
        EXPECT_EQ(random.RandomInt() % 7, 3);
    }
}

}  // namespace
}  // namespace ecosim
