// The loop of a world driven without timers: the environment tick follows every 25th main
// tick since Start, however the ticks are split into calls, and a stop ends it between ticks.

#include <gtest/gtest.h>

#include <sstream>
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

}  // namespace
}  // namespace ecosim
