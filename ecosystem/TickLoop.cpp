/*
 * Drives a world without timers: each main tick runs until no agent is waiting for an outside
 * choice, and then the hooks and any due environment tick follow.
 */
#include "ecosystem/TickLoop.h"

#include <stdexcept>

#include "ecosystem/Ecosystem.h"

namespace ecosim {

long long RunTicks(Ecosystem& ecosystem, long long count, const TickLoopHooks& hooks) {
    long long run = 0;
    while (run < count && !(hooks.stop && hooks.stop())) {
        Agent* pending = ecosystem.BeginMainTick();
        while (pending != nullptr) {
            if (!hooks.decide) {
                throw std::logic_error("a choice from outside the world is asked for, and "
                                       "nothing is there to make it");
            }
            const ExternalDecision decision = hooks.decide(*pending);
            // One tick may ask for several choices, so this returns the next waiting agent, or
            // null once the tick is complete.
            pending = ecosystem.ResumeMainTick(decision.behaviour, decision.report);
        }
        ++run;
        AfterMainTick(ecosystem, hooks);
    }
    return run;
}

void AfterMainTick(Ecosystem& ecosystem, const TickLoopHooks& hooks) {
    const long long tick = ecosystem.MainTicks();
    if (hooks.afterMainTick) hooks.afterMainTick(tick);
    // The ecosystem keeps this count, so splitting ticks over several calls does not move the
    // environment tick.
    if (ecosystem.TicksSinceEnvironment() >= Ecosystem::kMainTicksPerEnvironmentTick) {
        ecosystem.EnvironmentTick();
        if (hooks.afterEnvironmentTick) hooks.afterEnvironmentTick(tick);
    }
    if (hooks.atTickEnd) hooks.atTickEnd(tick);
}

}  // namespace ecosim
