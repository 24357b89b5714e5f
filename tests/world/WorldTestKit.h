#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tests/common/GeneratorStates.h"
#include "tests/common/TempDir.h"
#include "world/Adversary.h"
#include "world/Agent.h"
#include "world/Tower.h"
#include "world/World.h"

// Small hand-built worlds, and the controllers of their objects.

namespace ecosim::test {

// A world of the given bounds in its own temporary working directory, with its data folder
// prepared. Objects are numbered in the order they are added.
struct SmallWorld {
    explicit SmallWorld(int width = 400, int height = 300) : world(dir.Str()) {
        world.SetBounds(width, height);
        world.Folder().Prepare();
    }

    Agent& AddAgent(Vector2D position, ControllerKind kind = ControllerKind::EGreedy,
                    const AgentParameters& parameters = {}) {
        return static_cast<Agent&>(world.Append(std::make_unique<Agent>(
            world, position, 2, world.TakeObjectId(), kind, parameters)));
    }
    Tower& AddTower(Vector2D position) {
        return static_cast<Tower&>(
            world.Append(std::make_unique<Tower>(world, position, 4, world.TakeObjectId())));
    }
    Adversary& AddAdversary(Vector2D position) {
        return static_cast<Adversary&>(
            world.Append(std::make_unique<Adversary>(world, position, 4, world.TakeObjectId())));
    }

    TempDir dir;
    World world;
};

// An object's controller of class T, to read, and to change (its own copy).
template <class T>
const T& ControllerOf(const RLObject& object) {
    return dynamic_cast<const Agent&>(object).controllers.Peek<T>();
}
template <class T>
T& ChangeController(RLObject& object) {
    return dynamic_cast<Agent&>(object).controllers.Mutable<T>();
}

}  // namespace ecosim::test
