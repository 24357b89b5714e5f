// An agent's whole step: roles, learning ticks and the run records they write.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/world/WorldTestKit.h"

namespace ecosim {
namespace {

using test::ControllerOf;
using test::SmallWorld;

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// With no exploration and every value 0 a leader in state 12 flees (the last action), and
// its follower closes in: the swarm stays together and in state 12 for many ticks.
class AgentStepTest : public testing::Test {
protected:
    AgentStepTest() {
        for (Agent* agent : {&a, &b}) agent->environment = {};
    }
    std::optional<std::string> Record(const std::string& name) { return s.world.Folder().Read(name); }

    SmallWorld s{400, 300};
    Agent& a = s.AddAgent({100, 100}, ControllerKind::EGreedy, {.epsilon = 0.0});
    Agent& b = s.AddAgent({110, 100}, ControllerKind::EGreedy, {.epsilon = 0.0});
};

TEST_F(AgentStepTest, UpdateReceivesTheRewardOfThePreviousLearningTick) {
    // First learning tick: the reward of the initial Search is 0.5, but Update gets 0.0.
    a.Step();
    EXPECT_TRUE(a.perception.isLeader && a.perception.inSwarm);
    EXPECT_EQ(a.state, 12);
    EXPECT_EQ(a.behaviour, behaviour::kFlee);
    EXPECT_EQ(a.lastReward, 0.5);
    EXPECT_EQ(ControllerOf<EGreedy>(a).ActionValue(12, behaviour::kSearch, false), 0.0);
    b.Step();
    EXPECT_EQ(b.behaviour, behaviour::kFlee);
    EXPECT_FALSE(b.perception.isLeader);

    // Second: Flee earns the baseline 0, and Update gets the 0.5 of the first tick.
    a.Step();
    EXPECT_EQ(a.lastReward, 0.0);
    EXPECT_EQ(ControllerOf<EGreedy>(a).ActionValue(12, behaviour::kFlee, false), 0.5);
    EXPECT_EQ(a.rewardSamples, 2.0);
    EXPECT_EQ(a.meanReward, 0.25);

    // A follower learns nothing of its own.
    EXPECT_EQ(b.rewardSamples, 0.0);
    EXPECT_EQ(b.lastReward, 0.0);
}

TEST_F(AgentStepTest, AnEpisodeEndWhileFollowingIsRecordedOnceTheAgentLeads) {
    a.Step();
    b.Step();
    ASSERT_FALSE(b.perception.isLeader);
    ASSERT_EQ(b.perception.swarmNumber, 0);
    const std::string ethogram = EthogramFileName(0);
    ASSERT_EQ(Lines(Record(ethogram).value_or("")), 7);  // a's block for state 12

    b.MarkEpisodeEnded();
    b.Step();
    EXPECT_TRUE(b.episodeEnded) << "a follower keeps the mark";
    EXPECT_EQ(Record(SwarmDataFileName(0)), std::nullopt);
    EXPECT_EQ(Record(SwarmDataFileName(1)), std::nullopt);

    // The leader leaves; b now leads a newcomer and learns, under the number it copied.
    a.position = {350, 250};
    s.AddAgent(b.position + Vector2D{5, 0});
    b.behaviour = behaviour::kSearch;  // rewarded 0.5 at this learning tick
    b.Step();
    EXPECT_TRUE(b.perception.isLeader && b.perception.inSwarm);
    EXPECT_EQ(b.perception.swarmNumber, 0);
    EXPECT_EQ(Lines(Record(ethogram).value_or("")), 14);
    EXPECT_TRUE(b.episodeEnded) << "the record waits for a step that begins as a leader";
    EXPECT_EQ(Record(SwarmDataFileName(0)), std::nullopt);

    b.Step();
    EXPECT_FALSE(b.episodeEnded);
    EXPECT_EQ(Record(SwarmDataFileName(0)), "0 0.5\r\n");
    EXPECT_EQ(Record(RmsFileName(0)), "0\r\n");
    EXPECT_EQ(Record(SwarmDataFileName(1)), std::nullopt);
    EXPECT_EQ(Record(RmsFileName(1)), std::nullopt);
    EXPECT_EQ(Lines(Record(ethogram).value_or("")), 21);

    // One record per episode end.
    b.Step();
    EXPECT_EQ(Record(SwarmDataFileName(0)), "0 0.5\r\n");
}

TEST_F(AgentStepTest, ALoneAgentWritesNothingAndLearnsNothing) {
    b.position = {300, 250};
    a.MarkEpisodeEnded();
    for (int tick = 0; tick < 5; ++tick) a.Step();
    EXPECT_FALSE(a.perception.inSwarm);
    EXPECT_TRUE(a.episodeEnded);
    EXPECT_EQ(a.behaviour, behaviour::kSearch);
    EXPECT_EQ(a.rewardSamples, 0.0);
    EXPECT_TRUE(test::FolderContents(s.world.Folder().Path()).empty());
    for (int state = 0; state < 17; ++state) {
        for (const double v : ControllerOf<EGreedy>(a).Entry(state).values) EXPECT_EQ(v, 0.0);
    }
}

// The record of an episode end: the summary is taken before EndEpisode (the reward mean
// restarts there), and only controllers with action values write an RMS line and take
// their mean value.
TEST(AgentRecordsTest, EpisodeRecordOfEachKindOfController) {
    struct Case {
        ControllerKind kind;
        const char* swarmData;
        std::optional<std::string> rms;
        double meanActionValue;
    };
    const Case cases[] = {
        // The one Update, of reward 1, made the value of (12, Search) 1 of 123 values.
        {ControllerKind::EGreedy, "1 0.5\r\n", "0.090167\r\n", 1.0 / 123},
        // Q-learning moved it by alpha = 0.1.
        {ControllerKind::QL, "0.1 0.5\r\n", "0.0090167\r\n", 0.1 / 123},
        {ControllerKind::RCInc, "1 0.5\r\n", std::nullopt, 0.0},
        {ControllerKind::ActorCritic, "1 0.5\r\n", std::nullopt, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(InfoOf(c.kind).name));
        SmallWorld w(400, 300);
        Agent& leader = w.AddAgent({100, 100}, c.kind);
        Agent& follower = w.AddAgent({110, 100}, c.kind);
        leader.lastReward = 1.0;  // what the first Update receives
        leader.Step();            // rewards the initial Search with 0.5
        follower.Step();
        leader.MarkEpisodeEnded();
        leader.Step();
        EXPECT_FALSE(leader.episodeEnded);
        EXPECT_EQ(w.world.Folder().Read(SwarmDataFileName(0)), c.swarmData);
        EXPECT_EQ(w.world.Folder().Read(RmsFileName(0)), c.rms);
        EXPECT_DOUBLE_EQ(leader.meanActionValue, c.meanActionValue);
    }
}

TEST(AgentRecordsTest, WithoutADataFolderTheStepWritesNothing) {
    test::TempDir dir;
    World world(dir.Str());  // its data folder is never prepared
    world.SetBounds(400, 300);
    auto& leader = static_cast<Agent&>(world.Append(std::make_unique<Agent>(
        world, Vector2D{100, 100}, 2, world.TakeObjectId(), ControllerKind::RCIRS, AgentParameters{})));
    world.Append(std::make_unique<Agent>(world, Vector2D{110, 100}, 2, world.TakeObjectId(),
                                         ControllerKind::RCIRS, AgentParameters{}));
    for (int tick = 0; tick < 3; ++tick) {
        if (tick == 2) leader.MarkEpisodeEnded();
        for (auto& o : world.Objects()) o->Step();
    }
    EXPECT_FALSE(leader.episodeEnded);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
}  // namespace ecosim
