/*
 * Checks how an adversary moves: Chase closes in on a given point, while Step chases the nearest
 * vulnerable agent or, with none to chase, wanders along its heading. Each table row builds its
 * own SmallWorld, so no position, flag or generator state carries over. Headings run clockwise
 * from 0 for up, with 2 right, 4 down and 6 left; y grows downwards.
 */
#include "world/Adversary.h"

#include <gtest/gtest.h>

#include "tests/world/WorldTestKit.h"

namespace ecosim {
namespace {

using test::SmallWorld;

// Positions stay strictly inside the bounds: x may reach 399 but not 400, and neither coordinate
// may become 0.
constexpr int kWidth = 400;
constexpr int kHeight = 300;

struct ChaseCase {
    Vector2D from;
    Vector2D target;
    Vector2D to;
    std::uint8_t heading;  // 6 when the heading is kept
    bool top = false, right = false, bottom = false, left = false;
};

// The axes are settled separately, and the heading follows the movement actually made. From (2, 2)
// towards (-1, 60), x would become -1 and so stays 2, while y gains 3: the result is (2, 5) with
// heading 4.
TEST(AdversaryTest, ChaseClosesInUpToThreePixelsPerAxis) {
    const ChaseCase cases[] = {
        {{100, 100}, {102, 150}, {102, 103}, 3},
        {{100, 100}, {100, 90}, {100, 97}, 0},
        {{100, 100}, {99, 101}, {99, 101}, 5},
        {{100, 100}, {97, 97}, {97, 97}, 7},
        {{100, 100}, {96, 100}, {97, 100}, 6},
        {{100, 100}, {150, 40}, {103, 97}, 1},
        {{100, 100}, {100, 100}, {100, 100}, 6},
        {{2, 50}, {0, 50}, {2, 50}, 6, false, false, false, true},  // 2 - 2 = 0 is not inside
        {{3, 50}, {0, 50}, {3, 50}, 6, false, false, false, true},
        {{4, 50}, {0, 50}, {1, 50}, 6},
        {{50, kHeight - 2}, {50, kHeight + 1}, {50, kHeight - 2}, 6, false, false, true, false},
        {{kWidth - 2, 50}, {kWidth, 50}, {kWidth - 2, 50}, 6, false, true, false, false},
        {{kWidth - 2, 50}, {kWidth - 1, 50}, {kWidth - 1, 50}, 2},
        {{50, 2}, {50, -5}, {50, 2}, 6, true, false, false, false},
        {{2, 2}, {-1, 60}, {2, 5}, 4, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from (" << c.from.x << ", " << c.from.y
                                        << ") chasing (" << c.target.x << ", " << c.target.y << ")");
        SmallWorld s(kWidth, kHeight);
        Adversary& adversary = s.AddAdversary(c.from);
        adversary.heading = 6;
        // Starts opposite to the expected value, so the check passes only if Chase writes the
        // flag.
        adversary.edgeFlags.crossedTop = !c.top;  // cleared first
        const std::uint32_t before = s.world.Rng().State();
        adversary.Chase(c.target);
        EXPECT_EQ(adversary.position, c.to);
        EXPECT_EQ(adversary.heading, c.heading);
        EXPECT_EQ(adversary.edgeFlags.crossedTop, c.top);
        EXPECT_EQ(adversary.edgeFlags.crossedRight, c.right);
        EXPECT_EQ(adversary.edgeFlags.crossedBottom, c.bottom);
        EXPECT_EQ(adversary.edgeFlags.crossedLeft, c.left);
        EXPECT_EQ(s.world.Rng().State(), before) << "a chase draws nothing";
    }
}

// The position tells which agent was chased: the one straight below gives (100, 103), whereas the
// one at (145, 160) would have drawn the adversary to (103, 103).
TEST(AdversaryTest, StepChasesTheNearestVulnerableAgentInRange) {
    SmallWorld s(kWidth, kHeight);
    Adversary& adversary = s.AddAdversary({100, 100});
    s.AddAgent({100, 160});  // 60
    s.AddAgent({145, 160});  // 75, at the range
    Agent& nearer = s.AddAgent({40, 130});  // 67
    nearer.behaviour = behaviour::kHide;    // not vulnerable, not chased
    adversary.Step();
    EXPECT_EQ(adversary.position, Vector2D(100, 103));
    EXPECT_EQ(adversary.heading, 4);
    EXPECT_TRUE(adversary.perception.agentSeen);
    EXPECT_EQ(adversary.perception.nearestAgent, Vector2D(100, 160));
}

struct WanderCase {
    const char* name;
    std::uint8_t heading;
    double u;
    Vector2D from;
    std::uint8_t turned;
    Vector2D to;
    bool top = false, right = false, bottom = false, left = false;
};

// Low draws turn one step anticlockwise and high ones clockwise, wrapping between 0 and 7. Unlike
// in a chase, a blocked axis leaves the heading alone: at x = 398, heading 1 moves only y, from 50
// to 47, and stays 1.
TEST(AdversaryTest, WanderTurnsAtRandomAndMovesThreePixels) {
    const WanderCase cases[] = {
        {"right", 2, 0.5, {100, 100}, 2, {103, 100}},
        {"anticlockwise turn: up and left", 0, 0.05, {100, 100}, 7, {97, 97}},
        {"clockwise turn: up", 7, 0.95, {100, 100}, 0, {100, 97}},
        {"down-left", 5, 0.5, {100, 100}, 5, {97, 103}},
        {"right edge", 2, 0.5, {kWidth - 3, 100}, 2, {kWidth - 3, 100}, false, true},
        {"near the right edge", 2, 0.5, {kWidth - 4, 100}, 2, {kWidth - 1, 100}},
        {"top edge", 0, 0.5, {100, 3}, 0, {100, 3}, true},
        {"bottom-left corner", 5, 0.5, {3, kHeight - 3}, 5, {3, kHeight - 3}, false, false, true, true},
        {"up-right with the right edge", 1, 0.5, {kWidth - 2, 50}, 1, {kWidth - 2, 47}, false, true},
        {"no turn at 0.1", 4, 0.1, {100, 100}, 4, {100, 103}},
        {"a turn at 0.9", 4, 0.9, {100, 100}, 5, {97, 103}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmallWorld s(kWidth, kHeight);
        Adversary& adversary = s.AddAdversary(c.from);
        adversary.heading = c.heading;
        adversary.edgeFlags.crossedLeft = !c.left;  // cleared first
        // Rounding up picks the smallest draw not below the fraction u, so 0.1 falls on the side
        // that goes straight and 0.9 on the side that turns.
        const int draw = static_cast<int>(std::ceil(c.u * Random::kMax));
        s.world.Rng().Seed(test::StateBeforeDraw(draw));
        adversary.Step();  // nothing to chase
        EXPECT_EQ(adversary.heading, c.turned);
        EXPECT_EQ(adversary.position, c.to);
        EXPECT_EQ(adversary.edgeFlags.crossedTop, c.top);
        EXPECT_EQ(adversary.edgeFlags.crossedRight, c.right);
        EXPECT_EQ(adversary.edgeFlags.crossedBottom, c.bottom);
        EXPECT_EQ(adversary.edgeFlags.crossedLeft, c.left);
    }
}

}  // namespace
}  // namespace ecosim
