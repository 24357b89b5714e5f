#pragma once

// Checkpoints of real worlds with one value changed to one no run makes, their checksums
// made right: what every reader of checkpoints (the runner, Python, the window) must refuse.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ecosystem/Checkpoint.h"
#include "ecosystem/TickLoop.h"
#include "tests/common/CheckpointBytes.h"
#include "tests/common/TempDir.h"
#include "world/Agent.h"

namespace ecosim::test {

template <class T>
T& FirstObject(Ecosystem& ecosystem) {
    for (auto& object : ecosystem.GetWorld().objects) {
        if (auto* found = dynamic_cast<T*>(object.get())) return *found;
    }
    throw std::logic_error("no such object");
}

// A world of the kind from seed 2024, run for `ticks` main ticks with its records in `dir`,
// changed by `change`, saved into `file` with its bytes changed by `forge`, its run's
// command `command`. Its records stay as they were at the save.
inline void SaveForged(const std::string& dir, const std::string& file, ControllerKind kind,
                       long long ticks, const std::function<void(Ecosystem&)>& change,
                       const std::function<void(std::string&, Ecosystem&)>& forge,
                       const std::vector<std::string>& command = {"--ticks", "300"}) {
    std::string bytes;
    {
        Ecosystem ecosystem(dir);
        StartSettings settings;
        settings.controllerKind = kind;
        settings.seed = 2024;
        if (ecosystem.Start(settings)) throw std::runtime_error("the world does not start");
        RunTicks(ecosystem, ticks);
        if (change) change(ecosystem);
        if (EncodeCheckpoint(ecosystem, command, bytes)) throw std::runtime_error("not saved");
        if (forge) forge(bytes, ecosystem);
        ecosystem.FlushRecords();
    }
    WriteBytes(file, bytes);
}

// The algorithm of the run tables' statement of the run set to `kind`: the byte before the
// run's five parameters and seed, which only that statement holds in this order.
inline void ForgeRunTablesAlgorithm(std::string& bytes, const Ecosystem& ecosystem, std::uint8_t kind) {
    const AgentParameters& p = ecosystem.parameters;
    const std::size_t at = FindInWorld(bytes, BytesOf(p.alpha) + BytesOf(p.epsilon) + BytesOf(p.discountRate) +
                                                  BytesOf(p.lambda) + BytesOf(p.beta) + BytesOf(ecosystem.seed));
    Forge(bytes, at - 1, std::string(1, static_cast<char>(kind)));
}

}  // namespace ecosim::test
