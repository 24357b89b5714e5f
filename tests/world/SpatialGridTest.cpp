#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "tests/world/WorldTestKit.h"

namespace ecosim::test {
namespace {

// Every object within reach of the centre on both axes is visited exactly once, and every
// entry visited shows its object where it stands now.
void ExpectQueryIsWhole(const World& world, Vector2D centre, int reach) {
    std::map<const RLObject*, int> visits;
    world.Index().grid.ForEachNear(centre, reach, [&](const SpatialGrid::Entry& e) {
        ++visits[e.object];
        EXPECT_EQ(e.position, e.object->position);
        EXPECT_EQ(e.objectId, e.object->objectId);
    });
    for (const auto& [object, count] : visits) EXPECT_EQ(count, 1) << "object " << object->objectId;
    for (const auto& o : world.Objects()) {
        const bool inside = std::abs(o->position.x - centre.x) <= reach &&
                            std::abs(o->position.y - centre.y) <= reach;
        if (inside) {
            EXPECT_EQ(visits.count(o.get()), 1u) << "object " << o->objectId;
        }
    }
}

// Objects that move within their cells, across cells, out of the world, back to where they
// started and through the same cell over and over, as a tick's steps and contacts move them.
TEST(SpatialGrid, QueriesSeeEveryObjectWhereItStandsAfterAnyMoves) {
    SmallWorld small(640, 480);
    Random random;
    random.Seed(7);
    for (int i = 0; i < 120; ++i) {
        const Vector2D at{random.RandomInt() % 640, random.RandomInt() % 480};
        if (i % 10 == 0) {
            small.AddTower(at);
        } else if (i % 7 == 0) {
            small.AddAdversary(at);
        } else {
            small.AddAgent(at);
        }
    }
    // Many objects in one cell, so its entries move about inside it.
    for (int i = 0; i < 30; ++i) small.AddAgent({310 + i % 5, 250 + i % 3});
    World& world = small.world;
    // Three ticks: each indexes the world afresh, as the one before left it.
    for (int tick = 0; tick < 3; ++tick) {
        world.BeginTick();
        ExpectQueryIsWhole(world, {320, 240}, 400);
        for (int round = 0; round < 200; ++round) {
            RLObject& o = *world.Objects()[random.RandomInt() % world.Objects().size()];
            switch (random.RandomInt() % 4) {
                case 0: o.position += Vector2D{random.RandomInt() % 7 - 3, random.RandomInt() % 7 - 3}; break;
                case 1: o.position = {random.RandomInt() % 800 - 80, random.RandomInt() % 640 - 80}; break;
                case 2: o.position = {300 + random.RandomInt() % 40, 240 + random.RandomInt() % 40}; break;
                default: o.position = {5, 5}; break;
            }
            world.Index().Moved(o);
            const Vector2D centre{random.RandomInt() % 700 - 30, random.RandomInt() % 540 - 30};
            ExpectQueryIsWhole(world, centre, 1 + random.RandomInt() % 160);
            if (::testing::Test::HasFailure()) return;
        }
        world.EndTick();
    }
}

}  // namespace
}  // namespace ecosim::test
