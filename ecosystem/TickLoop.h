#pragma once

#include <functional>

namespace ecosim {

class Ecosystem;

// What a run without timers does around its ticks; every hook may be left empty.
struct TickLoopHooks {
    // After each main tick, and after each environment tick, with the main ticks run since
    // Start.
    std::function<void(long long tick)> afterMainTick;
    std::function<void(long long tick)> afterEnvironmentTick;
    // After each main tick and the environment tick that follows it, if any: a moment
    // between two ticks, where a world may be saved.
    std::function<void(long long tick)> atTickEnd;
    // Asked before each main tick; true ends the loop there.
    std::function<bool()> stop;
};

// Up to `count` main ticks, the environment tick following every 25th main tick since the
// last one (or Start): a world driven without timers (the runner, the Python module). The
// environment ticks fall at the same places however the ticks are split into calls, and
// after a saved world is loaded. Returns the main ticks run.
long long RunTicks(Ecosystem& ecosystem, long long count, const TickLoopHooks& hooks = {});

}  // namespace ecosim
