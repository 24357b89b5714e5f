// The main tick: the episode countdown, the edge wrap, the contact pass and the removal pass.

#include <gtest/gtest.h>

#include <vector>

#include "tests/ecosystem/EcosystemTestKit.h"

namespace ecosim {
namespace {

using test::HandBuiltEcosystem;
using test::StillObject;

// The ids come back in list order, so comparing them with an expected vector checks both who
// survived a tick and that the survivors kept their order. The tests rely on ids counting up from
// 0 in the order objects are added.
std::vector<int> Ids(const World& w) {
    std::vector<int> ids;
    for (const auto& o : w.Objects()) ids.push_back(o->ObjectId());
    return ids;
}

// The countdown is compared before it is advanced. With a length of 10, ten ticks raise the count
// from 1 to 10 without marking anything, and the eleventh ends the episode, resets the count to 0
// and draws a new length.
TEST(MainTickTest, AnEpisodeEndMarksEveryMovingObjectNeverTowers) {
    HandBuiltEcosystem h(1000, 700);
    Tower& tower = h.AddTower({500, 0});
    // Lone agents and adversaries far from one another: nothing meets in twenty ticks.
    std::vector<RLObject*> moving = {&h.AddAgent({100, 100}), &h.AddAdversary({700, 150}),
                                     &h.AddAgent({400, 400}), &h.AddAgent({900, 600}),
                                     &h.AddAdversary({150, 600})};
    h.ecosystem.SetEpisodeCountdown(h.ecosystem.EpisodeTick(), 10);
    // Flags that differ from the defaults make the copy visible: at the episode end moving objects
    // must carry these values, while the tower must still hold a default EnvironmentFlags.
    h.ecosystem.SetEnvironment({true, false, false, true});
    for (int tick = 1; tick <= 10; ++tick) {
        h.ecosystem.MainTick();
        for (const RLObject* o : moving) ASSERT_FALSE(o->episodeEnded) << "tick " << tick;
        EXPECT_EQ(h.ecosystem.EpisodeTick(), tick);
    }
    h.ecosystem.MainTick();
    // Six is the tower plus the five moving objects. A removal or a reproduction would change the
    // count, so it is settled before the pointers are read again.
    ASSERT_EQ(h.GetWorld().Objects().size(), 6u);
    for (const RLObject* o : moving) {
        EXPECT_TRUE(o->episodeEnded) << "object " << o->ObjectId();
        EXPECT_EQ(o->environment, h.ecosystem.Environment()) << "object " << o->ObjectId();
    }
    EXPECT_FALSE(tower.episodeEnded);
    EXPECT_EQ(tower.environment, EnvironmentFlags{});
    EXPECT_EQ(h.ecosystem.EpisodeTick(), 0);
    const int length = h.ecosystem.EpisodeLength();
    // The new length is a draw % 10 + 10, hence 10 to 19.
    EXPECT_GE(length, 10);
    EXPECT_LE(length, 19);

    // The next episode lasts its length plus one ticks.
    for (RLObject* o : moving) o->episodeEnded = false;
    // The marks were cleared by hand just above; otherwise those left by the first episode end
    // would look like an early second one.
    for (int tick = 1; tick <= length; ++tick) {
        h.ecosystem.MainTick();
        for (const RLObject* o : moving) ASSERT_FALSE(o->episodeEnded) << "tick " << tick;
    }
    h.ecosystem.MainTick();
    for (const RLObject* o : moving) EXPECT_TRUE(o->episodeEnded);
}

TEST(MainTickTest, AnEmptyWorldOnlyCountsDown) {
    HandBuiltEcosystem h;
    // With count and length both 0 the very next tick finds the countdown run out, so the end of
    // an episode is reached without ticking through one.
    h.ecosystem.SetEpisodeCountdown(0, 0);
    const std::uint32_t state = h.GetWorld().Rng().State();
    h.ecosystem.MainTick();  // ends an episode: one draw for the next length
    // A second generator started from the saved state predicts the draw. Equal states afterwards
    // prove that the tick drew exactly once, and the later tick, which only counts, not at all.
    Random expected(state);
    EXPECT_EQ(h.ecosystem.EpisodeLength(), expected.RandomInt() % 10 + 10);
    EXPECT_EQ(h.GetWorld().Rng().State(), expected.State());
    h.ecosystem.MainTick();
    EXPECT_EQ(h.ecosystem.EpisodeTick(), 1);
    EXPECT_EQ(h.GetWorld().Rng().State(), expected.State());
}

// Two objects, q first in the list, and what the contact pass makes of them.
struct ContactCase {
    const char* name;
    ObjectKind qKind;
    Vector2D q;
    ObjectKind rKind;
    Vector2D r;
    // Both expected positions stay empty when bothRemoved is set, as there is nothing left to
    // compare.
    Vector2D qAfter;
    Vector2D rAfter;
    bool bothRemoved = false;
    // This flag and the next are applied to q only; r keeps the state AddStill gave it.
    bool qVulnerable = true;
    bool qAtTower = false;
};

TEST(MainTickTest, ContactPass) {
    constexpr auto A = ObjectKind::Agent;
    constexpr auto T = ObjectKind::Tower;
    constexpr auto X = ObjectKind::Adversary;
    // The expected pushes fit a whole-number division of the offset by the distance cut to an
    // integer: (2, 2) is 2.83 long, cut to 2, and gives a step of (1, 1), while (3, 4) is 5 long
    // and gives (0, 0). A distance of 5 still counts as contact, as the pair that dies at (100,
    // 100) and (100, 105) shows; (5, 5), 7.07 long, does not.
    const ContactCase cases[] = {
        {"agents 3 apart move one pixel apart each", A, {100, 100}, A, {103, 100}, {99, 100}, {104, 100}},
        {"agents 7 apart do not touch", A, {100, 100}, A, {105, 105}, {100, 100}, {105, 105}},
        {"agents 2 apart step diagonally", A, {100, 100}, A, {102, 102}, {99, 99}, {103, 103}},
        {"a (3, 4) offset gives no step", X, {100, 100}, X, {103, 104}, {100, 100}, {103, 104}},
        {"adversaries 8 apart do not touch", X, {100, 100}, X, {108, 100}, {100, 100}, {108, 100}},
        {"an agent touching a tower is left alone", A, {100, 100}, T, {103, 100}, {100, 100}, {103, 100}},
        {"a tower touching an adversary", T, {100, 100}, X, {101, 100}, {100, 100}, {101, 100}},
        {"a vulnerable agent and an adversary die", A, {100, 100}, X, {103, 100}, {}, {}, true},
        {"an adversary and a vulnerable agent die", X, {100, 100}, A, {100, 105}, {}, {}, true},
        {"a hidden agent is only pushed", A, {100, 100}, X, {103, 100}, {99, 100}, {104, 100}, false, false},
        {"an agent at a tower is neither pushed nor harmed", A, {100, 100}, X, {101, 100}, {100, 100},
         {101, 100}, false, true, true},
        {"at a tower, no agent contact either", A, {100, 100}, A, {101, 101}, {100, 100}, {101, 101},
         false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandBuiltEcosystem h;
        // q has to be added before r, since the list order decides which of the two the pass meets
        // first.
        StillObject& q = h.AddStill(c.q, c.qKind);
        StillObject& r = h.AddStill(c.r, c.rKind);
        q.vulnerable = c.qVulnerable;
        q.perception.atTower = c.qAtTower;
        const std::uint32_t state = h.GetWorld().Rng().State();
        h.ecosystem.MainTick();
        // Random steps belong to objects at the very same place, and no case here has a zero
        // offset, so the generator must not move.
        EXPECT_EQ(h.GetWorld().Rng().State(), state) << "no random step";
        if (c.bothRemoved) {
            EXPECT_TRUE(h.GetWorld().Objects().empty());
            // Both objects have left the world, so q and r must not be read any more.
            continue;
        }
        ASSERT_EQ(h.GetWorld().Objects().size(), 2u);
        EXPECT_EQ(q.position, c.qAfter);
        EXPECT_EQ(r.position, c.rAfter);
        // Contact either kills or leaves energy untouched; a push costs nothing.
        EXPECT_EQ(q.Energy(), 1.0);
        EXPECT_EQ(r.Energy(), 1.0);
    }
}

TEST(MainTickTest, ObjectsAtOnePlaceTakeRandomStepsTheLaterFirst) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(test::SeedNote(seed));
        HandBuiltEcosystem h;
        StillObject& q = h.AddStill({100, 100}, ObjectKind::Agent);
        StillObject& r = h.AddStill({100, 100}, ObjectKind::Agent);
        // Seeding comes after the objects are placed, so the tick starts from exactly the state
        // that draws starts from.
        h.GetWorld().Rng().Seed(seed);
        Random draws(seed);
        // Declarators in one declaration are initialised from left to right, so the draws are
        // taken as r's y, r's x, q's y, q's x. Each draw % 3 - 1 is -1, 0 or 1; a draw of 5 gives
        // 1. Swapping the names here would change the expected order.
        const int ry = draws.RandomInt() % 3 - 1, rx = draws.RandomInt() % 3 - 1;
        const int qy = draws.RandomInt() % 3 - 1, qx = draws.RandomInt() % 3 - 1;
        h.ecosystem.MainTick();
        EXPECT_EQ(r.position, Vector2D(100 + rx, 100 + ry));
        EXPECT_EQ(q.position, Vector2D(100 + qx, 100 + qy));
        EXPECT_EQ(h.GetWorld().Rng().State(), draws.State());
    }
}

// Nothing is removed during the pass: an adversary that caught one agent still catches another.
TEST(MainTickTest, AnAdversaryBetweenTwoAgentsKillsBoth) {
    HandBuiltEcosystem h;
    h.AddStill({97, 100}, ObjectKind::Agent);
    h.AddStill({100, 100}, ObjectKind::Adversary);
    h.AddStill({103, 100}, ObjectKind::Agent);
    h.AddStill({200, 100}, ObjectKind::Agent);
    h.ecosystem.MainTick();
    // The adversary, id 1, is 3 pixels from ids 0 and 2, so all three go; id 3 is 97 pixels away
    // from the nearest danger.
    EXPECT_EQ(Ids(h.GetWorld()), (std::vector<int>{3}));
}

// Objects step before contacts are judged: from 3 pixels apart, prey and hunter both move and
// still meet within the same tick, whatever the seed. The distant tower, id 2, is all that
// remains.
TEST(MainTickTest, AChasingAdversaryAndItsPreyDieInOneTick) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(test::SeedNote(seed));
        HandBuiltEcosystem h;
        h.GetWorld().Rng().Seed(seed);
        h.AddAgent({103, 100});  // a lone agent: it searches one pixel
        h.AddAdversary({100, 100});
        h.AddTower({300, 200});
        h.ecosystem.MainTick();
        EXPECT_EQ(Ids(h.GetWorld()), (std::vector<int>{2}));
    }
}

TEST(MainTickTest, TheRemovalPassKeepsTheOrderOfTheRest) {
    HandBuiltEcosystem h;
    // A spacing of 25 pixels keeps neighbours out of contact, so energy alone decides who is
    // removed.
    for (int i = 0; i < 12; ++i) h.AddStill({20 + 25 * i, 100}, ObjectKind::Agent);
    auto& objects = h.GetWorld().Objects();
    objects[2]->energy = 0.0;
    objects[5]->energy = 0.0;
    objects[9]->energy = -3.5;
    objects[11]->energy = 1e-300;  // still alive
    // Negative zero compares equal to zero, so this object goes too: removal takes energy of 0 or
    // less, however it is signed.
    objects[0]->energy = -0.0;
    h.ecosystem.MainTick();
    EXPECT_EQ(Ids(h.GetWorld()), (std::vector<int>{1, 3, 4, 6, 7, 8, 10, 11}));
}

struct WrapCase {
    const char* name;
    bool top, right, bottom, left;
    Vector2D to;
};

TEST(MainTickTest, TheWrapPlacesAnObjectTenPixelsInsideTheOppositeEdge) {
    // From (50, 60) in a 400 x 300 world; with two flags the later of top, right, bottom,
    // left decides, and the other coordinate keeps its value from before the wrap.
    const WrapCase cases[] = {
        {"top", true, false, false, false, {50, 290}},
        {"right", false, true, false, false, {10, 60}},
        {"bottom", false, false, true, false, {50, 10}},
        {"left", false, false, false, true, {390, 60}},
        {"top and right", true, true, false, false, {10, 60}},
        {"right and bottom", false, true, true, false, {50, 10}},
        {"bottom and left", false, false, true, true, {390, 60}},
        {"top and left", true, false, false, true, {390, 60}},
        {"all four", true, true, true, true, {390, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandBuiltEcosystem h(400, 300);
        // The position is well away from every edge, so only the flags set below can cause a wrap,
        // and a still object does not reset them in its step.
        StillObject& o = h.AddStill({50, 60}, ObjectKind::Adversary);
        // The flags are listed as top, bottom, left, right, which differs from the top, right,
        // bottom, left order of WrapCase; copying the case's fields straight across would mix up
        // the edges.
        o.edgeFlags = {c.top, c.bottom, c.left, c.right};
        h.ecosystem.MainTick();
        EXPECT_EQ(o.position, c.to);
        EXPECT_EQ(o.edgeFlags.crossedTop, c.top) << "the wrap leaves the flags";
        EXPECT_EQ(o.edgeFlags.crossedRight, c.right);
    }
    HandBuiltEcosystem h(400, 300);
    StillObject& tower = h.AddStill({50, 60}, ObjectKind::Tower);
    tower.edgeFlags.crossedTop = true;
    h.ecosystem.MainTick();
    EXPECT_EQ(tower.position, Vector2D(50, 60)) << "towers are not wrapped";
    EXPECT_EQ(tower.steps, 0) << "nor stepped";
}

TEST(MainTickTest, AnAdversaryThatCrossesAnEdgeIsWrapped) {
    constexpr int W = 400, H = 300;
    const int noTurn = test::DrawFor(0.5);
    {
        SCOPED_TRACE("wandering right at the right edge");
        HandBuiltEcosystem h(W, H);
        // One step is 3 pixels, so 397 + 3 reaches the width of 400, which already counts as
        // crossing. The wrap puts x at 10, and the following step takes it to 13.
        Adversary& adversary = h.AddAdversary({W - 3, 100});
        adversary.heading = 2;
        // The generator is set so that its next draw is noTurn, which keeps the heading; it has to
        // be set again before each tick because the tick uses the draw up.
        h.GetWorld().Rng().Seed(test::StateBeforeDraw(noTurn));
        h.ecosystem.MainTick();
        EXPECT_EQ(adversary.position, Vector2D(10, 100));
        // Its next step clears the flag: no second wrap.
        h.GetWorld().Rng().Seed(test::StateBeforeDraw(noTurn));
        h.ecosystem.MainTick();
        EXPECT_EQ(adversary.position, Vector2D(13, 100));
    }
    {
        SCOPED_TRACE("wandering up-right out of the top right corner");
        HandBuiltEcosystem h(W, H);
        Adversary& adversary = h.AddAdversary({W - 2, 2});
        adversary.heading = 1;
        h.GetWorld().Rng().Seed(test::StateBeforeDraw(noTurn));
        h.ecosystem.MainTick();
        // Both top and right are crossed, and right is applied later: x becomes 10 and y stays 2
        // instead of jumping to 290.
        EXPECT_EQ(adversary.position, Vector2D(10, 2));
    }
    {
        SCOPED_TRACE("chasing over the left edge");
        HandBuiltEcosystem h(W, H);
        Adversary& adversary = h.AddAdversary({2, 50});
        // The prey is only 2 pixels away, within contact range, yet the adversary survives: the
        // wrap moves it to x = 390 before the contact pass looks at the pair.
        h.AddStill({0, 50}, ObjectKind::Agent);
        h.ecosystem.MainTick();
        EXPECT_EQ(adversary.position, Vector2D(W - 10, 50));
    }
    {
        SCOPED_TRACE("chasing over the bottom edge");
        HandBuiltEcosystem h(W, H);
        Adversary& adversary = h.AddAdversary({50, H - 2});
        // Prey just below the world draws the chase over the bottom edge.
        h.AddStill({50, H + 1}, ObjectKind::Agent);
        h.ecosystem.MainTick();
        EXPECT_EQ(adversary.position, Vector2D(50, 10));
    }
}

TEST(MainTickTest, AWholeSwarmWrapsWithTheAgentThatCrossed) {
    HandBuiltEcosystem h(400, 300);
    // Still objects get their leader by hand. Ids 5 and 6 belong to no object here, where ids run
    // from 0 to 4, so the swarm is matched by the leader number alone.
    auto agent = [&](Vector2D p, int leaderId) -> StillObject& {
        StillObject& o = h.AddStill(p, ObjectKind::Agent);
        o.perception.leaderId = leaderId;
        return o;
    };
    StillObject& other = agent({200, 295}, 6);
    StillObject& crossing = agent({100, 299}, 5);
    StillObject& b = agent({120, 290}, 5);
    StillObject& adversary = h.AddStill({300, 290}, ObjectKind::Adversary);
    adversary.perception.leaderId = 5;  // not an agent: not part of the swarm
    // This member comes after the adversary in the list, so the search for the swarm has to go on
    // past an object that does not belong to it.
    StillObject& c = agent({60, 280}, 5);
    crossing.edgeFlags.crossedBottom = true;

    h.ecosystem.MainTick();
    EXPECT_EQ(crossing.position, Vector2D(100, 10));
    // Members keep their own x and all take y = 10, so the swarm's vertical spread is lost in a
    // wrap over the bottom.
    EXPECT_EQ(b.position, Vector2D(120, 10));
    EXPECT_EQ(c.position, Vector2D(60, 10));
    EXPECT_EQ(other.position, Vector2D(200, 295));
    EXPECT_EQ(adversary.position, Vector2D(300, 290));

    // The flag stays set, so the wrap acts again at the next tick.
    b.position = {120, 200};
    h.ecosystem.MainTick();
    EXPECT_EQ(b.position, Vector2D(120, 10));
    EXPECT_EQ(crossing.position, Vector2D(100, 10));
}

// A leader fleeing over the bottom edge takes its followers along to the top.
TEST(MainTickTest, AFleeingSwarmWrapsTogether) {
    HandBuiltEcosystem h(400, 300);
    for (Vector2D p : {Vector2D{100, 298}, Vector2D{115, 290}, Vector2D{90, 285}}) {
        h.ecosystem.PlaceAgent(p, {.epsilon = 0.0});  // greedy with values 0: Flee in state 12
    }
    h.ecosystem.MainTick();
    for (const auto& o : h.GetWorld().Objects()) {
        // The cast holds because this world contains nothing but agents placed above.
        const auto& agent = static_cast<const Agent&>(*o);
        EXPECT_EQ(agent.behaviour, behaviour::kFlee) << agent.ObjectId();
        // The limit is the wrap row of 10 plus 3 pixels, as a follower need not end exactly on
        // that row.
        EXPECT_LE(agent.position.y, 13) << agent.ObjectId();
    }
    EXPECT_EQ(h.GetWorld().Objects()[0]->position, Vector2D(103, 10));
}

}  // namespace
}  // namespace ecosim
