#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <array>
#include <filesystem>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ecosystem/RunManifest.h"
#include "python/binding/AgentCycle.h"
#include "python/binding/WorkerPool.h"
#include "ecosystem/RunSettings.h"

namespace ecosim::python {

namespace py = pybind11;

// The seeds of a vector's runs: world i's k-th run takes the (i + k * worlds)-th. Either
// first, first + 1, ... without end (modulo 2^32), or a list that ends.
struct SeedSequence {
    std::uint32_t first = 0;
    std::optional<std::vector<std::uint32_t>> list;

    std::optional<std::uint32_t> At(std::uint64_t index) const;
};

// Many "external" worlds, each an AgentCycle, advanced together on a pool of threads while
// the interpreter lock is let go: every step gives each waiting world its action and runs
// it to its next selection; a world whose run has ended starts its next run at once, with
// the next seed of its sequence, or waits no more when the sequence has ended. Python gets
// one batch at a time, as NumPy arrays, one row per waiting world in the order of the
// worlds.
class VectorWorlds {
public:
    // settings: those of every run but its seed and folder (a ValueError in World's words
    // when they make no run); records: the folder under which each run gets a folder of its
    // own, LABEL_seedSEED ("external" without a label), with its manifest, or none for no
    // records.
    VectorWorlds(int worlds, long long ticks, SeedSequence seeds, const RunSettings& settings,
                 std::optional<std::string> records, std::string label, int threads,
                 bool perception);
    ~VectorWorlds();
    VectorWorlds(const VectorWorlds&) = delete;
    VectorWorlds& operator=(const VectorWorlds&) = delete;

    const std::vector<std::string>& Warnings() const { return warnings_; }
    int Threads() const { return pool_.Threads(); }
    int Worlds() const { return static_cast<int>(slots_.size()); }

    // Starts every world's first run (again) with the seeds given and returns the batch.
    py::dict Reset(SeedSequence seeds);
    // One action per row of the last batch (ignored for a done agent's), and optionally for
    // the records per row the value and, by behaviour code, the probabilities and action
    // values; returns the next batch. An action a row's state does not offer is a
    // ValueError that names its world, and no world moves.
    py::dict Step(const py::array_t<std::int64_t, py::array::c_style>& actions,
                  const std::optional<py::array_t<double, py::array::c_style>>& value,
                  const std::optional<py::array_t<double, py::array::c_style>>& probabilities,
                  const std::optional<py::array_t<double, py::array::c_style>>& actionValues);
    // Every run that goes on ends as a closed World's does; nothing more after it.
    void Close();
    bool Closed() const { return closed_; }
    // The folder of a world's records now, or None.
    py::object RecordsOf(int world) const;

private:
    // One world's row of the batch.
    struct Entry {
        std::int64_t agent = -1;
        std::int64_t state = 0;
        PerceptionVector perception{};
        std::array<std::int8_t, 13> mask{};
        double reward = 0.0;
        bool terminated = false;
        bool truncated = false;
        bool previousOwn = false;
        bool episodeEnded = false;
        std::int64_t previousState = -1;
        std::int64_t previousBehaviour = -1;
        std::int64_t learningState = -1;
        std::int64_t decision = -1;
        std::int64_t swarmSize = 0;
        std::int64_t swarmNumber = -1;
        std::int64_t learningFrom = -1;
    };
    struct Slot {
        std::unique_ptr<AgentCycle> cycle;
        std::uint64_t run = 0;  // the runs this world has started
        std::uint32_t seed = 0;
        bool finished = true;  // waits no more: not started, or its seeds have all run
        Entry entry;
        ManifestShell shell;         // what its run's manifest says of the run's shell
        ExternalDecision decision;  // its part of the step
        std::string error;           // why its last work failed
        // What its ended runs told of their records, when not all of them were kept: each
        // message with the seed of its run.
        std::vector<std::pair<std::uint32_t, std::string>> recordsReports;
    };

    // In a worker: the slot's run started, from its next seed (false when there is none).
    bool StartNext(int world);
    void EndRun(Slot& slot);
    // Where the run of this seed keeps its records.
    std::filesystem::path RunFolder(std::uint32_t seed) const;
    void Fill(Slot& slot);
    // The batch of the waiting worlds, once the workers are done; raises what they met.
    py::dict Batch();
    void RefuseWhenClosed() const;

    RunSettings settings_;
    long long ticks_;
    SeedSequence seeds_;
    std::optional<std::string> records_;
    std::string label_;  // the user's, or empty
    bool perception_;
    std::vector<std::string> warnings_;
    std::vector<Slot> slots_;
    std::vector<int> waiting_;  // the worlds of the last batch's rows
    WorkerPool pool_;
    bool closed_ = false;
};

}  // namespace ecosim::python
