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
    for (auto& object : ecosystem.GetWorld().Objects()) {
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
    const AgentParameters& p = ecosystem.Parameters();
    const std::size_t at = FindInWorld(bytes, BytesOf(p.alpha) + BytesOf(p.epsilon) + BytesOf(p.discountRate) +
                                                  BytesOf(p.lambda) + BytesOf(p.beta) + BytesOf(ecosystem.Seed()));
    Forge(bytes, at - 1, std::string(1, static_cast<char>(kind)));
}

// Where the shell's run state holds its seed: the one place where the seed is followed by
// the Start's parameters. The lamps and the population options lie before it; the counts,
// then the world's size and object counter, after it.
inline std::size_t ShellSeedAt(const std::string& bytes, const Ecosystem& ecosystem) {
    const AgentParameters& p = ecosystem.Parameters();
    return FindInWorld(bytes, BytesOf(ecosystem.Seed()) + BytesOf(p.alpha) + BytesOf(p.epsilon) +
                                  BytesOf(p.discountRate) + BytesOf(p.lambda) + BytesOf(p.beta));
}

// The run state's value `offset` bytes from its seed replaced by `value`, after a check
// that it held `was` there (so that a change of the layout fails here, not as a wrong case).
template <class T>
void ForgeShellValue(std::string& bytes, const Ecosystem& ecosystem, long offset, T was, T value) {
    const std::size_t at = ShellSeedAt(bytes, ecosystem) + offset;
    if (ValueAt<T>(bytes, at) != was) throw std::logic_error("the run state is laid out otherwise");
    Forge(bytes, at, BytesOf(value));
}

// Offsets from the seed: the four lamps and the three population options lie before it,
// then come the seed, the five parameters and the counts, then the world's fields.
inline constexpr long kWindyLampFromSeed = -3 - 16 + 4;
inline constexpr long kMainTicksFromSeed = 4 + 40;
inline constexpr long kEpisodesFromSeed = kMainTicksFromSeed + 8;
inline constexpr long kObjectCounterFromSeed = kEpisodesFromSeed + 8 + 4 + 8 + 4 + 4;

}  // namespace ecosim::test
