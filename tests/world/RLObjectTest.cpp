/*
 * Checks how an object is nudged apart from another, what a newly added tower and adversary
 * report, and how crossed edges are handed out. The tests build small worlds and mostly act on a
 * tower in them. The world's random generator is the state that matters: the nudge tests compare
 * it to show that nothing was drawn, or seed it just before the call to fix the outcome. Object
 * ids follow the order of adding, so the tower has to be added before the adversary.
 */
#include "world/RLObject.h"

#include <gtest/gtest.h>

#include "tests/world/WorldTestKit.h"

namespace ecosim {
namespace {

using test::SmallWorld;

// d is the vector passed to the nudge, step the expected move from the starting position.
struct NudgeCase {
    Vector2D d;
    Vector2D step;
};

// A component moves the tower by its sign when its size equals the vector's length cut to a whole
// number. For (1, -2) the length 2.24 becomes 2, so only y steps; for (2, 2) 2.83 becomes 2, so
// both do.
TEST(RLObjectTest, SeparationNudgeStepsOnlyAlongAFullLengthComponent) {
    const NudgeCase cases[] = {
        {{3, 4}, {0, 0}},   // length 5: neither component is that long
        {{-2, 0}, {-1, 0}},
        {{1, 1}, {1, 1}},   // length 1
        {{2, 2}, {1, 1}},   // length 2
        {{-3, -3}, {0, 0}}, // length 4
        {{5, 0}, {1, 0}},
        {{0, -7}, {0, -1}},
        {{1, -2}, {0, -1}}, // length 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "d = (" << c.d.x << ", " << c.d.y << ")");
        SmallWorld s;
        Tower& tower = s.AddTower({100, 100});
        // Read after the tower is added, so that only draws made by the nudge could change it.
        const std::uint32_t before = s.world.Rng().State();
        tower.SeparationNudge(c.d);
        EXPECT_EQ(tower.position, Vector2D(100, 100) + c.step);
        EXPECT_EQ(s.world.Rng().State(), before) << "a non-zero vector draws nothing";
    }
}

TEST(RLObjectTest, SeparationNudgeOfZeroDrawsTheYStepFirst) {
    // First draw 0 (y step -1), second 2 (x step +1): swapping the draws shows.
    const std::uint32_t state =
        test::StateBeforeDraws(0, [](Random& r) { return r.RandomInt() % 3 == 2; });
    SCOPED_TRACE(test::SeedNote(state));
    SmallWorld s;
    Tower& tower = s.AddTower({100, 100});
    // Seeded after the tower is added, so that the nudge takes the very first draws.
    s.world.Rng().Seed(state);
    tower.SeparationNudge({0, 0});
    // Drawing x first would give (99, 101) instead.
    EXPECT_EQ(tower.position, Vector2D(101, 99));

    // Every step of {-1, 0, 1}^2 is reachable.
    int seen[3][3] = {};
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        // Each nudge moves the tower, so without this reset the steps would add up over the seeds.
        tower.position = {100, 100};
        s.world.Rng().Seed(seed);
        tower.SeparationNudge({0, 0});
        const Vector2D step = tower.position - Vector2D(100, 100);
        // Fatal checks, because the step plus one indexes the 3 by 3 table below: -1 to 1 becomes
        // 0 to 2.
        ASSERT_LE(std::abs(step.x), 1) << test::SeedNote(seed);
        ASSERT_LE(std::abs(step.y), 1) << test::SeedNote(seed);
        ++seen[step.x + 1][step.y + 1];
    }
    for (const auto& row : seen) {
        for (const int count : row) EXPECT_GT(count, 0);
    }
}

TEST(RLObjectTest, FreshTowerAndAdversary) {
    SmallWorld s;
    s.world.Rng().Seed(test::StateBeforeDraw(8 * 1000 + 5));  // the adversary's heading draw
    Tower& tower = s.AddTower({10, 20});
    Adversary& adversary = s.AddAdversary({30, 40});

    EXPECT_EQ(tower.Kind(), ObjectKind::Tower);
    EXPECT_EQ(tower.ObjectId(), 0);
    EXPECT_EQ(tower.Radius(), 4);
    EXPECT_EQ(tower.position, Vector2D(10, 20));
    EXPECT_EQ(tower.colour, clMaroon);
    EXPECT_EQ(tower.CurrentColour(), clMaroon);

    EXPECT_EQ(adversary.Kind(), ObjectKind::Adversary);
    EXPECT_EQ(adversary.ObjectId(), 1);
    EXPECT_EQ(adversary.colour, clBlack);
    EXPECT_EQ(adversary.CurrentColour(), clBlack);
    EXPECT_EQ(adversary.heading, 5);
    // Stops here on null, since the next lines read through the pointer.
    ASSERT_NE(adversary.sensor, nullptr);
    EXPECT_EQ(adversary.sensor->ownerId, 1);
    EXPECT_EQ(adversary.sensor->ownerKind, ObjectKind::Adversary);
    EXPECT_EQ(adversary.sensor->range, 75);

    // The casts give both list elements one type, which the loop needs to deduce its list.
    for (RLObject* o : {static_cast<RLObject*>(&tower), static_cast<RLObject*>(&adversary)}) {
        SCOPED_TRACE(static_cast<int>(o->Kind()));
        EXPECT_EQ(o->Energy(), 1.0);
        EXPECT_EQ(o->CurrentBehaviour(), 0);
        EXPECT_TRUE(o->IsVulnerable());
        EXPECT_FALSE(o->episodeEnded);
        EXPECT_FALSE(o->edgeFlags.Any());
        const Perception p = o->PerceptionSnapshot();
        EXPECT_FALSE(p.adversarySeen || p.agentSeen || p.towerSeen || p.isLeader || p.atTower ||
                     p.inSwarm);
        EXPECT_EQ(p.nearestTower, Vector2D());
        EXPECT_EQ(p.visitedTower, Vector2D());
        EXPECT_EQ(p.towerExit, Vector2D());
    }
}

TEST(RLObjectTest, EdgeCrossingsGivesTopRightBottomLeft) {
    SmallWorld s;
    Tower& tower = s.AddTower({10, 20});
    // All start true, so the call has to write false to each one rather than leave it alone.
    bool top = true, right = true, bottom = true, left = true;
    EXPECT_FALSE(tower.EdgeCrossings(top, right, bottom, left));
    EXPECT_FALSE(top || right || bottom || left);

    struct Case {
        bool EdgeFlags::*field;
        int position;  // among top, right, bottom, left
    };
    const Case cases[] = {{&EdgeFlags::crossedTop, 0},
                          {&EdgeFlags::crossedRight, 1},
                          {&EdgeFlags::crossedBottom, 2},
                          {&EdgeFlags::crossedLeft, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        // The tower is reused, so a flag left from the previous case would set a second output.
        tower.edgeFlags.Clear();
        tower.edgeFlags.*c.field = true;
        bool out[4] = {};
        EXPECT_TRUE(tower.EdgeCrossings(out[0], out[1], out[2], out[3]));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], i == c.position) << "out-argument " << i;
    }
}

}  // namespace
}  // namespace ecosim
