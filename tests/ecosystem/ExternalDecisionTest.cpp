// A world of the external kind: its main tick stops at every learning leader's decision and
// goes on exactly where it stopped. Decided by a built-in algorithm that keeps a learning
// state per decision (as an outside decider must, since followers take their leader's), it
// is the built-in world itself: the same world after every tick, the same swarm data and
// ethogram records. Nothing may change the world while a decision is pending.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <stdexcept>

#include "ecosystem/Ecosystem.h"
#include "ecosystem/TickLoop.h"
#include "ecosystem/Trace.h"
#include "tests/common/AlgorithmNames.h"
#include "tests/common/TempDir.h"
#include "world/Agent.h"

namespace ecosim {
namespace {

std::string TraceOf(const Ecosystem& e) {
    std::ostringstream out;
    WriteTrace(out, e, "now", e.MainTicks());
    return out.str();
}

// Decides for an external world with a controller of class C bound to the world's
// generator: one copy per learning state, found by the number of the decision that made
// it, as a follower holds the copy its leader made.
template <class C>
class Delegate {
public:
    explicit Delegate(Ecosystem& e) {
        World& world = e.GetWorld();
        states_.emplace(0, *world.FreshFor(e.Parameters()).Get<C>());
        decisions_ = &e;
    }

    ExternalDecision operator()(Agent& agent) {
        const External& held = agent.controllers.Peek<External>();
        C c = states_.at(held.LearningState());
        if (held.EpisodeEnded()) c.EndEpisode();
        const int s = agent.state;
        ExternalDecision decision;
        decision.behaviour = static_cast<std::uint8_t>(c.SelectAction(s) & 0xFF);
        for (const int action : Agent::ActionsOf(s)) {
            decision.report.probabilities.push_back(c.ActionProbability(s, action));
            decision.report.values.push_back(c.ActionValue(s, action, false));
        }
        // The world's own lastReward: the reward of this agent's previous learning tick.
        c.Update(agent.previousState, agent.previousBehaviour, agent.lastReward, s,
                 decision.behaviour);
        decision.report.summary = c.GreedyValueSum();
        states_.insert_or_assign(decisions_->Decisions() + 1, c);
        return decision;
    }

private:
    std::map<long long, C> states_;
    const Ecosystem* decisions_;
};

struct ARun {
    explicit ARun(ControllerKind kind, PathMode paths) : e(dir.Str(), paths) {
        e.SetFlushRecordsEveryTick(false);
        StartSettings settings;
        settings.controllerKind = kind;
        settings.seed = 515;
        settings.parameters.epsilon = 0.2;
        EXPECT_EQ(e.Start(settings), std::nullopt);
    }
    // The records but the RMS files, which the external kind does not write.
    std::map<std::string, std::string> Records() {
        e.FlushRecords();
        auto files = test::FolderContents(dir / "Program_Data");
        std::erase_if(files, [](const auto& file) { return file.first.starts_with("RMS_"); });
        return files;
    }
    test::TempDir dir;
    Ecosystem e;
};

template <class C>
void ExpectTheBuiltInWorld(PathMode paths) {
    ARun builtIn(kKindOf<C>, paths), external(ControllerKind::External, paths);
    Delegate<C> delegate(external.e);
    TickLoopHooks hooks;
    hooks.decide = [&](Agent& agent) { return delegate(agent); };
    for (int tick = 1; tick <= 400; ++tick) {
        RunTicks(builtIn.e, 1);
        RunTicks(external.e, 1, hooks);
        ASSERT_EQ(TraceOf(external.e), TraceOf(builtIn.e)) << "after tick " << tick;
    }
    EXPECT_GT(external.e.Decisions(), 400);
    const auto records = builtIn.Records();
    EXPECT_GT(records.size(), 6u);
    EXPECT_EQ(external.Records(), records);
    EXPECT_FALSE(test::FolderContents(external.dir / "Program_Data").contains("RMS_0.txt"));
}

template <class C>
class DelegatedTest : public ::testing::Test {};
using ValueKinds = ::testing::Types<EGreedy, OFFPMC, OPMC, QL, Sarsa, TabSarsa, TabQL>;
TYPED_TEST_SUITE(DelegatedTest, ValueKinds);

TYPED_TEST(DelegatedTest, IsTheBuiltInWorldOnBothPaths) {
    for (const PathMode paths : {PathMode::Fast, PathMode::Reference}) {
        SCOPED_TRACE(paths == PathMode::Fast ? "fast" : "reference");
        ExpectTheBuiltInWorld<TypeParam>(paths);
    }
}

// Run to its first decision.
struct Pending : ARun {
    Pending() : ARun(ControllerKind::External, PathMode::Fast) {
        for (int tick = 0; tick < 50 && agent == nullptr; ++tick) {
            agent = e.BeginMainTick();
            if (agent == nullptr) AfterMainTick(e, {});
        }
        EXPECT_NE(agent, nullptr);
    }
    Agent* agent = nullptr;
};

TEST(ExternalDecisionTest, NothingChangesTheWorldWhileADecisionIsPending) {
    Pending p;
    const std::string before = TraceOf(p.e);
    const struct {
        const char* name;
        std::function<void(Ecosystem&)> change;
    } changes[] = {
        {"main tick", [](Ecosystem& e) { e.MainTick(); }},
        {"new main tick", [](Ecosystem& e) { e.BeginMainTick(); }},
        {"environment tick", [](Ecosystem& e) { e.EnvironmentTick(); }},
        {"agent placed", [](Ecosystem& e) { e.PlaceAgent({50, 50}, e.Parameters()); }},
        {"adversary placed", [](Ecosystem& e) { e.PlaceAdversary({50, 50}); }},
        {"tick loop", [](Ecosystem& e) { RunTicks(e, 1); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.change(p.e), std::logic_error);
        EXPECT_EQ(TraceOf(p.e), before);
        EXPECT_EQ(p.e.PendingDecision(), p.agent);
    }
    EXPECT_NE(p.e.Start({}), std::nullopt);
    EXPECT_EQ(TraceOf(p.e), before);
}

TEST(ExternalDecisionTest, ABadChoiceIsRefusedAndTheDecisionStaysOpen) {
    Pending p;
    const std::string before = TraceOf(p.e);
    EXPECT_THROW(p.e.ResumeMainTick(0, {}), std::invalid_argument);  // offered nowhere
    EXPECT_THROW(p.e.ResumeMainTick(13, {}), std::invalid_argument);
    EXPECT_THROW(p.e.ResumeMainTick(3, {0.0, {1.0}, {}}), std::invalid_argument);
    EXPECT_EQ(TraceOf(p.e), before);
    EXPECT_EQ(p.e.PendingDecision(), p.agent);
    EXPECT_EQ(p.e.Decisions(), 0);

    // Search, which every state offers, completes it; the tick goes on.
    const int id = p.agent->objectId;
    Agent* next = p.e.ResumeMainTick(3, {});
    EXPECT_EQ(p.e.Decisions(), 1);
    EXPECT_NE(next, p.agent);
    for (const auto& o : p.e.GetWorld().Objects()) {
        if (o->objectId == id) {
            EXPECT_EQ(o->CurrentBehaviour(), 3);
        }
    }
}

// A decider that fails leaves the tick waiting for that decision; given then, the tick ends
// as it would have.
TEST(ExternalDecisionTest, ATickLeftByAFailingDeciderGoesOnWhereItStopped) {
    ARun straight(ControllerKind::External, PathMode::Fast), interrupted(ControllerKind::External,
                                                                       PathMode::Fast);
    auto search = [](Agent&) { return ExternalDecision{3, {}}; };
    int asked = 0;
    TickLoopHooks failing;
    failing.decide = [&](Agent& agent) {
        if (++asked == 5) throw std::runtime_error("the decider failed");
        return search(agent);
    };
    TickLoopHooks searching;
    searching.decide = search;
    RunTicks(straight.e, 30, searching);
    EXPECT_THROW(RunTicks(interrupted.e, 30, failing), std::runtime_error);
    ASSERT_NE(interrupted.e.PendingDecision(), nullptr);
    const long long tick = interrupted.e.MainTicks();
    Agent* pending = interrupted.e.PendingDecision();
    while (pending != nullptr) pending = interrupted.e.ResumeMainTick(3, {});
    AfterMainTick(interrupted.e, {});
    RunTicks(interrupted.e, 30 - tick - 1, searching);
    EXPECT_EQ(TraceOf(interrupted.e), TraceOf(straight.e));
    EXPECT_EQ(interrupted.Records(), straight.Records());
}

}  // namespace
}  // namespace ecosim
