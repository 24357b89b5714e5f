#pragma once

#include <string>

namespace ecosim {

class Ecosystem;

// What would keep ecosim-run from making a window's run again, record for record. The
// runner starts from an empty world, keeps the population switches it was given and has
// the environment tick right after every 25th main tick; a window's run may have done
// otherwise, and is told so as it goes.
class ReplayCaveats {
public:
    // At Start: objects stood in the world already (placed with the mouse, or left from a
    // run started again without Stop).
    void ObjectsBeforeStart() { objectsBeforeStart_ = true; }
    // During the run: objects placed with the mouse, a population check box changed.
    void ObjectsPlaced() { objectsPlaced_ = true; }
    void PopulationChanged() { populationChanged_ = true; }
    // As the ticks come, with the world's count of main ticks since its environment tick:
    // an environment tick before it is due or after it is overdue, and a main tick's end
    // with the environment tick overdue, are off the runner's cadence.
    void BeforeEnvironmentTick(const Ecosystem& ecosystem);
    void AtTickEnd(const Ecosystem& ecosystem);

    // Whether the runner would make the same records.
    bool None() const;
    // "It will not give the same records: ...; ...." with every reason; empty when none.
    std::string Text() const;

private:
    bool environmentOffCadence_ = false;
    bool objectsBeforeStart_ = false;
    bool objectsPlaced_ = false;
    bool populationChanged_ = false;
};

}  // namespace ecosim
