// An agent's controllers: the parameters, and only the controllers that differ from fresh
// ones. Fresh ones are the world's, one per set of parameters told apart bit for bit; a
// change makes the set's own copy; a copied set shares until one of the two changes; and a
// usual world holds one controller per swarm.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "ecosystem/Ecosystem.h"
#include "tests/common/TempDir.h"
#include "tests/world/WorldTestKit.h"
#include "world/ControllerSet.h"

namespace ecosim {
namespace {

using test::SmallWorld;

TEST(ControllerSetTest, AgentsOfTheSameParametersReadOneFreshController) {
    SmallWorld s;
    const AgentParameters zero{.epsilon = 0.0}, negativeZero{.epsilon = -0.0};
    Agent& a = s.AddAgent({10, 10}, ControllerKind::QL, zero);
    Agent& b = s.AddAgent({200, 10}, ControllerKind::QL, zero);
    Agent& c = s.AddAgent({10, 200}, ControllerKind::QL, negativeZero);
    EXPECT_FALSE(a.controllers.Holds<QL>());
    EXPECT_EQ(&a.controllers.Peek<QL>(), &b.controllers.Peek<QL>());
    EXPECT_EQ(&a.controllers.Peek<QL>(), s.world.FreshFor(zero).Get<QL>().get());
    // A signed zero shows in the records: the two are never one.
    EXPECT_NE(&a.controllers.Peek<QL>(), &c.controllers.Peek<QL>());
    EXPECT_TRUE(std::signbit(c.controllers.Peek<QL>().Epsilon()));
}

TEST(ControllerSetTest, AChangeIsTheSetsOwnAndACopySharesUntilItChanges) {
    SmallWorld s;
    Agent& leader = s.AddAgent({10, 10}, ControllerKind::EGreedy);
    const EGreedy& fresh = leader.controllers.Peek<EGreedy>();
    leader.controllers.Mutable<EGreedy>().Update(12, 3, 1.0, 12, 3);
    EXPECT_TRUE(leader.controllers.Holds<EGreedy>());
    EXPECT_EQ(fresh.ActionValue(12, 3, false), 0.0) << "the fresh one never changes";
    EXPECT_EQ(leader.controllers.Peek<EGreedy>().ActionValue(12, 3, false), 1.0);

    ControllerSet follower = leader.controllers;
    EXPECT_TRUE(follower.Shares<EGreedy>(leader.controllers));
    follower.Mutable<EGreedy>().Update(12, 3, 0.0, 12, 3);
    EXPECT_FALSE(follower.Shares<EGreedy>(leader.controllers));
    EXPECT_EQ(leader.controllers.Peek<EGreedy>().ActionValue(12, 3, false), 1.0);
    EXPECT_EQ(follower.Peek<EGreedy>().ActionValue(12, 3, false), 0.5);
    // Nothing of any other kind was made or copied.
    EXPECT_FALSE(follower.Holds<QL>());
    EXPECT_FALSE(leader.controllers.Holds<OFFPMC>());
}

// The straightforward form: every kind the set's own from the start, every copy deep.
TEST(ControllerSetTest, OnTheReferencePathsEveryControllerIsTheSetsOwn) {
    test::TempDir dir;
    World world(dir.Str(), PathMode::Reference);
    const FreshControllers& fresh = world.FreshFor({});
    ControllerSet a(fresh, ControllerSet::Holding::Own), b(fresh, ControllerSet::Holding::Own);
    EXPECT_TRUE(a.Holds<EGreedy>() && a.Holds<External>() && a.Holds<ActorCriticRS>());
    a.Mutable<Sarsa>().Update(12, 3, 1.0, 12, 3);
    const Sarsa* before = &b.Peek<Sarsa>();
    b.DeepCopyFrom(a);
    EXPECT_EQ(&b.Peek<Sarsa>(), before) << "the records overwritten in place";
    EXPECT_EQ(b.Peek<Sarsa>().ActionValue(12, 3, false), a.Peek<Sarsa>().ActionValue(12, 3, false));
    EXPECT_FALSE(b.Shares<Sarsa>(a));
}

// After every main tick of a usual world each follower holds its leader's controller, and the
// agents hold controllers of the world's kind only, fewer than there are agents.
TEST(ControllerSetTest, AUsualWorldHoldsOneControllerPerSwarm) {
    test::TempDir dir;
    Ecosystem e(dir.Str());
    StartSettings settings;
    settings.controllerKind = ControllerKind::TabQL;
    settings.seed = 3;
    ASSERT_FALSE(e.Start(settings).has_value());
    int followers = 0;
    for (int tick = 0; tick < 200; ++tick) {
        e.MainTick();
        std::map<int, const Agent*> agents;
        for (const auto& o : e.GetWorld().Objects()) {
            if (o->kind == ObjectKind::Agent) agents[o->objectId] = static_cast<const Agent*>(o.get());
        }
        std::set<const TabQL*> held;
        for (const auto& [id, agent] : agents) {
            const ControllerSet& c = agent->controllers;
            EXPECT_FALSE(c.Holds<QL>() || c.Holds<TabSarsa>() || c.Holds<External>());
            if (c.Holds<TabQL>()) held.insert(&c.Peek<TabQL>());
            const Perception& p = agent->perception;
            if (!p.inSwarm || p.isLeader || !agents.contains(p.leaderId)) continue;
            ++followers;
            EXPECT_TRUE(c.Shares<TabQL>(agents[p.leaderId]->controllers)) << "tick " << tick;
        }
        EXPECT_LT(held.size(), agents.size()) << "tick " << tick;
    }
    EXPECT_GT(followers, 1000);
}

}  // namespace
}  // namespace ecosim
