/*
 * Runs behaviour codes on one agent in a small world and checks what each leaves behind in
 * position, heading, energy, edge flags, tower memory and the state of the random generator. The
 * fixture owns the world and the agent, and most tests rewrite the agent's fields before each
 * case, call ExecuteBehaviour and compare the result with a table row. The generator is part of
 * that shared state, so a test that needs a certain turn or outcome seeds it just before the call.
 * Comparing its state before and after shows whether a behaviour drew at all. The turn and heading
 * helpers and the follow step are also tested directly, without ExecuteBehaviour.
 */
#include "world/Behaviours.h"

#include <gtest/gtest.h>

#include "tests/world/WorldTestKit.h"

namespace ecosim {
namespace {

using test::SmallWorld;

// The bound cases are built on these sizes: the step tests let x range from 1 to 399 and y from 1
// to 299, so changing either number means recalculating the table rows near the right and bottom
// edges.
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// The edges a case expects. Each defaults to false, so {.left = true} also demands that the other
// three flags are clear.
struct Flags {
    bool top = false, right = false, bottom = false, left = false;
};

// Compares the four flags in one assertion, so a failure prints the whole set with the expected
// one and not just the first flag that differs.
testing::AssertionResult FlagsAre(const EdgeFlags& e, const Flags& f) {
    if (e.crossedTop == f.top && e.crossedRight == f.right && e.crossedBottom == f.bottom &&
        e.crossedLeft == f.left) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "flags top " << e.crossedTop << " right " << e.crossedRight << " bottom "
           << e.crossedBottom << " left " << e.crossedLeft << ", expected " << f.top << " "
           << f.right << " " << f.bottom << " " << f.left;
}

// One agent in a 400 x 300 world, by default the leader of a swarm, with energy 50.
class BehaviourTest : public testing::Test {
protected:
    // Being a leader makes the agent steer for itself. Tests of following switch isLeader off and
    // set leaderPosition themselves.
    BehaviourTest() {
        agent.perception.isLeader = true;
        agent.perception.inSwarm = true;
        agent.energy = 50.0;
    }
    // The next uniform draws keep the heading.
    void NoTurns() { s.world.Rng().Seed(test::StateBeforeDraw(test::DrawFor(0.5))); }
    // Prepares three draws for a rapid search. The first is fixed at 0.5, and the predicate
    // accepts a state if the two further draws lie in [0.1, 0.9), the range in which TurnHeading
    // keeps the heading.
    void NoTurns3() {
        s.world.Rng().Seed(test::StateBeforeDraws(test::DrawFor(0.5), [](Random& r) {
            const double a = r.UniformUnit(), b = r.UniformUnit();
            return a >= 0.1 && a < 0.9 && b >= 0.1 && b < 0.9;
        }));
    }
    // Returns the generator's state, not a number of draws. Equal values before and after a call
    // mean that the call took nothing from the generator.
    std::uint32_t Draws() const { return s.world.Rng().State(); }

    // Declaration order matters: agent and routines are initialised from s, so s has to come
    // first. The constructor body then uses the agent reference.
    SmallWorld s{kWidth, kHeight};
    Agent& agent = s.AddAgent({100, 100});
    BehaviourRoutines routines{s.world};
};

// An unhandled code returns 0, whereas a handled one returns itself. The flag, the tower mark and
// heading 5 are set beforehand because default values could not show that they were left alone.
TEST_F(BehaviourTest, CodesWithoutARoutineChangeNothing) {
    agent.edgeFlags.crossedLeft = true;
    agent.perception.atTower = true;
    agent.heading = 5;
    for (const int code : {0, 13, 200, 255}) {
        const std::uint32_t before = Draws();
        EXPECT_EQ(agent.ExecuteBehaviour(static_cast<std::uint8_t>(code)), 0) << code;
        EXPECT_EQ(agent.position, Vector2D(100, 100));
        EXPECT_EQ(agent.energy, 50.0);
        EXPECT_EQ(agent.heading, 5);
        EXPECT_TRUE(FlagsAre(agent.edgeFlags, {.left = true}));
        EXPECT_TRUE(agent.perception.atTower);
        EXPECT_EQ(Draws(), before);
    }
}

// Standing still must neither move the agent nor clear flags. That differs from search and flee,
// which clear old flags before they act.
TEST_F(BehaviourTest, StandingBehavioursOnlySpendEnergyAndKeepTheFlags) {
    struct Case {
        std::uint8_t code;
        double cost;
    };
    const Case cases[] = {{behaviour::kShutdown, 0.01},     {behaviour::kHide, 0.05},
                          {behaviour::kUndesirable, 0.05},  {behaviour::kInspectTower, 0.05},
                          {behaviour::kReportEmf, 0.05}};
    for (const bool leader : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "behaviour " << int(c.code) << (leader ? " leader" : " follower"));
            agent.perception.isLeader = leader;
            // The leader is far off, 200 pixels across and 100 down, so a follower that reacted to
            // it would change position or heading and fail the checks below.
            agent.perception.leaderPosition = {300, 200};
            agent.energy = 50.0;
            agent.heading = 2;
            agent.edgeFlags.Clear();
            agent.edgeFlags.crossedRight = true;  // set by an earlier search
            const std::uint32_t before = Draws();
            EXPECT_EQ(agent.ExecuteBehaviour(c.code), c.code);
            // Exact comparison of doubles works here because the expected value is formed by the
            // same single subtraction from 50.0.
            EXPECT_EQ(agent.energy, 50.0 - c.cost);
            EXPECT_EQ(agent.position, Vector2D(100, 100));
            EXPECT_EQ(agent.heading, 2);
            EXPECT_TRUE(FlagsAre(agent.edgeFlags, {.right = true}));
            EXPECT_EQ(Draws(), before);
        }
    }
}

// Recharge adds whole units, at most 30, and stops before the sum would pass 100. From 75.5 it can
// add 24 and reach 99.5, since 25 would give 100.5. From 71.0 it adds 29, and from 99.5 nothing
// fits. A slightly negative start is charged like the others: -0.5 becomes 29.5.
TEST_F(BehaviourTest, RechargeAddsUpToThirtyNeverPastAHundred) {
    struct Case {
        double before;
        double after;
    };
    const Case cases[] = {{100.0, 100.0}, {71.0, 100.0}, {60.25, 90.25}, {75.5, 99.5},
                          {70.0, 100.0},  {99.5, 99.5},  {0.0, 30.0},    {-0.5, 29.5}};
    // Two neighbouring raw draws on either side of 0.9 pin the limit tightly: the lower one
    // charges, the upper one does not.
    const int success = 29490;  // 0.89999
    const int failure = 29491;  // 0.90002
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "energy " << c.before);
        agent.energy = c.before;
        s.world.Rng().Seed(test::StateBeforeDraw(success));
        EXPECT_EQ(agent.ExecuteBehaviour(behaviour::kRecharge), behaviour::kRecharge);
        EXPECT_EQ(agent.energy, c.after);
        // A second generator starts from the same state and draws once. If both end in the same
        // state, the recharge used that one draw and no more.
        Random oneDraw(test::StateBeforeDraw(success));
        oneDraw.RandomInt();
        EXPECT_EQ(Draws(), oneDraw.State());

        agent.energy = c.before;
        s.world.Rng().Seed(test::StateBeforeDraw(failure));
        agent.ExecuteBehaviour(behaviour::kRecharge);
        // A failed recharge costs nothing either: the energy is exactly what it was.
        EXPECT_EQ(agent.energy, c.before);
    }
    EXPECT_EQ(agent.position, Vector2D(100, 100));
}

// Headings run from 0 to 7 and wrap. A u below 0.1 turns one step down and a u of 0.9 or more
// turns one step up, so 0 with 0.05 becomes 7 and 7 with 0.95 becomes 0. The upper range includes
// 1.0 itself.
TEST(HeadingTest, TurnHeading) {
    struct Case {
        std::uint8_t heading;
        double u;
        std::uint8_t turned;
    };
    const Case cases[] = {{0, 0.05, 7}, {7, 0.95, 0}, {3, 0.0, 2},   {3, 0.0999, 2},
                          {3, 0.1, 3},  {3, 0.5, 3},  {3, 0.8999, 3}, {3, 0.9, 4},
                          {3, 1.0, 4},  {0, 0.9, 1},  {7, 0.05, 6}};
    for (const auto& c : cases) {
        std::uint8_t heading = c.heading;
        TurnHeading(heading, c.u);
        EXPECT_EQ(heading, c.turned) << "heading " << int(c.heading) << ", u " << c.u;
    }
}

// The heading depends on the sign of the move on each axis, not its length: (10, 10) to (20, 10)
// gives 2, as one pixel would. y grows downwards, so a smaller y is heading 0 and a larger one
// heading 4.
TEST(HeadingTest, HeadingFromMove) {
    struct Case {
        Vector2D to;
        std::uint8_t heading;
    };
    const Case cases[] = {{{10, 0}, 0},  {{11, 9}, 1}, {{20, 10}, 2}, {{11, 11}, 3},
                          {{10, 12}, 4}, {{9, 11}, 5}, {{5, 10}, 6},  {{9, 9}, 7},
                          {{10, 10}, 6}};  // no move keeps the heading
    for (const auto& c : cases) {
        // Reset for each case, because HeadingFromMove leaves its argument untouched when both
        // points are equal.
        std::uint8_t heading = 6;
        HeadingFromMove({10, 10}, c.to, heading);
        EXPECT_EQ(heading, c.heading) << c.to.x << ", " << c.to.y;
    }
}

struct SearchCase {
    std::uint8_t heading;
    Vector2D from;
    Vector2D to;
    Flags flags;
};

// A step that would leave x 1 to 399 or y 1 to 299 is dropped on that axis and sets its flag,
// while the other axis still moves. With heading 1 from (399, 50), x would become 400 and is held,
// but y goes to 49. Landing on the last allowed pixel, as from 398 to 399, sets no flag.
TEST_F(BehaviourTest, SearchStepsOnePixelWithinTheBounds) {
    const SearchCase cases[] = {
        {0, {100, 1}, {100, 1}, {.top = true}},
        {0, {100, 2}, {100, 1}, {}},
        {4, {100, 299}, {100, 299}, {.bottom = true}},
        {4, {100, 298}, {100, 299}, {}},
        {6, {1, 100}, {1, 100}, {.left = true}},
        {6, {2, 100}, {1, 100}, {}},
        {2, {399, 100}, {399, 100}, {.right = true}},
        {2, {398, 100}, {399, 100}, {}},
        {3, {399, 299}, {399, 299}, {.right = true, .bottom = true}},
        {1, {399, 50}, {399, 49}, {.right = true}},  // each axis on its own
        {7, {1, 1}, {1, 1}, {.top = true, .left = true}},
        {5, {50, 50}, {49, 51}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "heading " << int(c.heading) << " from (" << c.from.x
                                        << ", " << c.from.y << ")");
        agent.position = c.from;
        agent.heading = c.heading;
        agent.energy = 50.0;
        agent.edgeFlags.Clear();
        // The left flag starts as the opposite of what is expected. A search that did not clear
        // it, or did not set it at the left bound, would therefore fail.
        agent.edgeFlags.crossedLeft = !c.flags.left;  // an old flag that the search clears
        // Seeded again for each case, since a search uses up a draw and the next one could turn
        // the agent.
        NoTurns();
        EXPECT_EQ(agent.ExecuteBehaviour(behaviour::kSearch), behaviour::kSearch);
        EXPECT_EQ(agent.position, c.to);
        EXPECT_EQ(agent.heading, c.heading);
        EXPECT_TRUE(FlagsAre(agent.edgeFlags, c.flags));
        EXPECT_EQ(agent.energy, 50.0 - 0.1);
    }
}

// The step follows the new heading, not the old one. From (100, 100) with heading 0, a draw of
// 0.05 turns to 7 and the step goes up and left to (99, 99). The second part carries on from
// there: 7 turns to 0 and the step goes straight up to (99, 98).
TEST_F(BehaviourTest, SearchTurnsBeforeItMoves) {
    agent.heading = 0;
    s.world.Rng().Seed(test::StateBeforeDraw(test::DrawFor(0.05)));
    agent.ExecuteBehaviour(behaviour::kSearch);
    EXPECT_EQ(agent.heading, 7);
    EXPECT_EQ(agent.position, Vector2D(99, 99));

    agent.heading = 7;
    s.world.Rng().Seed(test::StateBeforeDraw(test::DrawFor(0.95)));
    agent.ExecuteBehaviour(behaviour::kSearch);
    EXPECT_EQ(agent.heading, 0);
    EXPECT_EQ(agent.position, Vector2D(99, 98));
}

TEST_F(BehaviourTest, AtATowerSearchClimbsItsColumn) {
    agent.perception.atTower = true;
    // The tower's y does not limit the climb, and even lies below the world's height of 300.
    // Search uses the x of the visited tower: the agent jumps from 48 to 50 and rises one pixel in
    // the same step, whatever its heading was.
    agent.perception.visitedTower = {50, 303};
    agent.position = {48, 100};
    agent.heading = 3;
    agent.edgeFlags.crossedBottom = true;
    const std::uint32_t before = Draws();
    agent.ExecuteBehaviour(behaviour::kSearch);
    EXPECT_EQ(agent.position, Vector2D(50, 99));
    EXPECT_EQ(agent.heading, 0);
    EXPECT_TRUE(FlagsAre(agent.edgeFlags, {}));
    EXPECT_EQ(Draws(), before) << "climbing does not turn";

    // At y 1 the next pixel up is outside the bounds, so the climb stops and reports the top edge
    // as an ordinary search does.
    agent.position = {50, 1};
    agent.ExecuteBehaviour(behaviour::kSearch);
    EXPECT_EQ(agent.position, Vector2D(50, 1));
    EXPECT_TRUE(FlagsAre(agent.edgeFlags, {.top = true}));
}

// The limit is a distance of 15 after dropping the fraction. A leader at (111, 110) is 14.87 away,
// which counts as 14, so the follower searches. At (111, 111) the distance is 15.56, which counts
// as 15, so it follows.
TEST_F(BehaviourTest, AFollowerCloseToItsLeaderSearchesAFarOneFollows) {
    agent.perception.isLeader = false;
    // Truncated distances 14: the follower searches on its own (and draws a turn).
    for (const Vector2D leader : {Vector2D{114, 100}, Vector2D{110, 110}, Vector2D{111, 110}}) {
        SCOPED_TRACE(testing::Message() << "leader at " << leader.x << ", " << leader.y);
        agent.position = {100, 100};
        // Heading 4 makes an own search step go straight down to (100, 101). Closing in on these
        // leaders would move x instead, so the position tells the two apart.
        agent.heading = 4;
        agent.perception.leaderPosition = leader;
        NoTurns();
        agent.ExecuteBehaviour(behaviour::kSearch);
        EXPECT_EQ(agent.position, Vector2D(100, 101));
    }
    // Truncated distances 15: it closes in, one pixel per axis, without a draw.
    for (const auto& [leader, to, heading] :
         {std::tuple{Vector2D{115, 100}, Vector2D{101, 100}, 2},
          std::tuple{Vector2D{111, 111}, Vector2D{101, 101}, 3},
          std::tuple{Vector2D{100, 85}, Vector2D{100, 99}, 0}}) {
        SCOPED_TRACE(testing::Message() << "leader at " << leader.x << ", " << leader.y);
        agent.position = {100, 100};
        agent.heading = 4;
        agent.energy = 50.0;
        agent.perception.leaderPosition = leader;
        // Following takes its direction from the leader's position, so this branch must leave the
        // generator untouched, unlike the search above.
        const std::uint32_t before = Draws();
        agent.ExecuteBehaviour(behaviour::kSearch);
        EXPECT_EQ(agent.position, to);
        EXPECT_EQ(agent.heading, heading);
        EXPECT_EQ(agent.energy, 50.0 - 0.1);
        EXPECT_EQ(Draws(), before);
    }
}

struct FollowCase {
    Vector2D from;
    Vector2D leader;
    Vector2D to;
    Flags flags;
};

// The bound test looks three pixels ahead; the move is one pixel.
TEST_F(BehaviourTest, FollowLeaderStepLooksThreePixelsAhead) {
    // Each axis is tested at three pixels ahead but moves by one. From x 4, 4 - 3 = 1 is still
    // inside, so the agent moves to 3. From x 3 the test gives 0, so it stays and the left flag is
    // set. On the right 396 + 3 = 399 passes and 397 + 3 = 400 does not.
    const FollowCase cases[] = {
        {{3, 100}, {0, 100}, {3, 100}, {.left = true}},
        {{4, 100}, {0, 100}, {3, 100}, {}},
        {{397, 100}, {399, 100}, {397, 100}, {.right = true}},
        {{396, 100}, {399, 100}, {397, 100}, {}},
        {{100, 3}, {100, 0}, {100, 3}, {.top = true}},
        {{100, 297}, {100, 299}, {100, 297}, {.bottom = true}},
        {{100, 296}, {100, 299}, {100, 297}, {}},
        {{100, 100}, {50, 50}, {99, 99}, {}},
        {{3, 3}, {0, 0}, {3, 3}, {.top = true, .left = true}},
        {{100, 100}, {100, 100}, {100, 100}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from (" << c.from.x << ", " << c.from.y
                                        << ") to leader (" << c.leader.x << ", " << c.leader.y << ")");
        Vector2D position = c.from;
        std::uint8_t heading = 4;
        Perception p;
        p.leaderPosition = c.leader;
        EdgeFlags flags;
        // Called directly on local values, so the result does not depend on the distance test or
        // on the flag clearing that search does around it.
        routines.FollowLeaderStep(position, heading, p, flags);
        EXPECT_EQ(position, c.to);
        EXPECT_TRUE(FlagsAre(flags, c.flags));
        if (position == c.from) {
            EXPECT_EQ(heading, 4);
        }
    }
    // Flags already set stay set.
    Vector2D position{100, 100};
    std::uint8_t heading = 0;
    Perception p;
    p.leaderPosition = {50, 100};
    EdgeFlags flags;
    // The step adds flags but does not clear them, which lets a caller run several steps and
    // collect the edges met. Clearing beforehand is the caller's part.
    flags.crossedBottom = true;
    routines.FollowLeaderStep(position, heading, p, flags);
    EXPECT_EQ(position, Vector2D(99, 100));
    EXPECT_EQ(heading, 6);
    EXPECT_TRUE(FlagsAre(flags, {.bottom = true}));
}

struct FleeCase {
    Vector2D from;
    Vector2D adversary;
    Vector2D to;
    std::uint8_t heading;
    Flags flags;
};

// Each axis moves three pixels away from the adversary, or not at all. From x 397 the goal 400 is
// outside, so the agent stays at 397 rather than going on to 399. An axis on which both share the
// same coordinate does not move, and if neither axis moves the heading remains.
TEST_F(BehaviourTest, ALeaderFleesThreePixelsPerAxis) {
    const FleeCase cases[] = {
        {{100, 100}, {90, 100}, {103, 100}, 2, {}},
        {{100, 2}, {100, 50}, {100, 2}, 5, {.top = true}},
        {{100, 100}, {110, 110}, {97, 97}, 7, {}},
        {{397, 100}, {50, 100}, {397, 100}, 5, {.right = true}},
        {{396, 100}, {50, 100}, {399, 100}, 2, {}},
        {{100, 297}, {100, 50}, {100, 297}, 5, {.bottom = true}},
        {{3, 100}, {200, 100}, {3, 100}, 5, {.left = true}},
        {{4, 100}, {200, 100}, {1, 100}, 6, {}},
        {{100, 100}, {100, 100}, {100, 100}, 5, {}},
        {{397, 297}, {0, 0}, {397, 297}, 5, {.right = true, .bottom = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from (" << c.from.x << ", " << c.from.y
                                        << ") away from (" << c.adversary.x << ", "
                                        << c.adversary.y << ")");
        agent.position = c.from;
        // None of the moves in the table points to heading 5, so a 5 afterwards shows that the
        // heading was not written.
        agent.heading = 5;
        agent.energy = 50.0;
        agent.perception.adversarySeen = false;  // the recorded position is used anyway
        agent.perception.nearestAdversary = c.adversary;
        agent.edgeFlags.Clear();
        agent.edgeFlags.crossedLeft = !c.flags.left;  // cleared first
        const std::uint32_t before = Draws();
        EXPECT_EQ(agent.ExecuteBehaviour(behaviour::kFlee), behaviour::kFlee);
        EXPECT_EQ(agent.position, c.to);
        EXPECT_EQ(agent.heading, c.heading);
        EXPECT_TRUE(FlagsAre(agent.edgeFlags, c.flags));
        // This literal is what 0.1 added three times gives in double arithmetic. Fleeing is
        // expected to take it off in one subtraction, whereas rapid search is compared with three
        // separate ones.
        EXPECT_EQ(agent.energy, 50.0 - 0.30000000000000004);
        EXPECT_EQ(Draws(), before);
    }
}

// The follower ignores the adversary and takes three follow steps: (101, 99), (102, 98), (103,
// 98). The last one moves along x alone, hence heading 2. A leader would have fled to (103, 100).
TEST_F(BehaviourTest, AFollowerFleesByClosingInThreeTimes) {
    agent.perception.isLeader = false;
    agent.perception.leaderPosition = {110, 98};
    agent.perception.nearestAdversary = {90, 100};
    agent.edgeFlags.crossedRight = true;
    agent.ExecuteBehaviour(behaviour::kFlee);
    EXPECT_EQ(agent.position, Vector2D(103, 98));
    EXPECT_EQ(agent.heading, 2);
    EXPECT_TRUE(FlagsAre(agent.edgeFlags, {}));
    EXPECT_EQ(agent.energy, 50.0 - 0.30000000000000004);

    // Near the edge the steps run out: 5 to 4, 4 to 3, then the look-ahead from 3 reaches 0, which
    // blocks the third step and sets the left flag.
    agent.position = {5, 100};
    agent.perception.leaderPosition = {0, 100};
    agent.ExecuteBehaviour(behaviour::kFlee);
    EXPECT_EQ(agent.position, Vector2D(3, 100));
    EXPECT_TRUE(FlagsAre(agent.edgeFlags, {.left = true}));
}

struct ShelterCase {
    const char* name;
    Vector2D from;
    bool towerSeen;
    Vector2D nearestTower;
    Vector2D visitedTower;
    Vector2D to;
    std::uint8_t heading;
    double cost;
};

// The agent changes height and keeps its x. Less than five pixels from the tower's y it jumps to
// that height without cost, otherwise it walks one pixel for 0.1, even if a bound holds it. The
// nearest tower replaces the visited one if it is in sight and strictly nearer: from (80, 160),
// (90, 150) is 14 away and (50, 200) is 50. The jump has no bound test, so 299 can become 303.
TEST_F(BehaviourTest, ALeaderSheltersAtATowersHeight) {
    const ShelterCase cases[] = {
        {"3 below: snaps, free", {80, 203}, false, {}, {50, 200}, {80, 200}, 5, 0.0},
        {"4 above: snaps, free", {80, 196}, false, {}, {50, 200}, {80, 200}, 5, 0.0},
        {"5 below: climbs", {80, 205}, false, {}, {50, 200}, {80, 204}, 0, 0.1},
        {"above: descends", {80, 190}, false, {}, {50, 200}, {80, 191}, 4, 0.1},
        {"a nearer tower in sight", {80, 160}, true, {90, 150}, {50, 200}, {80, 159}, 0, 0.1},
        {"a nearer tower not in sight", {80, 160}, false, {90, 150}, {50, 200}, {80, 161}, 4, 0.1},
        {"equally near: the visited one", {100, 100}, true, {110, 90}, {90, 110}, {100, 101}, 4, 0.1},
        {"the bottom bound stops it", {80, 299}, false, {}, {50, 310}, {80, 299}, 5, 0.1},
        {"the top bound stops it", {80, 1}, false, {}, {50, -10}, {80, 1}, 5, 0.1},
        {"snaps past the bound", {80, 299}, false, {}, {50, 303}, {80, 303}, 5, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        agent.position = c.from;
        agent.heading = 5;
        agent.energy = 50.0;
        agent.perception.towerSeen = c.towerSeen;
        agent.perception.nearestTower = c.nearestTower;
        agent.perception.visitedTower = c.visitedTower;
        agent.edgeFlags.Clear();
        agent.edgeFlags.crossedRight = true;  // left alone
        EXPECT_EQ(agent.ExecuteBehaviour(behaviour::kShelterHighWinds), behaviour::kShelterHighWinds);
        EXPECT_EQ(agent.position, c.to);
        EXPECT_EQ(agent.heading, c.heading);
        EXPECT_EQ(agent.energy, 50.0 - c.cost);
        EXPECT_TRUE(FlagsAre(agent.edgeFlags, {.right = true}));
    }
}

// Both behaviours make one follow step without testing the distance, here about 10. The look-ahead
// blocks x at 3 - 3 = 0 while y goes to 99. FollowLeaderStep would flag the left edge for this
// move, but the agent's own flags must stay clear.
TEST_F(BehaviourTest, FollowersShelterAndApproachWithoutReportingEdges) {
    agent.perception.isLeader = false;
    for (const std::uint8_t code : {behaviour::kShelterHighWinds, behaviour::kApproachTower}) {
        SCOPED_TRACE(int(code));
        agent.energy = 50.0;
        agent.position = {3, 100};
        agent.perception.leaderPosition = {0, 90};
        agent.perception.nearestTower = {3, 101};  // a leader would arrive here
        agent.perception.atTower = false;
        agent.edgeFlags.Clear();
        agent.ExecuteBehaviour(code);
        EXPECT_EQ(agent.position, Vector2D(3, 99));
        EXPECT_TRUE(FlagsAre(agent.edgeFlags, {}));
        EXPECT_FALSE(agent.perception.atTower);
        EXPECT_EQ(agent.energy, 50.0 - 0.1);
    }
}

// Distances below 5 count as arrival: (103, 103) is 4.24 away. The agent stays where it is,
// remembers the tower and draws its exit side: an even draw gives x + 25, an odd one x - 25. The
// 25 is measured from the agent, as the tower at 104 still gives 125.
TEST_F(BehaviourTest, ALeaderArrivesAtATowerWithinFivePixels) {
    for (const Vector2D tower : {Vector2D{104, 100}, Vector2D{103, 103}, Vector2D{100, 100}}) {
        for (const int draw : {2, 7}) {
            SCOPED_TRACE(testing::Message() << "tower at " << tower.x << ", " << tower.y << ", draw " << draw);
            agent.position = {100, 100};
            agent.energy = 50.0;
            agent.heading = 5;
            agent.perception.atTower = false;
            agent.perception.nearestTower = tower;
            s.world.Rng().Seed(test::StateBeforeDraw(draw));
            EXPECT_EQ(agent.ExecuteBehaviour(behaviour::kApproachTower), behaviour::kApproachTower);
            EXPECT_TRUE(agent.perception.atTower);
            EXPECT_EQ(agent.perception.visitedTower, tower);
            EXPECT_EQ(agent.perception.towerExit, draw % 2 == 0 ? Vector2D(125, 100) : Vector2D(75, 100));
            EXPECT_EQ(agent.position, Vector2D(100, 100));
            EXPECT_EQ(agent.heading, 5);
            EXPECT_EQ(agent.energy, 50.0 - 0.1);
        }
    }
}

// A distance of exactly 5 still walks, as with (104, 103), where 16 + 9 = 25. A bound stops one
// axis without stopping the other: from (399, 150) x is held and y goes to 149. A fully blocked
// walk still costs 0.1.
TEST_F(BehaviourTest, ALeaderFiveOrMoreFromATowerWalksToIt) {
    struct Case {
        Vector2D from;
        Vector2D tower;
        Vector2D to;
        std::uint8_t heading;
    };
    const Case cases[] = {
        {{100, 100}, {105, 100}, {101, 100}, 2},
        {{100, 100}, {104, 103}, {101, 101}, 3},  // 5
        {{100, 100}, {60, 150}, {99, 101}, 5},
        {{1, 100}, {-20, 100}, {1, 100}, 6},     // the bound forbids; nothing reported
        {{1, 1}, {-10, -10}, {1, 1}, 6},
        {{399, 150}, {420, 140}, {399, 149}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from.x << ", " << c.from.y);
        agent.position = c.from;
        agent.heading = 6;
        agent.energy = 50.0;
        agent.perception.atTower = true;  // cleared by a walk
        // Walking clears atTower but must keep the remembered tower, which is replaced on arrival.
        agent.perception.visitedTower = {7, 7};
        agent.perception.nearestTower = c.tower;
        agent.edgeFlags.Clear();
        const std::uint32_t before = Draws();
        agent.ExecuteBehaviour(behaviour::kApproachTower);
        EXPECT_FALSE(agent.perception.atTower);
        EXPECT_EQ(agent.perception.visitedTower, Vector2D(7, 7));
        EXPECT_EQ(agent.position, c.to);
        EXPECT_EQ(agent.heading, c.heading);
        EXPECT_TRUE(FlagsAre(agent.edgeFlags, {}));
        EXPECT_EQ(agent.energy, 50.0 - 0.1);
        EXPECT_EQ(Draws(), before);
    }
}

// The jump takes x from towerExit and keeps the agent's y, so the exit's 7 is ignored. An x of -20
// is accepted as it stands, and flags from earlier moves remain.
TEST_F(BehaviourTest, LeaveTowerJumpsSidewaysWithoutABoundTest) {
    for (const bool leader : {true, false}) {
        agent.perception.isLeader = leader;
        agent.position = {5, 100};
        agent.energy = 50.0;
        agent.perception.atTower = true;
        agent.perception.towerExit = {-20, 7};
        agent.edgeFlags.Clear();
        agent.edgeFlags.crossedTop = true;
        EXPECT_EQ(agent.ExecuteBehaviour(behaviour::kLeaveTower), behaviour::kLeaveTower);
        EXPECT_EQ(agent.position, Vector2D(-20, 100));
        EXPECT_FALSE(agent.perception.atTower);
        EXPECT_TRUE(FlagsAre(agent.edgeFlags, {.top = true}));
        EXPECT_EQ(agent.energy, 50.0 - 0.1);
    }
}

TEST_F(BehaviourTest, RapidSearchIsThreeSearches) {
    agent.heading = 2;
    NoTurns3();
    EXPECT_EQ(agent.ExecuteBehaviour(behaviour::kRapidSearch), behaviour::kRapidSearch);
    EXPECT_EQ(agent.position, Vector2D(103, 100));
    // Written as three subtractions because rounding happens after each one. A single 0.3 need not
    // give the same double.
    EXPECT_EQ(agent.energy, 50.0 - 0.1 - 0.1 - 0.1);

    // Blocked after one pixel; the flag of the last step stays.
    agent.position = {398, 100};
    // Of the three steps one moves from 398 to 399 and two are blocked. Each search clears the
    // flags first, so the right flag seen at the end comes from the last step.
    NoTurns3();
    agent.ExecuteBehaviour(behaviour::kRapidSearch);
    EXPECT_EQ(agent.position, Vector2D(399, 100));
    EXPECT_TRUE(FlagsAre(agent.edgeFlags, {.right = true}));

    // A follower tests its distance before each of the three: 16 and 15 follow, 14 searches.
    agent.perception.isLeader = false;
    agent.perception.leaderPosition = {116, 100};
    agent.position = {100, 100};
    agent.heading = 4;  // the two follow steps turn it right
    NoTurns();
    // Copies the seeded state and draws once, giving the state to expect if two steps follow and
    // one searches.
    Random oneDraw(Draws());
    oneDraw.RandomInt();
    agent.ExecuteBehaviour(behaviour::kRapidSearch);
    EXPECT_EQ(agent.position, Vector2D(103, 100));
    EXPECT_EQ(Draws(), oneDraw.State()) << "only the third step searches";
}

}  // namespace
}  // namespace ecosim
