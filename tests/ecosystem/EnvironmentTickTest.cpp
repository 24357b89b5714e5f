// The environment tick: weather switching, lamps, generation and kills.

#include <gtest/gtest.h>

#include <vector>

#include "tests/ecosystem/EcosystemTestKit.h"

namespace ecosim {
namespace {

using test::HandBuiltEcosystem;
using test::StateWhere;

// Ids come out in list order, so one comparison shows both who was removed and that the survivors
// kept their order.
std::vector<int> Ids(const World& w) {
    std::vector<int> ids;
    for (const auto& o : w.Objects()) ids.push_back(o->ObjectId());
    return ids;
}

// With all three boxes clear, a tick draws for the weather alone, so the tests can predict the
// generator's state exactly.
void Uncheck(Ecosystem& e) { e.SetPopulation({false, false, false}); }
// Reads the current options back before setting one box, so repeated calls add up: a test may
// check generation and then killing. Uncheck has to come first, since it clears whatever was set.
void Check(Ecosystem& e, bool PopulationOptions::*box) {
    PopulationOptions population = e.Population();
    population.*box = true;
    e.SetPopulation(population);
}
// While sunny stays set, the tick makes no draw for lightning. Starting sunny therefore fixes the
// weather's share at three draws, which StaysSunny and the replays below count on.
void Sunny(Ecosystem& e) {
    EnvironmentFlags flags = e.Environment();
    flags.sunny = true;
    e.SetEnvironment(flags);
}

// One switching step as the rule states it.
bool Toggled(bool flag, double u, double p) { return flag ? !(u > 0.75) : u < p; }

TEST(EnvironmentTickTest, WeatherSwitchingAndLamps) {
    // Each bit of initial sets one flag in declaration order, so 5 (binary 0101) sets the first
    // and the third. The 16 values cover every combination, including sunny together with
    // lightning, a state the tick has to resolve.
    for (int initial = 0; initial < 16; ++initial) {
        for (std::uint32_t seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE(testing::Message() << test::SeedNote(seed) << ", flags " << initial);
            HandBuiltEcosystem h;
            Uncheck(h.ecosystem);
            const EnvironmentFlags before = {bool(initial & 1), bool(initial & 2),
                                             bool(initial & 4), bool(initial & 8)};
            h.ecosystem.SetEnvironment(before);
            // Seeding comes right before the tick, so that nothing done during setup can shift the
            // draws. A second generator with the same seed can then replay the tick draw by draw.
            h.GetWorld().Rng().Seed(seed);
            h.ecosystem.EnvironmentTick();
            const EnvironmentFlags& env = h.ecosystem.Environment();

            Random draws(seed);
            EnvironmentFlags expected;
            // The two thresholds differ for a set and a clear flag. At u = 0.72 a clear sunny
            // stays clear, since 0.72 is not below 0.7, and a set sunny stays set, since 0.72 is
            // not above 0.75.
            expected.sunny = Toggled(before.sunny, draws.UniformUnit(), 0.7);
            // The new sunny value decides, not the old one. When it is set, the draw is skipped as
            // well as the result, so windy takes the second draw instead of the third; drawing
            // here regardless would shift windy and emf.
            expected.lightning =
                expected.sunny ? false : Toggled(before.lightning, draws.UniformUnit(), 0.1);
            expected.windy = Toggled(before.windy, draws.UniformUnit(), 0.1);
            expected.emf = Toggled(before.emf, draws.UniformUnit(), 0.1);
            EXPECT_EQ(env, expected);
            EXPECT_FALSE(env.sunny && env.lightning);
            // Unchecked boxes draw nothing.
            EXPECT_EQ(h.GetWorld().Rng().State(), draws.State());
            const StatusLamps& lamps = h.ecosystem.Lamps();
            EXPECT_EQ(lamps.sunny, env.sunny ? clLime : clRed);
            EXPECT_EQ(lamps.lightning, env.lightning ? clLime : clRed);
            EXPECT_EQ(lamps.windy, env.windy ? clLime : clRed);
            EXPECT_EQ(lamps.emf, env.emf ? clLime : clRed);
        }
    }
}

// The first uniform draws of a tick that starts cloudy: sunny stays clear (u >= 0.7),
// lightning as wanted, windy set stays set (u <= 0.75).
std::uint32_t StormSeed(bool lightningStays) {
    return StateWhere([&](Random& r) {
        // Declarators in one declaration are initialised from left to right, so the three values
        // match the tick's order of sunny, lightning and windy. The draw after them belongs to
        // emf, whose outcome does not matter here.
        const double sunny = r.UniformUnit(), lightning = r.UniformUnit(), windy = r.UniformUnit();
        r.UniformUnit();
        return sunny >= 0.7 && windy <= 0.75 && (lightningStays ? lightning <= 0.75 : lightning > 0.75);
    });
}

// Wind alone removes agent 3 and leaves 0, 1, 2, 4, 5. With lightning as well, the second strike
// finds 4 as the first remaining agent at a tower and leaves 0, 1, 2, 5. Agent 1 shows that being
// at a tower is required, and object 2 that being an agent is.
TEST(EnvironmentTickTest, WindAndLightningEachStrikeTheFirstAgentAtATower) {
    for (const bool lightning : {false, true}) {
        SCOPED_TRACE(lightning ? "windy and lightning" : "windy");
        const std::uint32_t seed = StormSeed(lightning);
        SCOPED_TRACE(test::SeedNote(seed));
        HandBuiltEcosystem h;
        Uncheck(h.ecosystem);
        h.AddTower({50, 50});
        h.AddAgent({100, 100});                                          // 1: not at a tower
        h.AddStill({150, 150}, ObjectKind::Adversary).perception.atTower = true;  // 2: no agent
        // The flag is set by hand, not sensed: this agent stands far from the tower at 50, 50. The
        // strike goes by perception.atTower, not by distance.
        h.AddAgent({200, 200}).perception.atTower = true;                // 3
        h.AddAgent({250, 250}).perception.atTower = true;                // 4
        h.AddAgent({300, 250}).perception.atTower = true;                // 5
        // The values are positional and set lightning and windy. Both must start set, because
        // StormSeed picks its draws for flags that stay set up to 0.75.
        h.ecosystem.SetEnvironment({false, true, false, true});
        h.GetWorld().Rng().Seed(seed);
        h.ecosystem.EnvironmentTick();
        ASSERT_TRUE(h.ecosystem.Environment().windy);
        ASSERT_EQ(h.ecosystem.Environment().lightning, lightning);
        EXPECT_EQ(Ids(h.GetWorld()), lightning ? (std::vector<int>{0, 1, 2, 5})
                                               : (std::vector<int>{0, 1, 2, 4, 5}));
    }
}

// Draws of a tick that starts sunny and stays so: three weather draws.
bool StaysSunny(Random& r) {
    // Takes its three draws whatever the outcome, so a caller's next draw is the first one after
    // the weather. RandomInt can stand in for a skipped uniform draw because either kind advances
    // the generator by one step.
    const bool sunny = r.UniformUnit() <= 0.75;
    r.RandomInt();
    r.RandomInt();
    return sunny;
}

TEST(EnvironmentTickTest, GeneratedAgentsShareOnePlace) {
    for (const int wanted : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << wanted << " agents");
        // The predicate follows the tick's order: weather, the chance of generation, x, y, then
        // the number of agents modulo 3. Zero is a valid outcome even after the chance has
        // succeeded, hence the case with no new agent.
        const std::uint32_t seed = StateWhere([&](Random& r) {
            if (!StaysSunny(r) || !(r.UniformUnit() < 0.7)) return false;
            r.RandomInt();
            r.RandomInt();
            return r.RandomInt() % 3 == wanted;
        });
        SCOPED_TRACE(test::SeedNote(seed));
        HandBuiltEcosystem h(400, 300);
        Uncheck(h.ecosystem);
        Check(h.ecosystem, &PopulationOptions::generateAgents);
        Sunny(h.ecosystem);
        h.ecosystem.SetAlgorithm(ControllerKind::Sarsa, {.epsilon = 0.35});
        h.AddTower({50, 50});
        h.GetWorld().Rng().Seed(seed);
        h.ecosystem.EnvironmentTick();

        Random draws(seed);
        // Skips the three weather draws and the chance of generation.
        for (int i = 0; i < 4; ++i) draws.RandomInt();
        // Braces guarantee evaluation from left to right, so x takes the first draw and y the
        // second. Parentheses would leave that order open.
        const Vector2D place{draws.RandomInt() % 400, draws.RandomInt() % 300};
        // The draw for the number of agents, already known as wanted.
        draws.RandomInt();
        for (int i = 0; i < wanted; ++i) draws.RandomInt();  // each new agent's heading
        EXPECT_EQ(h.GetWorld().Rng().State(), draws.State());
        const auto& objects = h.GetWorld().Objects();
        // The tower is object 0, so the new agents follow it with ids 1 to wanted.
        ASSERT_EQ(objects.size(), 1u + wanted);
        EXPECT_EQ(h.GetWorld().ObjectCounter(), 1 + wanted);
        for (int i = 1; i <= wanted; ++i) {
            const auto& agent = static_cast<const Agent&>(*objects[i]);
            EXPECT_EQ(agent.Kind(), ObjectKind::Agent);
            EXPECT_EQ(agent.ObjectId(), i);
            EXPECT_EQ(agent.position, place);
            EXPECT_EQ(agent.controllerKind, ControllerKind::Sarsa);
            EXPECT_EQ(test::ControllerOf<Sarsa>(agent).Epsilon(), 0.35);
        }
    }
}

TEST(EnvironmentTickTest, AnAdversaryIsGeneratedAtARandomPlace) {
    const std::uint32_t seed = StateWhere([](Random& r) { return StaysSunny(r) && r.UniformUnit() < 0.3; });
    SCOPED_TRACE(test::SeedNote(seed));
    HandBuiltEcosystem h(400, 300);
    Uncheck(h.ecosystem);
    Check(h.ecosystem, &PopulationOptions::generateAdversaries);
    Sunny(h.ecosystem);
    while (h.GetWorld().ObjectCounter() < 7) h.GetWorld().TakeObjectId();
    h.GetWorld().Rng().Seed(seed);
    h.ecosystem.EnvironmentTick();
    Random draws(seed);
    // Three weather draws and the chance of an adversary come before the place.
    for (int i = 0; i < 4; ++i) draws.RandomInt();
    const Vector2D place{draws.RandomInt() % 400, draws.RandomInt() % 300};
    ASSERT_EQ(h.GetWorld().Objects().size(), 1u);
    EXPECT_EQ(h.GetWorld().Objects()[0]->Kind(), ObjectKind::Adversary);
    // The list was empty before the tick, so an id of 7 can only come from the world's counter,
    // not from the number of objects.
    EXPECT_EQ(h.GetWorld().Objects()[0]->ObjectId(), 7);
    EXPECT_EQ(h.GetWorld().Objects()[0]->position, place);
    EXPECT_EQ(h.GetWorld().ObjectCounter(), 8);
}

// The drawn index counts agents only. They have ids 0, 2 and 4, so index 1 means id 2, and 0, 1,
// 3, 4 remain. Counted over all objects, index 1 would have hit the tower.
TEST(EnvironmentTickTest, KillsARandomAgent) {
    const std::uint32_t seed = StateWhere([](Random& r) {
        return StaysSunny(r) && r.UniformUnit() < 0.1 && r.RandomInt() % 3 == 1;
    });
    SCOPED_TRACE(test::SeedNote(seed));
    HandBuiltEcosystem h;
    Uncheck(h.ecosystem);
    Check(h.ecosystem, &PopulationOptions::killAgents);
    Sunny(h.ecosystem);
    h.AddAgent({10, 10});
    h.AddTower({50, 50});
    h.AddAgent({100, 10});
    h.AddAdversary({200, 200});
    h.AddAgent({150, 10});
    h.GetWorld().Rng().Seed(seed);
    h.ecosystem.EnvironmentTick();
    EXPECT_EQ(Ids(h.GetWorld()), (std::vector<int>{0, 1, 3, 4}));

    // Without agents the kill draws only its chance.
    HandBuiltEcosystem empty;
    Uncheck(empty.ecosystem);
    Check(empty.ecosystem, &PopulationOptions::killAgents);
    Sunny(empty.ecosystem);
    empty.AddTower({50, 50});
    empty.GetWorld().Rng().Seed(seed);
    empty.ecosystem.EnvironmentTick();
    // The same seed lets the chance of a kill succeed here too. Four draws, three for the weather
    // and one for the chance, must account for the whole state: with no agents, no index is drawn.
    Random draws(seed);
    for (int i = 0; i < 4; ++i) draws.RandomInt();
    EXPECT_EQ(empty.GetWorld().Rng().State(), draws.State());
    EXPECT_EQ(Ids(empty.GetWorld()), (std::vector<int>{0}));
}

TEST(EnvironmentTickTest, AnAgentGeneratedInATickMayBeItsVictim) {
    // Two agents before the tick, n new ones; the victim index k falls on a new one.
    int generated = 0, victim = 0;
    // The captured counts are overwritten for every state tried, so the test relies on the
    // accepted state being the last one tried.
    const std::uint32_t seed = StateWhere([&](Random& r) {
        if (!StaysSunny(r) || !(r.UniformUnit() < 0.7)) return false;
        r.RandomInt();
        r.RandomInt();
        generated = r.RandomInt() % 3;
        for (int i = 0; i < generated; ++i) r.RandomInt();  // headings
        if (generated == 0 || !(r.UniformUnit() < 0.1)) return false;
        // The kill comes after generation and counts the new agents, hence the modulus 2 +
        // generated. Only agents live in this world, so index and id coincide: with two generated
        // and victim 3, ids 0, 1, 2 remain.
        victim = r.RandomInt() % (2 + generated);
        return victim >= 2;
    });
    SCOPED_TRACE(test::SeedNote(seed));
    HandBuiltEcosystem h;
    Uncheck(h.ecosystem);
    Check(h.ecosystem, &PopulationOptions::generateAgents);
    Check(h.ecosystem, &PopulationOptions::killAgents);
    Sunny(h.ecosystem);
    h.AddAgent({10, 10});
    h.AddAgent({100, 10});
    h.GetWorld().Rng().Seed(seed);
    h.ecosystem.EnvironmentTick();
    std::vector<int> expected{0, 1};
    for (int id = 2; id < 2 + generated; ++id) {
        if (id != victim) expected.push_back(id);
    }
    EXPECT_EQ(Ids(h.GetWorld()), expected);
}

// After a second Start without a Stop, ids repeat: the first object bearing the victim's
// id goes, whatever its kind.
TEST(EnvironmentTickTest, TheKillTakesTheFirstObjectWithTheVictimsId) {
    // Only the chance has to succeed. With a single agent, any index modulo 1 is 0.
    const std::uint32_t seed = StateWhere([](Random& r) { return StaysSunny(r) && r.UniformUnit() < 0.1; });
    SCOPED_TRACE(test::SeedNote(seed));
    HandBuiltEcosystem h;
    Uncheck(h.ecosystem);
    Check(h.ecosystem, &PopulationOptions::killAgents);
    Sunny(h.ecosystem);
    World& w = h.GetWorld();
    // Both objects get id 5 explicitly, bypassing the counter, and the tower goes in first. The
    // kill chooses the agent but removes by id, so the tower goes and the agent survives.
    w.Append(std::make_unique<Tower>(w, Vector2D{50, 50}, 4, 5));
    w.Append(std::make_unique<Agent>(w, Vector2D{100, 100}, 2, 5, ControllerKind::EGreedy,
                                     AgentParameters{}));
    w.Rng().Seed(seed);
    h.ecosystem.EnvironmentTick();
    ASSERT_EQ(w.Objects().size(), 1u);
    EXPECT_EQ(w.Objects()[0]->Kind(), ObjectKind::Agent);
}

}  // namespace
}  // namespace ecosim
