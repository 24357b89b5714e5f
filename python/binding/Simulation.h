#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ecosystem/Checkpoint.h"
#include "ecosystem/Ecosystem.h"
#include "ecosystem/RunManifest.h"
#include "ecosystem/RunSettings.h"
#include "python/binding/Decision.h"
#include "runner/RecordsReport.h"

namespace ecosim::python {

namespace py = pybind11;

// One row of World.objects(): the codes the package turns into names.
struct ObjectRow {
    std::int32_t id;
    std::int8_t kind;  // ObjectKind: 0 agent, 1 tower, 2 adversary
    std::int32_t x;
    std::int32_t y;
    std::int8_t heading;  // 0..7; -1 for a tower
    double energy;
    std::int8_t state;      // 0..16 for an agent, else -1
    std::int8_t behaviour;  // the behaviour code; 0 for others than agents
    std::int32_t leader_id;    // for an agent, else -1
    std::int32_t swarm_size;   // members of the agent's swarm as it last formed it, else 0
    std::int32_t swarm_number;  // the number of the swarm's record files, else -1
    std::int8_t role;  // -1 not an agent, 0 lone, 1 follower, 2 leader
};

// One started world: the runner's start, and its ticks on demand. The interpreter lock is
// let go while the world runs; a call from another thread meanwhile is refused, not raced.
// A world of the external kind also stops at each decision of a learning leader, for a
// policy called per decision (Step) or for a caller that gives the decisions one by one
// (Advance, Decide).
class Simulation {
public:
    // How a call uses the world, for the guard against calls from other threads: a step
    // changes it; a read, or a policy's draw from its generator, may also come from the
    // policy that a step calls.
    enum class Use { Change, Read };
    class Busy {
    public:
        Busy(const Simulation& simulation, Use use);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        const Simulation& simulation_;
        bool owned_ = false;
    };

    // Settings that make no run are a ValueError in World's words; what they would be
    // warned of is in Warnings(). The manifest names the shell (ecosim.World, or the
    // Environment that made it), the label and the ticks it is to run (0: as it runs).
    explicit Simulation(const RunSettings& settings, const std::string& label = "",
                        const std::string& shell = "ecosim.World", long long ticks = 0);
    // A world saved with Save, going on from its checkpoint: in its own folder, or branched
    // into records (a folder without records of its own); its population switches changed
    // as asked. Going on in place past a run that ended later needs discardLater. A
    // checkpoint or folder it cannot use is a ValueError with the reason.
    static std::unique_ptr<Simulation> Load(const std::string& path,
                                            const std::optional<std::string>& records,
                                            const PopulationChange& population,
                                            const std::string& label = "", bool discardLater = false);
    // As the runner's run ends when the world goes: the ethogram files written only to be
    // read back are removed.
    ~Simulation();
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    const std::vector<std::string>& Warnings() const { return warnings_; }
    // Bytes of records written after the checkpoint that a load in place discarded.
    long long DiscardedBytes() const { return discardedBytes_; }
    void Close();
    bool Closed() const { return closed_; }
    // The waiting records written out; records lost to the disk are an OSError.
    void Flush();
    // The world saved between two ticks, as ecosim-run --checkpoint saves it; refused while
    // a decision is pending. What cannot be written is an OSError, and the file is left as
    // it was.
    void Save(const std::string& path);

    // Runs count main ticks with their environment ticks, then writes the waiting records
    // out; the policy (None for the built-in kinds) makes the external kind's decisions.
    long long Step(long long count, const py::object& policy, bool perception);

    // The decisions one by one. Advance runs the next main tick up to its first decision;
    // Decide completes the pending one and runs on to the next. Each returns the id of the
    // agent whose decision is pending, or None once the tick has ended (its environment
    // tick included, when one is due).
    py::object Advance();
    py::object Decide(const py::object& action, const py::object& report);
    py::object Pending() const;
    // The pending decision: (agent, observation, reward, info).
    py::tuple PendingDecision(bool perception) const;
    long long Decisions() const;
    // The threads of the world's passes that split without changing it (ecosim-run
    // --threads); between steps. A number outside 1..256 is a ValueError.
    int Threads() const;
    void SetThreads(int threads);
    // The learning states that live agents hold, by the number of the decision that made
    // each (0: a new agent's).
    py::set LearningStates() const;
    // Live agents' ids in list order, and what a caller following them needs: an agent's
    // observation now, and the agents that left the world since the last call with their
    // last observation (id, observation).
    std::vector<int> AgentIds() const;
    py::object Observation(int objectId, bool perception) const;
    py::list TakeDeparted(bool perception);

    py::array_t<ObjectRow> Objects() const;
    py::object AgentReportOf(int objectId) const;

    long long Tick() const;
    long long Episode() const;
    std::uint32_t Seed() const { return ecosystem_->Seed(); }  // fixed at the start
    int Width() const { return ecosystem_->GetWorld().Width(); }
    int Height() const { return ecosystem_->GetWorld().Height(); }
    std::string Algorithm() const { return std::string(InfoOf(ecosystem_->Algorithm()).name); }
    py::dict Environment() const;
    py::dict Parameters() const;
    py::object RecordsFolder() const;
    py::object TablesFolder() const;

    // For a controller bound to this world: its generator and the controllers of a new
    // agent.
    Ecosystem& GetEcosystem() { return *ecosystem_; }

private:
    Simulation() = default;
    void ThrowWhenRecordsLost();
    // The run's manifest as it stands; what cannot be written is an OSError.
    void WriteManifest(RunState state);
    void RefuseWhenClosed() const;
    void RefuseWhilePending(const char* what) const;
    const DataFolder& Records() const { return ecosystem_->GetWorld().Folder(); }
    // The pending agent's decision from a policy's answer.
    ExternalDecision DecisionFrom(const py::object& action, const py::object& report) const;

    std::unique_ptr<Ecosystem> ecosystem_;
    mutable std::atomic<bool> busy_{false};
    // The thread of the step that calls a policy, whose reads are let through.
    mutable std::atomic<std::thread::id> policyThread_{};
    bool closed_ = false;
    std::vector<std::string> warnings_;
    std::vector<std::string> command_;  // the runner's arguments for the run it was started as
    ManifestShell shell_;
    long long discardedBytes_ = 0;
    RecordsReport lastReport_;  // of records not kept, as last told
    // The agents that left the world, with their state and perception when they left.
    std::vector<AgentView> departed_;
    bool observingRemovals_ = false;
};

}  // namespace ecosim::python
