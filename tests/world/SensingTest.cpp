#include "world/Sensing.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/world/WorldTestKit.h"

namespace ecosim {
namespace {

using test::SmallWorld;

// An agent holds its sensor directly and an adversary holds it through a pointer; the two
// overloads hide that from the tests.
void SenseFor(World& world, Agent& agent) {
    Sense(world, agent, agent.sensor, agent.position, agent.perception);
}
void SenseFor(World& world, Adversary& adversary) {
    Sense(world, adversary, *adversary.sensor, adversary.position, adversary.perception);
}

// An agent's range is 50 and the truncated distance may equal it, so anything short of 51 pixels
// counts. A tower and an adversary share the spot because both kinds follow the same limit.
TEST(SensingTest, AnObjectAtExactlyTheRangeIsSensed) {
    struct Case {
        Vector2D offset;
        bool sensed;
    };
    const Case cases[] = {
        {{30, 40}, true},   // 50
        {{31, 40}, true},   // 50.6, truncated to 50
        {{-36, -36}, true}, // 50.9
        {{0, 51}, false},
        {{36, 37}, false},  // 51.6
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset (" << c.offset.x << ", " << c.offset.y << ")");
        SmallWorld s;
        Agent& agent = s.AddAgent({100, 100});
        s.AddTower(Vector2D(100, 100) + c.offset);
        s.AddAdversary(Vector2D(100, 100) + c.offset);
        SenseFor(s.world, agent);
        EXPECT_EQ(agent.perception.towerSeen, c.sensed);
        EXPECT_EQ(agent.perception.adversarySeen, c.sensed);
        if (c.sensed) {
            EXPECT_EQ(agent.perception.nearestTower, Vector2D(100, 100) + c.offset);
        }
    }
}

TEST(SensingTest, AnAdversarySensesAgentsWithinSeventyFive) {
    for (const auto& [offset, sensed] : {std::pair{Vector2D{45, 60}, true},
                                         std::pair{Vector2D{0, -75}, true},
                                         std::pair{Vector2D{0, 76}, false}}) {
        SmallWorld s;
        Adversary& adversary = s.AddAdversary({100, 100});
        s.AddAgent(Vector2D(100, 100) + offset);
        SenseFor(s.world, adversary);
        EXPECT_EQ(adversary.perception.agentSeen, sensed) << offset.x << ", " << offset.y;
    }
}

// Equal truncated distances keep the object met first in the list.
TEST(SensingTest, TiesKeepTheEarlierObject) {
    const Vector2D a{110, 100};  // 10
    const Vector2D b{107, 108};  // 10.6, truncated to 10
    // Both orders are run, so the winner must follow the list and not the untruncated distance, by
    // which a would win each time.
    for (const bool aFirst : {true, false}) {
        SCOPED_TRACE(aFirst ? "a first" : "b first");
        SmallWorld s;
        Agent& agent = s.AddAgent({100, 100});
        s.AddTower(aFirst ? a : b);
        s.AddTower(aFirst ? b : a);
        s.AddTower({130, 100});  // farther, never chosen
        s.AddAdversary(aFirst ? a : b);
        s.AddAdversary(aFirst ? b : a);
        SenseFor(s.world, agent);
        EXPECT_EQ(agent.perception.nearestTower, aFirst ? a : b);
        EXPECT_EQ(agent.perception.nearestAdversary, aFirst ? a : b);
    }
    // A strictly nearer later object replaces the first.
    SmallWorld s;
    Agent& agent = s.AddAgent({100, 100});
    s.AddTower({110, 100});
    s.AddTower({106, 106});  // 8.5
    SenseFor(s.world, agent);
    EXPECT_EQ(agent.perception.nearestTower, Vector2D(106, 106));
}

// With nothing in range the flags become false but the positions keep their old values, so a
// reader must look at a flag before using the position that goes with it.
TEST(SensingTest, SenseClearsOnlyTheSeenFlags) {
    SmallWorld s;
    Agent& agent = s.AddAgent({100, 100});
    agent.perception.adversarySeen = agent.perception.towerSeen = agent.perception.agentSeen = true;
    agent.perception.nearestAdversary = {1, 2};
    agent.perception.nearestTower = {3, 4};
    SenseFor(s.world, agent);
    EXPECT_FALSE(agent.perception.adversarySeen || agent.perception.towerSeen ||
                 agent.perception.agentSeen);
    EXPECT_EQ(agent.perception.nearestAdversary, Vector2D(1, 2));
    EXPECT_EQ(agent.perception.nearestTower, Vector2D(3, 4));
}

// The test marks the tower to skip through atTower and visitedTower. It is 2 pixels away, so
// without the rule it would win over the one at 20. Clearing atTower alone makes it visible again.
TEST(SensingTest, TheTowerAnAgentIsAtIsIgnored) {
    SmallWorld s;
    Agent& agent = s.AddAgent({100, 100});
    s.AddTower({100, 102});
    s.AddTower({120, 100});
    agent.perception.atTower = true;
    agent.perception.visitedTower = {100, 102};
    SenseFor(s.world, agent);
    EXPECT_TRUE(agent.perception.towerSeen);
    EXPECT_EQ(agent.perception.nearestTower, Vector2D(120, 100));

    agent.perception.atTower = false;
    SenseFor(s.world, agent);
    EXPECT_EQ(agent.perception.nearestTower, Vector2D(100, 102));
}

TEST(SensingTest, AnAdversaryIgnoresAgentsThatAreNotVulnerable) {
    SmallWorld s;
    Adversary& adversary = s.AddAdversary({100, 100});
    Agent& hiding = s.AddAgent({110, 100});
    Agent& undesirable = s.AddAgent({100, 120});
    Agent& atTower = s.AddAgent({80, 100});
    Agent& watcher = s.AddAgent({100, 170});  // 70 from the adversary
    hiding.behaviour = behaviour::kHide;
    undesirable.behaviour = behaviour::kUndesirable;
    atTower.perception.atTower = true;
    watcher.perception.atTower = true;

    SenseFor(s.world, adversary);
    EXPECT_FALSE(adversary.perception.agentSeen);
    // Its step therefore wanders instead of chasing the only agents in range.
    s.world.Rng().Seed(test::StateBeforeDraw(test::DrawFor(0.5)));  // no turn
    adversary.heading = 4;
    adversary.Step();
    EXPECT_EQ(adversary.position, Vector2D(100, 103));

    // An agent's sensor sees them all.
    SenseFor(s.world, hiding);
    EXPECT_TRUE(hiding.perception.agentSeen);
    EXPECT_EQ(hiding.perception.nearestAgent, Vector2D(100, 120));  // 22 vs 30
    SenseFor(s.world, atTower);
    EXPECT_EQ(atTower.perception.nearestAgent, Vector2D(100, 120));  // 22 vs 30

    // A vulnerable agent is chased, the nearest first.
    undesirable.behaviour = behaviour::kSearch;
    SenseFor(s.world, adversary);
    EXPECT_TRUE(adversary.perception.agentSeen);
    EXPECT_EQ(adversary.perception.nearestAgent, Vector2D(100, 120));
}

// The members of the calling agent's swarm in member order, as object ids.
std::vector<int> MemberIds(const Agent& agent) {
    std::vector<int> ids;
    for (const RLObject* m : agent.sensor.members) ids.push_back(m->ObjectId());
    return ids;
}

TEST(SensingTest, ASwarmHoldsAtMostNine) {
    SmallWorld s;
    std::vector<Agent*> agents;
    // Ten agents 3 pixels apart span 27 pixels, so all are near enough to join the first one; only
    // the limit of nine keeps the tenth out.
    for (int i = 0; i < 10; ++i) agents.push_back(&s.AddAgent({100 + 3 * i, 100}));
    Agent& last = s.AddAgent({160, 100});  // 33 from the tenth, 60 from the first
    // Sensing runs in the order the agents were added, so a leader has its group ready before its
    // followers look.
    for (Agent* a : agents) SenseFor(s.world, *a);
    SenseFor(s.world, last);

    EXPECT_EQ(MemberIds(*agents[0]), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(agents[i]->perception.inSwarm);
        EXPECT_EQ(agents[i]->perception.isLeader, i == 0);
        EXPECT_EQ(agents[i]->perception.leaderId, 0);
        EXPECT_EQ(agents[i]->perception.leaderPosition, Vector2D(100, 100));
    }
    // The tenth starts the next group and leads the agent beyond it.
    EXPECT_TRUE(agents[9]->perception.isLeader);
    EXPECT_TRUE(agents[9]->perception.inSwarm);
    EXPECT_EQ(agents[9]->perception.leaderId, 9);
    EXPECT_EQ(MemberIds(*agents[9]), (std::vector<int>{9, 10}));
    EXPECT_FALSE(last.perception.isLeader);
    EXPECT_EQ(last.perception.leaderId, 9);
}

// Joining needs a truncated distance below 50, stricter than sensing, which accepts 50 itself.
// (31, 40) is 50.6, cut to 50, and stays out; (29, 40) is 49.4, cut to 49, and joins. An agent
// left alone is still its own leader, with inSwarm false and its own id as leaderId.
TEST(SensingTest, AnAgentFiftyFromTheLeaderDoesNotJoin) {
    struct Case {
        Vector2D offset;
        bool joins;
    };
    const Case cases[] = {{{30, 40}, false}, {{31, 40}, false}, {{29, 40}, true}, {{0, 49}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset (" << c.offset.x << ", " << c.offset.y << ")");
        SmallWorld s;
        Agent& leader = s.AddAgent({100, 100});
        Agent& other = s.AddAgent(Vector2D(100, 100) + c.offset);
        SenseFor(s.world, leader);
        SenseFor(s.world, other);
        EXPECT_EQ(leader.perception.inSwarm, c.joins);
        EXPECT_TRUE(leader.perception.isLeader);
        EXPECT_EQ(other.perception.isLeader, !c.joins);
        EXPECT_EQ(other.perception.inSwarm, c.joins);
        EXPECT_EQ(other.perception.leaderId, c.joins ? 0 : 1);
    }
}

// Distances count from the group's first agent only: a chain does not grow a swarm.
TEST(SensingTest, MembersAreMeasuredFromTheLeaderOnly) {
    SmallWorld s;
    Agent& a = s.AddAgent({100, 100});
    Agent& b = s.AddAgent({140, 100});
    Agent& c = s.AddAgent({180, 100});  // 40 from b, 80 from a
    for (Agent* agent : {&a, &b, &c}) SenseFor(s.world, *agent);
    EXPECT_EQ(MemberIds(a), (std::vector<int>{0, 1}));
    // c is close enough to b, but b already belongs to a's swarm and leads nobody, so c ends up
    // leading itself alone.
    EXPECT_EQ(c.perception.leaderId, 2);
    EXPECT_FALSE(c.perception.inSwarm);
}

// In a world whose agents drive different algorithms a follower takes every controller of
// its leader; in a world of one algorithm, the one they all drive, the only one ever read:
// its other controllers stay its own.
TEST(SensingTest, AFollowerTakesItsLeadersDataAndControllers) {
    using test::ChangeController;
    using test::ControllerOf;
    for (const bool mixed : {true, false}) {
        SCOPED_TRACE(mixed ? "agents of two algorithms" : "agents of one algorithm");
        SmallWorld s;
        Agent& leader = s.AddAgent({100, 100}, ControllerKind::QL, {0.3, 0.2, 0.5, 0.7, 0.4});
        Agent& follower = s.AddAgent({120, 100}, ControllerKind::QL);
        // Far from both: it joins no swarm of theirs.
        if (mixed) s.AddAgent({350, 250}, ControllerKind::RCInc);
        follower.energy = 40.0;
        leader.energy = 10.0;
        leader.behaviour = behaviour::kInspectTower;
        leader.perception.atTower = true;
        leader.perception.visitedTower = {90, 300};
        leader.perception.towerExit = {125, 100};
        ChangeController<QL>(leader).Update(12, 3, 1.0, 12, 3);
        ChangeController<RCInc>(leader).Update(12, 4, 1.0, 12, 4);
        ChangeController<EGreedy>(leader).Update(2, 5, 0.5, 2, 5);

        SenseFor(s.world, leader);
        EXPECT_TRUE(leader.perception.isLeader);
        EXPECT_DOUBLE_EQ(leader.perception.swarmEnergy, 25.0);
        EXPECT_EQ(leader.perception.swarmNumber, 0);
        leader.energy = 70.0;  // later changes are not the leader's computed swarm energy
        SenseFor(s.world, follower);

        const Perception& p = follower.perception;
        EXPECT_TRUE(p.inSwarm);
        EXPECT_FALSE(p.isLeader);
        EXPECT_EQ(p.leaderId, 0);
        EXPECT_EQ(p.leaderPosition, Vector2D(100, 100));
        EXPECT_EQ(p.leaderBehaviour, behaviour::kInspectTower);
        EXPECT_DOUBLE_EQ(p.swarmEnergy, 25.0);
        EXPECT_EQ(p.swarmNumber, 0);
        EXPECT_TRUE(p.atTower);
        EXPECT_EQ(p.visitedTower, Vector2D(90, 300));
        EXPECT_EQ(p.towerExit, Vector2D(125, 100));

        EXPECT_EQ(ControllerOf<QL>(follower).Epsilon(), 0.2);
        // Every kind's controller, and the parameters, whether or not the world holds agents
        // of other kinds.
        EXPECT_EQ(ControllerOf<ActorCriticRS>(follower).Beta(), 0.4);
        const auto learnedQ = ControllerOf<QL>(leader).Entry(12).values;
        const auto learnedPreferences = ControllerOf<RCInc>(leader).Entry(12).preferences;
        const auto learnedMeans = ControllerOf<EGreedy>(leader).Entry(2).values;
        ASSERT_NE(learnedQ, std::vector<double>(7, 0.0));
        for (int state = 0; state < 17; ++state) {
            EXPECT_EQ(ControllerOf<QL>(follower).Entry(state).values,
                      ControllerOf<QL>(leader).Entry(state).values);
            EXPECT_EQ(ControllerOf<RCInc>(follower).Entry(state).preferences,
                      ControllerOf<RCInc>(leader).Entry(state).preferences);
            EXPECT_EQ(ControllerOf<EGreedy>(follower).Entry(state).values,
                      ControllerOf<EGreedy>(leader).Entry(state).values);
        }
        // The follower's own fields stay its own.
        EXPECT_EQ(follower.Energy(), 40.0);
        EXPECT_EQ(follower.ObjectId(), 1);
        EXPECT_EQ(follower.sensor.ownerId, 1);

        // The copy is the follower's own: what either learns later stays with it.
        ChangeController<QL>(leader).Update(12, 3, 1.0, 12, 3);
        EXPECT_EQ(ControllerOf<QL>(follower).Entry(12).values, learnedQ);
        ChangeController<QL>(follower).Update(12, 1, -1.0, 12, 1);
        ChangeController<RCInc>(follower).Update(12, 1, -1.0, 12, 1);
        ChangeController<EGreedy>(follower).Update(2, 1, -1.0, 2, 1);
        EXPECT_NE(ControllerOf<QL>(leader).Entry(12).values, ControllerOf<QL>(follower).Entry(12).values);
        EXPECT_EQ(ControllerOf<RCInc>(leader).Entry(12).preferences, learnedPreferences);
        EXPECT_EQ(ControllerOf<EGreedy>(leader).Entry(2).values, learnedMeans);
    }
}

// Agents made with the same parameters start alike but learn apart.
TEST(SensingTest, AgentsLearnApart) {
    using test::ChangeController;
    using test::ControllerOf;
    SmallWorld s;
    Agent& a = s.AddAgent({100, 100}, ControllerKind::EGreedy);
    Agent& b = s.AddAgent({300, 100}, ControllerKind::EGreedy);
    ChangeController<EGreedy>(a).Update(12, 3, 1.0, 12, 3);
    EXPECT_EQ(ControllerOf<EGreedy>(a).ActionValue(12, 3, false), 1.0);
    EXPECT_EQ(ControllerOf<EGreedy>(b).ActionValue(12, 3, false), 0.0);
    s.AddAgent({200, 200}, ControllerKind::EGreedy);
    EXPECT_EQ(ControllerOf<EGreedy>(*s.world.Objects().back()).ActionValue(12, 3, false), 0.0);
}

// The leader combines its own sightings with those its members already hold, taking a member's
// only when it is strictly nearer to the leader itself. Members are met in list order, so near's
// adversary at 30 replaces the leader's at 40, and far's, also at 30, does not. This world has no
// tower, so the tower sighting can come only from a member.
TEST(SensingTest, ALeaderPoolsNearerSightingsOfItsMembers) {
    SmallWorld s;
    Agent& leader = s.AddAgent({100, 100});
    Agent& near = s.AddAgent({120, 100});
    Agent& far = s.AddAgent({80, 100});
    s.AddAdversary({140, 100});  // 40 from the leader, in its own range
    // The members' sightings of the previous tick.
    near.perception.adversarySeen = true;
    near.perception.nearestAdversary = {130, 100};  // 30: nearer, taken
    near.perception.towerSeen = true;
    near.perception.nearestTower = {100, 165};  // beyond the leader's range, taken
    far.perception.adversarySeen = true;
    far.perception.nearestAdversary = {70, 100};  // 30: a tie with the pooled one, not taken
    far.perception.towerSeen = true;
    far.perception.nearestTower = {100, 170};  // farther, not taken
    near.perception.agentSeen = true;
    near.perception.nearestAgent = {101, 100};  // agents are not pooled

    SenseFor(s.world, leader);
    EXPECT_TRUE(leader.perception.adversarySeen);
    EXPECT_EQ(leader.perception.nearestAdversary, Vector2D(130, 100));
    EXPECT_TRUE(leader.perception.towerSeen);
    EXPECT_EQ(leader.perception.nearestTower, Vector2D(100, 165));
    // near and far are both 20 from the leader, so the one added first is kept. The sighting at
    // (101, 100), 1 pixel away, would have won if agents were pooled.
    EXPECT_EQ(leader.perception.nearestAgent, Vector2D(120, 100));

    // A follower pools nothing.
    SenseFor(s.world, near);
    EXPECT_FALSE(near.perception.towerSeen);
}

}  // namespace
}  // namespace ecosim
