#include "ecosystem/TickLoop.h"

#include "ecosystem/Ecosystem.h"

namespace ecosim {

long long RunTicks(Ecosystem& ecosystem, long long count, const TickLoopHooks& hooks) {
    long long run = 0;
    while (run < count && !(hooks.stop && hooks.stop())) {
        ecosystem.MainTick();
        ++run;
        const long long tick = ecosystem.mainTicks;
        if (hooks.afterMainTick) hooks.afterMainTick(tick);
        if (ecosystem.ticksSinceEnvironment >= Ecosystem::kMainTicksPerEnvironmentTick) {
            ecosystem.EnvironmentTick();
            if (hooks.afterEnvironmentTick) hooks.afterEnvironmentTick(tick);
        }
        if (hooks.atTickEnd) hooks.atTickEnd(tick);
    }
    return run;
}

}  // namespace ecosim
