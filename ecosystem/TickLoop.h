#pragma once

#include <cstdint>
#include <functional>

#include "learning/algorithms/External.h"

namespace ecosim {

class Agent;
class Ecosystem;

// A choice made outside the world, with what its decider reported.
struct ExternalDecision {
    std::uint8_t behaviour = 0;
    ExternalReport report;
};

// What a run without timers does around its ticks; every hook may be left empty.
struct TickLoopHooks {
    // After each main tick, with the main ticks run since Start.
    std::function<void(long long tick)> afterMainTick;
    // Before and after each environment tick, with the main ticks run since Start: before
    // it, a shell gives the world what it reads there (the window, its check boxes).
    std::function<void(long long tick)> beforeEnvironmentTick;
    std::function<void(long long tick)> afterEnvironmentTick;
    // After each main tick and the environment tick that follows it, if any: a moment
    // between two ticks, where a world may be saved.
    std::function<void(long long tick)> atTickEnd;
    // Asked before each main tick; true ends the loop there.
    std::function<bool()> stop;
    // Asked for the choice of every learning leader of the external kind, in the order of
    // the steps. Without it such a choice is a std::logic_error. What it throws leaves the
    // main tick waiting for that choice (Ecosystem::PendingDecision).
    std::function<ExternalDecision(Agent& agent)> decide;
};

// Up to `count` main ticks, the environment tick following every 25th main tick since the
// last one (or Start): a world driven without timers (the runner, the Python module). The
// environment ticks fall at the same places however the ticks are split into calls, and
// after a saved world is loaded. Returns the main ticks run. Throws std::logic_error when
// a choice is pending already.
long long RunTicks(Ecosystem& ecosystem, long long count, const TickLoopHooks& hooks = {});

// What follows the steps of a main tick in such a run: the hook, after every 25th main tick
// the environment tick with its hooks, then the tick's end. For a shell that runs the steps
// itself.
void AfterMainTick(Ecosystem& ecosystem, const TickLoopHooks& hooks);

// The environment tick between its two hooks: what AfterMainTick runs when it is due, and
// what a shell whose environment keeps a clock of its own (the window at 1x) runs when that
// clock says.
void RunEnvironmentTick(Ecosystem& ecosystem, const TickLoopHooks& hooks);

// The environment's cadence: its tick is due once the 25th main tick since the last one (or
// Start) has run, and overdue once another main tick has run without it.
bool EnvironmentTickDue(const Ecosystem& ecosystem);
bool EnvironmentTickOverdue(const Ecosystem& ecosystem);
// The main ticks still to run before it is due; 0 when it is.
int MainTicksUntilEnvironment(const Ecosystem& ecosystem);

}  // namespace ecosim
