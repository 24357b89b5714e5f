// What would keep ecosim-run from making a window's run again: the environment off the
// runner's cadence, objects placed, a population switch changed, each said in the order
// the report gives them.
#include <gtest/gtest.h>

#include <functional>

#include "app/session/ReplayCaveats.h"
#include "ecosystem/Ecosystem.h"
#include "ecosystem/TickLoop.h"

namespace ecosim {
namespace {

// The moments a window's clock tells its caveats of.
TickLoopHooks Watching(ReplayCaveats& caveats, const Ecosystem& ecosystem) {
    // Both hooks capture by reference, so the caveats and the ecosystem must outlive the hooks
    // returned; the cases below pass them straight to a call that is over before either goes.
    TickLoopHooks hooks;
    hooks.beforeEnvironmentTick = [&](long long) { caveats.BeforeEnvironmentTick(ecosystem); };
    hooks.atTickEnd = [&](long long) { caveats.AtTickEnd(ecosystem); };
    return hooks;
}

// Main ticks with the environment on a clock of its own, as at 1x.
void TicksAlone(Ecosystem& ecosystem, ReplayCaveats& caveats, int count) {
    // MainTick called directly goes round the tick loop, so no environment tick comes with it, and
    // AtTickEnd, otherwise told by a hook, has to be called by hand.
    for (int i = 0; i < count; ++i) {
        ecosystem.MainTick();
        caveats.AtTickEnd(ecosystem);
    }
}

// An environment tick is due right after every 25th main tick. 24 main ticks before it are too
// few, and a 26th without it is one too many, even when no environment tick ever comes.
TEST(ReplayCaveatsTest, TheEnvironmentOffTheRunnersCadenceIsSaid) {
    const struct {
        const char* name;
        std::function<void(Ecosystem&, ReplayCaveats&)> ticks;
        bool offCadence;
    } cases[] = {
        {"the tick loop's own", [](Ecosystem& e, ReplayCaveats& c) { RunTicks(e, 80, Watching(c, e)); },
         false},
        {"the 1x timer on time",
         [](Ecosystem& e, ReplayCaveats& c) {
             // The tick after main tick 25 is on time, and the 10 that follow end at 35, short of
             // the next one due at 50.
             TicksAlone(e, c, 25);
             RunEnvironmentTick(e, Watching(c, e));
             TicksAlone(e, c, 10);
         },
         false},
        {"the 1x timer early",
         [](Ecosystem& e, ReplayCaveats& c) {
             TicksAlone(e, c, 24);
             RunEnvironmentTick(e, Watching(c, e));
         },
         true},
        {"the 1x timer late, a main tick past due",
         [](Ecosystem& e, ReplayCaveats& c) { TicksAlone(e, c, 26); }, true},
        {"the loop taking over a tick late",
         [](Ecosystem& e, ReplayCaveats& c) {
             // The environment tick due after 25 is left out, so the loop starts with main tick 26
             // already past due.
             TicksAlone(e, c, 25);
             RunTicks(e, 1, Watching(c, e));
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ecosystem ecosystem("", PathMode::Fast, RecordKeeping::Off);
        ASSERT_EQ(ecosystem.Start({}), std::nullopt);
        ReplayCaveats caveats;
        c.ticks(ecosystem, caveats);
        EXPECT_EQ(caveats.None(), !c.offCadence);
        EXPECT_EQ(caveats.Text().find("at 1x the environment ticks followed their own clock, not "
                                      "every 25th main tick") != std::string::npos,
                  c.offCadence)
            << caveats.Text();
    }
}

TEST(ReplayCaveatsTest, EveryReasonIsSaidInOneSentence) {
    // The three reasons are told in the reverse of the order expected, so the order must come from
    // Text and not from the calls.
    ReplayCaveats caveats;
    EXPECT_TRUE(caveats.None());
    EXPECT_EQ(caveats.Text(), "");
    caveats.PopulationChanged();
    EXPECT_EQ(caveats.Text(),
              "It will not give the same records: a population check box was changed.");
    caveats.ObjectsPlaced();
    caveats.ObjectsBeforeStart();
    EXPECT_FALSE(caveats.None());
    EXPECT_EQ(caveats.Text(),
              "It will not give the same records: objects were in the world before Start; "
              "objects were placed with the mouse; a population check box was changed.");
}

}  // namespace
}  // namespace ecosim
