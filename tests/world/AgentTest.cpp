/*
 * Checks what an agent holds once it is built and when it counts as vulnerable. Construction is
 * pinned down to the single random draw it makes, and each controller inside the agent is compared
 * with one table of action ids per state. The agents come from a SmallWorld, whose generator is
 * seeded before they are added.
 */
#include "world/Agent.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/world/WorldTestKit.h"

namespace ecosim {
namespace {

using test::SmallWorld;

constexpr ControllerKind kAllKinds[] = {
    ControllerKind::EGreedy,  ControllerKind::OFFPMC,      ControllerKind::OPMC,
    ControllerKind::QL,       ControllerKind::Sarsa,       ControllerKind::TabSarsa,
    ControllerKind::TabQL,    ControllerKind::RCInc,       ControllerKind::RCIRS,
    ControllerKind::OFFPMCRS, ControllerKind::ActorCritic, ControllerKind::ActorCriticRS};

// The controllers' action ids of each state.
std::vector<int> ExpectedActions(int state) {
    // Order counts, since whole vectors are compared. The default serves states 0, 1, 8 to 11 and
    // 16; states 6, 7 and 15 add action 12 to that list, and 13 adds 11 to the list of the first
    // group.
    switch (state) {
        case 2: case 3: case 4: case 5: case 12: case 14: return {1, 2, 3, 4, 5, 6, 7};
        case 6: case 7: case 15: return {1, 2, 3, 4, 8, 9, 10, 12};
        case 13: return {1, 2, 3, 4, 5, 6, 7, 11};
        default: return {1, 2, 3, 4, 8, 9, 10};
    }
}

TEST(AgentTest, FreshAgent) {
    SmallWorld s;
    // The two towers take object ids 0 and 1, so the agent's id, swarm number and sensor owner
    // must all be 2.
    s.AddTower({5, 5});
    s.AddTower({6, 6});
    // The heading is the draw modulo 8: 8 * 77 + 6 = 622 leaves 6.
    s.world.Rng().Seed(test::StateBeforeDraw(8 * 77 + 6));  // the heading draw
    Agent& agent = s.AddAgent({40, 50}, ControllerKind::QL);

    EXPECT_EQ(agent.Kind(), ObjectKind::Agent);
    EXPECT_EQ(agent.ObjectId(), 2);
    EXPECT_EQ(agent.Radius(), 2);
    EXPECT_EQ(agent.position, Vector2D(40, 50));
    EXPECT_EQ(agent.state, 12);
    EXPECT_EQ(agent.behaviour, 3);
    EXPECT_EQ(agent.CurrentBehaviour(), 3);
    EXPECT_EQ(agent.Energy(), 100.0);
    EXPECT_EQ(agent.heading, 6);
    EXPECT_EQ(agent.controllerKind, ControllerKind::QL);
    EXPECT_EQ(agent.colour, clBlue);
    EXPECT_FALSE(agent.episodeEnded);
    EXPECT_EQ(agent.lastReward, 0.0);
    EXPECT_EQ(agent.meanActionValue, 0.0);
    EXPECT_EQ(agent.meanReward, 0.0);
    EXPECT_EQ(agent.rewardSamples, 0.0);
    EXPECT_EQ(agent.perception.swarmNumber, 2);
    EXPECT_FALSE(agent.perception.isLeader);
    EXPECT_FALSE(agent.perception.adversarySeen);
    EXPECT_EQ(agent.sensor.ownerId, 2);
    EXPECT_EQ(agent.sensor.ownerKind, ObjectKind::Agent);
    EXPECT_EQ(agent.sensor.range, 50);
    EXPECT_TRUE(agent.IsVulnerable());
    // The heading is the only draw of the construction.
    Random expected(test::StateBeforeDraw(8 * 77 + 6));
    // A second generator from the same state advances by one draw; an extra or missing draw in the
    // constructor would leave the two states apart.
    expected.RandomInt();
    EXPECT_EQ(s.world.Rng().State(), expected.State());
}

TEST(AgentTest, HeadingIsAlwaysACompassDirection) {
    SmallWorld s;
    for (std::uint32_t seed = 1; seed <= 64; ++seed) {
        s.world.Rng().Seed(seed);
        const Agent& agent = s.AddAgent({10, 10});
        EXPECT_LT(agent.heading, 8) << test::SeedNote(seed);
    }
}

TEST(AgentTest, EveryControllerHoldsTheSeventeenStatesAndTheParameters) {
    SmallWorld s;
    // Five different values, so that two parameters swapped on their way to a controller would
    // show.
    const AgentParameters parameters{0.11, 0.22, 0.33, 0.44, 0.55};
    Agent& agent = s.AddAgent({40, 50}, ControllerKind::EGreedy, parameters);
    for (const ControllerKind kind : kAllKinds) {
        SCOPED_TRACE(std::string(InfoOf(kind).name));
        // One agent holds a controller of each kind at once, so those it was not created to use
        // are checked too.
        agent.controllers.Visit(kind, [&](auto& c) {
            EXPECT_EQ(c.StateCount(), 17);
            EXPECT_EQ(c.Alpha(), 0.11);
            EXPECT_EQ(c.Epsilon(), 0.22);
            EXPECT_EQ(c.DiscountRate(), 0.33);
            EXPECT_EQ(c.Lambda(), 0.44);
            EXPECT_EQ(c.Beta(), 0.55);
            for (int state = 0; state < 17; ++state) {
                EXPECT_EQ(c.Entry(state).actionIds, ExpectedActions(state)) << "state " << state;
                // Controllers keep either values or preferences, and the branch is chosen at
                // compile time for each type. The lambda returns a copy, which lives as long as
                // the loop.
                for (const double v : [&] {
                         if constexpr (requires { c.Entry(state).values; }) {
                             return c.Entry(state).values;
                         } else {
                             return c.Entry(state).preferences;
                         }
                     }()) {
                    EXPECT_EQ(v, 0.0) << "state " << state;
                }
            }
        });
    }
}

TEST(AgentTest, VulnerableUnlessAtATowerHidingOrUndesirable) {
    SmallWorld s;
    Agent& agent = s.AddAgent({40, 50});
    // Only behaviours 5 and 6 protect an agent in the open; at a tower all thirteen do.
    for (int b = 0; b <= 12; ++b) {
        agent.behaviour = static_cast<std::uint8_t>(b);
        agent.perception.atTower = false;
        EXPECT_EQ(agent.IsVulnerable(), b != 5 && b != 6) << "behaviour " << b;
        agent.perception.atTower = true;
        EXPECT_FALSE(agent.IsVulnerable()) << "behaviour " << b << " at a tower";
    }
}

}  // namespace
}  // namespace ecosim
