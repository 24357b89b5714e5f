// State encoding, the lone agent's rule and the reward.

#include <gtest/gtest.h>

#include "tests/world/WorldTestKit.h"
#include "world/Sensing.h"

namespace ecosim {
namespace {

using test::SmallWorld;

// The inputs of one state case. The defaults describe a calm, cloudy place and a swarm with enough
// energy, so a row names just what differs from that.
struct Situation {
    double swarmEnergy = 50.0;
    bool windy = false, lightning = false, sunny = false;
    bool adversary = false, tower = false, atTower = false;
    // Matters when atTower is set and the swarm's energy is high: it separates state 10, another
    // tower to go to, from state 11.
    bool otherTower = true;  // the nearest tower differs from the visited one
};

struct StateCase {
    const char* name;
    Situation s;
    int state;
};

// Writes a situation straight into the agent's perception and environment, without sensing. The
// agent's own energy is not set, because the state is built from swarmEnergy. Both structures are
// filled anew for each case, so nothing carries over from the row before.
void Apply(Agent& agent, const Situation& s) {
    agent.perception.inSwarm = true;
    agent.perception.isLeader = true;
    agent.perception.swarmEnergy = s.swarmEnergy;
    agent.environment = {};
    agent.environment.windy = s.windy;
    agent.environment.lightning = s.lightning;
    agent.environment.sunny = s.sunny;
    agent.environment.emf = true;  // plays no part
    agent.perception.adversarySeen = s.adversary;
    agent.perception.towerSeen = s.tower;
    agent.perception.atTower = s.atTower;
    agent.perception.visitedTower = {50, 60};
    // The two towers differ by a single pixel in y, so the encoder has to compare positions
    // exactly, not by closeness.
    agent.perception.nearestTower = s.otherTower ? Vector2D{50, 61} : Vector2D{50, 60};
}

// The order of the tests decides when several conditions hold. Energy comes first, then atTower.
// With high energy at a tower, lightning gives 15 before wind gives 16, and both come before the
// tower comparison. Away from towers an adversary gives 14 before a tower in sight gives 13. Sun
// counts with low energy alone.
TEST(ChoiceTest, StateOfALeader) {
    // Just under the limit of 20. The row with exactly 20.0 belongs to the high states.
    constexpr double kLow = 19.99;
    const StateCase cases[] = {
        // Low swarm energy at a tower: lightning first, then wind, then calm; sunny adds one.
        {"low, calm, at tower", {.swarmEnergy = kLow, .atTower = true}, 0},
        {"low, calm, sunny, at tower", {.swarmEnergy = kLow, .sunny = true, .atTower = true}, 1},
        {"low, lightning, at tower", {.swarmEnergy = kLow, .lightning = true, .atTower = true}, 6},
        {"low, lightning, sunny, at tower",
         {.swarmEnergy = kLow, .lightning = true, .sunny = true, .atTower = true}, 7},
        {"low, lightning and wind, at tower",
         {.swarmEnergy = kLow, .windy = true, .lightning = true, .atTower = true}, 6},
        {"low, wind, at tower", {.swarmEnergy = kLow, .windy = true, .atTower = true}, 8},
        {"low, wind, sunny, at tower",
         {.swarmEnergy = kLow, .windy = true, .sunny = true, .atTower = true}, 9},
        {"low, calm, adversary, at tower",
         {.swarmEnergy = kLow, .adversary = true, .tower = true, .atTower = true}, 0},
        // Low swarm energy away from towers: 2 + 2 for an adversary + 1 for sun.
        {"low", {.swarmEnergy = kLow}, 2},
        {"low, sunny", {.swarmEnergy = kLow, .sunny = true}, 3},
        {"low, adversary", {.swarmEnergy = kLow, .adversary = true}, 4},
        {"low, adversary, sunny", {.swarmEnergy = 10.0, .sunny = true, .adversary = true}, 5},
        {"low, wind, lightning, tower in sight",
         {.swarmEnergy = kLow, .windy = true, .lightning = true, .tower = true}, 2},
        // High swarm energy at a tower.
        {"high, lightning, at tower", {.lightning = true, .atTower = true}, 15},
        {"high, lightning and wind, at tower",
         {.windy = true, .lightning = true, .atTower = true}, 15},
        {"high, wind, at tower", {.windy = true, .atTower = true}, 16},
        {"high, another tower in sight, at tower", {.tower = true, .atTower = true}, 10},
        {"high, the visited tower as nearest, at tower",
         {.tower = true, .atTower = true, .otherTower = false}, 11},
        {"high, no tower in sight, at tower", {.swarmEnergy = 25.0, .atTower = true}, 11},
        {"high, sunny, adversary, at tower",
         {.sunny = true, .adversary = true, .tower = true, .atTower = true}, 10},
        // High swarm energy away from towers.
        {"high", {}, 12},
        {"high, exactly 20", {.swarmEnergy = 20.0}, 12},
        {"high, tower in sight", {.tower = true}, 13},
        {"high, adversary", {.adversary = true}, 14},
        {"high, adversary and tower, windy", {.windy = true, .adversary = true, .tower = true}, 14},
        {"high, lightning, sunny, tower in sight",
         {.lightning = true, .sunny = true, .tower = true}, 13},
    };
    SmallWorld s;
    Agent& agent = s.AddAgent({100, 100});
    for (const auto& c : cases) {
        Apply(agent, c.s);
        EXPECT_EQ(agent.EncodeState(), c.state) << c.name;
    }
}

// The same situation would give a swarm leader state 14. State 1 is also what a leader gets with
// low energy at a calm, sunny tower, so the number alone does not say which kind of agent it came
// from.
TEST(ChoiceTest, LoneAgentsAndFollowersAreInStateOne) {
    SmallWorld s;
    Agent& agent = s.AddAgent({100, 100});
    Apply(agent, {.adversary = true});
    agent.perception.inSwarm = false;  // alone, whatever it sees
    EXPECT_EQ(agent.EncodeState(), 1);
    agent.perception.inSwarm = true;
    agent.perception.isLeader = false;
    EXPECT_EQ(agent.EncodeState(), 1);
}

// Fills the perception through Sense and then encodes it. Sense has to run again after each change
// to the world or the energies, since EncodeState reads what was recorded last.
TEST(ChoiceTest, SensedStatesOfTheTowerCycle) {
    // A leader at a tower, calm, sensing only the visited tower: state 11.
    SmallWorld s;
    // This reference is used after a second agent is added, so the test relies on AddAgent keeping
    // earlier references valid.
    Agent& leader = s.AddAgent({100, 100});
    Agent& follower = s.AddAgent({110, 100});
    s.AddTower({100, 103});
    leader.perception.atTower = true;
    leader.perception.visitedTower = {100, 103};
    // Both agents get the same value, which must come out as high here. Later 10 each has to count
    // as low, which a plain sum would miss, as 20 is already high.
    leader.energy = follower.energy = 25.0;
    Sense(s.world, leader, leader.sensor, leader.position, leader.perception);
    EXPECT_EQ(leader.EncodeState(), 11);

    // Another tower comes into sight: state 10.
    s.AddTower({100, 130});
    // State 10 needs a nearest tower other than the visited one. Sensing therefore has to pass
    // over the visited tower, 3 pixels away, in favour of the new one at 30.
    Sense(s.world, leader, leader.sensor, leader.position, leader.perception);
    EXPECT_EQ(leader.EncodeState(), 10);

    // Not at a tower with little energy, an adversary in range and sun: state 5.
    leader.perception.atTower = false;
    leader.energy = follower.energy = 10.0;
    leader.environment.sunny = true;
    // The adversary is 40 pixels from the leader. The state adds up as 2 for low energy away from
    // a tower, 2 for the adversary and 1 for the sun.
    s.AddAdversary({60, 100});
    Sense(s.world, leader, leader.sensor, leader.position, leader.perception);
    EXPECT_EQ(leader.EncodeState(), 5);
}

// Below 20 the agent recharges in the sun and shuts down without it. From 20.0 on it searches in
// either case. The state passed in, 12, plays no part.
TEST(ChoiceTest, LoneRuleFromOwnEnergyAndSun) {
    struct Case {
        double energy;
        bool sunny;
        std::uint8_t behaviour;
    };
    const Case cases[] = {
        {19.9, true, behaviour::kRecharge}, {19.9, false, behaviour::kShutdown},
        {20.0, true, behaviour::kSearch},   {20.0, false, behaviour::kSearch},
        {0.5, false, behaviour::kShutdown}, {100.0, false, behaviour::kSearch},
    };
    SmallWorld s;
    Agent& agent = s.AddAgent({100, 100});
    agent.perception.inSwarm = false;
    agent.perception.isLeader = true;     // a lone agent leads its own group of one
    agent.perception.swarmEnergy = 90.0;  // not what the rule reads
    for (const auto& c : cases) {
        agent.energy = c.energy;
        agent.environment.sunny = c.sunny;
        const std::uint32_t before = s.world.Rng().State();
        EXPECT_EQ(agent.ChooseBehaviour(12), c.behaviour)
            << "energy " << c.energy << (c.sunny ? " sunny" : " cloudy");
        EXPECT_EQ(s.world.Rng().State(), before) << "the lone rule draws nothing";
    }
}

// A follower copies leaderBehaviour without looking at its own energy, here just 5, or at the
// state. A leader hands the state to its controller.
TEST(ChoiceTest, FollowerTakesTheLeadersBehaviourAndTheLeaderAsksItsController) {
    SmallWorld s;
    // With epsilon 0 the controller does not explore, so its choice is fixed by the stored values
    // and the way ties are broken.
    Agent& agent = s.AddAgent({100, 100}, ControllerKind::EGreedy, {.epsilon = 0.0});
    agent.perception.inSwarm = true;
    agent.perception.isLeader = false;
    agent.perception.leaderBehaviour = behaviour::kLeaveTower;
    agent.energy = 5.0;
    EXPECT_EQ(agent.ChooseBehaviour(0), behaviour::kLeaveTower);

    // With every value 0 and no exploration the greedy choice is the last action.
    agent.perception.isLeader = true;
    // The four states end their action lists with different behaviours, so these lines also check
    // that the state picks the list.
    EXPECT_EQ(agent.ChooseBehaviour(12), behaviour::kFlee);
    EXPECT_EQ(agent.ChooseBehaviour(13), behaviour::kApproachTower);
    EXPECT_EQ(agent.ChooseBehaviour(0), behaviour::kReportEmf);
    EXPECT_EQ(agent.ChooseBehaviour(6), behaviour::kLeaveTower);
}

// One behaviour with the conditions it is judged by. Rows often switch on conditions that belong
// to other behaviours, to show that these earn nothing.
struct RewardCase {
    std::uint8_t b;
    double swarmEnergy;
    bool windy, towerSeen, lightning;
    double reward;
};

// The base is 0 with a swarm energy of 20 or more and -1 below. Searching earns 0.5, but not when
// energy is low. The conditional behaviours earn 1.0 if their own condition holds, whatever the
// base: sheltering in wind with 19.99 gives 1.0, without wind -1.0. Approaching needs more than
// 20, so 20.0 gives 0 and 20.01 gives 1.0. Codes without a behaviour stay at 0 even with low
// energy.
TEST(ChoiceTest, RewardOfTheBehaviour) {
    constexpr double kLow = 19.99;
    const RewardCase cases[] = {
        // Baseline behaviours.
        {behaviour::kRecharge, 20.0, true, true, true, 0.0},
        {behaviour::kRecharge, kLow, false, false, false, -1.0},
        {behaviour::kShutdown, kLow, true, true, true, -1.0},
        {behaviour::kHide, kLow, true, false, false, -1.0},
        {behaviour::kUndesirable, 50.0, false, false, false, 0.0},
        {behaviour::kFlee, kLow, false, false, false, -1.0},
        {behaviour::kReportEmf, kLow, false, false, false, -1.0},
        {behaviour::kReportEmf, 50.0, false, false, false, 0.0},
        // Searching pays at the baseline 0.
        {behaviour::kSearch, 20.0, false, false, false, 0.5},
        {behaviour::kRapidSearch, 20.0, false, false, false, 0.5},
        {behaviour::kSearch, kLow, false, false, false, -1.0},
        {behaviour::kRapidSearch, kLow, true, true, true, -1.0},
        // The conditional bonuses.
        {behaviour::kShelterHighWinds, kLow, true, false, false, 1.0},
        {behaviour::kShelterHighWinds, kLow, false, true, true, -1.0},
        {behaviour::kShelterHighWinds, 50.0, false, false, false, 0.0},
        {behaviour::kInspectTower, kLow, false, true, false, 1.0},
        {behaviour::kInspectTower, kLow, true, false, true, -1.0},
        {behaviour::kApproachTower, 20.01, false, false, false, 1.0},
        {behaviour::kApproachTower, 20.0, false, false, false, 0.0},
        {behaviour::kApproachTower, kLow, false, true, false, -1.0},
        {behaviour::kLeaveTower, kLow, false, false, true, 1.0},
        {behaviour::kLeaveTower, 50.0, true, true, false, 0.0},
        // No behaviour and codes beyond the table.
        {0, kLow, true, true, true, 0.0},
        {13, kLow, false, false, false, 0.0},
        {255, 50.0, false, false, false, 0.0},
    };
    SmallWorld s;
    Agent& agent = s.AddAgent({100, 100});
    for (const auto& c : cases) {
        // The reward is judged by the swarm's energy, and the agent's own is left as it was
        // created.
        agent.perception.swarmEnergy = c.swarmEnergy;
        agent.environment = {};
        // Set in each case, yet kReportEmf still gets the plain base value, so reporting earns no
        // bonus for it.
        agent.environment.emf = true;
        agent.environment.windy = c.windy;
        agent.environment.lightning = c.lightning;
        agent.perception.towerSeen = c.towerSeen;
        EXPECT_EQ(agent.Reward(c.b), c.reward)
            << "behaviour " << int(c.b) << ", swarm energy " << c.swarmEnergy
            << (c.windy ? ", windy" : "") << (c.towerSeen ? ", tower seen" : "")
            << (c.lightning ? ", lightning" : "");
    }
}

}  // namespace
}  // namespace ecosim
