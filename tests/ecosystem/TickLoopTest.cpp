// The loop of a world driven without timers: the environment tick follows every 25th main
// tick since Start, however the ticks are split into calls, and a stop ends it between ticks;
// a shell with a clock of its own for the environment asks the loop when its tick is due.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ecosystem/Ecosystem.h"
#include "ecosystem/TickLoop.h"
#include "ecosystem/Trace.h"

namespace ecosim {
namespace {

std::string TraceOf(const Ecosystem& ecosystem) {
    std::ostringstream out;
    WriteTrace(out, ecosystem, "now", ecosystem.MainTicks());
    return out.str();
}

TEST(TickLoopTest, SplitCallsRunTheSameWorldAsOne) {
    StartSettings settings;
    settings.controllerKind = ControllerKind::QL;
    settings.seed = 11;
    Ecosystem whole("", PathMode::Fast, RecordKeeping::Off), split("", PathMode::Fast, RecordKeeping::Off);
    ASSERT_EQ(whole.Start(settings), std::nullopt);
    ASSERT_EQ(split.Start(settings), std::nullopt);

    std::vector<long long> environmentTicks;
    TickLoopHooks hooks;
    hooks.afterEnvironmentTick = [&](long long tick) { environmentTicks.push_back(tick); };
    EXPECT_EQ(RunTicks(whole, 60, hooks), 60);
    EXPECT_EQ(environmentTicks, (std::vector<long long>{25, 50}));

    for (const long long part : {7, 0, 18, 1, 34}) EXPECT_EQ(RunTicks(split, part), part);
    EXPECT_EQ(split.MainTicks(), 60);
    EXPECT_EQ(TraceOf(split), TraceOf(whole));
}

TEST(TickLoopTest, AStopEndsTheLoopBeforeTheNextTick) {
    Ecosystem ecosystem("", PathMode::Fast, RecordKeeping::Off);
    ASSERT_EQ(ecosystem.Start({}), std::nullopt);
    long long mainTicksSeen = 0;
    TickLoopHooks hooks;
    hooks.afterMainTick = [&](long long tick) { mainTicksSeen = tick; };
    hooks.stop = [&] { return ecosystem.MainTicks() == 5; };
    EXPECT_EQ(RunTicks(ecosystem, 100, hooks), 5);
    EXPECT_EQ(mainTicksSeen, 5);
    EXPECT_EQ(RunTicks(ecosystem, 100, hooks), 0);
}

TEST(TickLoopTest, TheEnvironmentTickIsDueAfterThe25thMainTickAndOverdueAfterThe26th) {
    const struct {
        int mainTicks;  // since Start, with no environment tick
        bool due, overdue;
        int until;
    } cases[] = {{0, false, false, 25}, {24, false, false, 1}, {25, true, false, 0},
                 {26, true, true, 0},   {40, true, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mainTicks);
        Ecosystem ecosystem("", PathMode::Fast, RecordKeeping::Off);
        ASSERT_EQ(ecosystem.Start({}), std::nullopt);
        for (int i = 0; i < c.mainTicks; ++i) ecosystem.MainTick();
        EXPECT_EQ(EnvironmentTickDue(ecosystem), c.due);
        EXPECT_EQ(EnvironmentTickOverdue(ecosystem), c.overdue);
        EXPECT_EQ(MainTicksUntilEnvironment(ecosystem), c.until);
        ecosystem.EnvironmentTick();
        EXPECT_EQ(MainTicksUntilEnvironment(ecosystem), 25) << "the count starts again";
    }
}

// Before the environment tick a shell gives the world what it reads there; after it, it
// shows what the tick did.
TEST(TickLoopTest, TheEnvironmentTicksHooksComeEitherSideOfIt) {
    Ecosystem ecosystem("", PathMode::Fast, RecordKeeping::Off);
    ASSERT_EQ(ecosystem.Start({}), std::nullopt);
    std::vector<std::string> seen;
    TickLoopHooks hooks;
    hooks.beforeEnvironmentTick = [&](long long tick) {
        seen.push_back("before " + std::to_string(tick) + " at " +
                       std::to_string(ecosystem.TicksSinceEnvironment()));
    };
    hooks.afterEnvironmentTick = [&](long long tick) {
        seen.push_back("after " + std::to_string(tick) + " at " +
                       std::to_string(ecosystem.TicksSinceEnvironment()));
    };
    EXPECT_EQ(RunTicks(ecosystem, 30, hooks), 30);
    // On a clock of its own the environment may come at any count.
    RunEnvironmentTick(ecosystem, hooks);
    EXPECT_EQ(seen, (std::vector<std::string>{"before 25 at 25", "after 25 at 0",
                                              "before 30 at 5", "after 30 at 0"}));
}

}  // namespace
}  // namespace ecosim
