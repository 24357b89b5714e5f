#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/DataFolder.h"
#include "common/Random.h"
#include "common/RecordKinds.h"
#include "common/WorkerPool.h"
#include "learning/ControlInterface.h"
#include "world/RLObject.h"
#include "world/WorldIndex.h"

namespace ecosim {

class RLObject;

// One leader's record at an episode end with what the record files do not hold: the
// leader, the mean of the rewards it computed since its previous record (not a number
// when it computed none) and the RMS value of the algorithms that write one.
struct LeaderRecord {
    int swarmNumber = 0;
    int leaderId = 0;
    long double summary = 0.0L;
    double meanReward = 0.0;
    double rewardSinceRecord = 0.0;
    std::optional<double> rms;
};

// Everything one simulated world owns: its objects in creation order, its bounds, the
// counter that numbers new objects, its generator and its data folder. Objects keep a
// reference to their world, so a world never moves; several worlds may live side by side.
//
// The path mode, fixed when the world is made, selects every costly step's form at once:
// sensing, swarm forming, contacts and removals (the fast ones through the index below),
// controller copies, the ethogram measure, and record writing (the fast form buffers the
// records, the reference form writes each line straight to its file).
class World {
public:
    explicit World(std::string workingDirectory = ".", PathMode paths = PathMode::Fast,
                   RecordKeeping records = RecordKeeping::On);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // WorldObjects: the order decides stepping order, sensing ties and swarm leadership.
    std::vector<std::unique_ptr<RLObject>> objects;
    int width = 0;   // WorldWidth, pixels
    int height = 0;  // WorldHeight, pixels
    int objectCounter = 0;  // the objectId the next created object receives
    Random random;
    DataFolder dataFolder;

    // Told of every leader's record at an episode end, after its record lines, for the
    // run's own tables (Ecosystem); unset, it costs nothing.
    std::function<void(const LeaderRecord&)> onLeaderRecord;
    // Told of every object just before it leaves the world in a run (its death, the random
    // kill, a strike at a tower), for a shell that follows the objects; unset, it costs
    // nothing.
    std::function<void(const RLObject&)> onRemove;
    // The kinds of record file written (see RecordKinds).
    RecordKinds keptRecords;

    PathMode Paths() const { return paths_; }
    bool OnReferencePaths() const { return paths_ == PathMode::Reference; }
    // Turns record writing on or off between runs (the window's records control); the form
    // of the writing stays the path mode's.
    void SetRecordKeeping(RecordKeeping records);

    ControllerContext Context() { return {&random, &dataFolder, paths_}; }

    // The threads that the passes of a main tick which split without changing a byte run
    // on (the indexes, the sensing from where objects began the tick, the ethogram measures
    // made ahead, the contacts' search): any number gives the same world and records. 1 unless
    // set; between ticks only.
    int Threads() const { return workers_.Threads(); }
    void SetThreads(int threads) { workers_.SetThreads(threads); }
    WorkerPool& Workers() { return workers_; }
    int TakeObjectId() { return objectCounter++; }

    // The controllers every new object starts with: none of them holds a state yet.
    const ControllerSet& EmptyControllers();
    // The controllers of a new agent: the five parameters set and the 17 states added.
    // Built once per parameter set and shared until an agent first learns.
    const ControllerSet& FreshAgentControllers(const AgentParameters& parameters);

    RLObject& Append(std::unique_ptr<RLObject> object);
    void Clear();
    // The kind every agent appended since the last Clear drives, or nothing when they drive
    // different kinds (a second Start with another algorithm) or there was none.
    std::optional<ControllerKind> SoleAgentKind() const {
        return kindsMixed_ ? std::nullopt : agentKind_;
    }

    // The fast indexes for one main tick, built on the fast paths only: on the reference
    // paths the world stays unindexed and every step scans the list.
    void BeginTick();
    void EndTick() { index.EndTick(); }
    // Every agent whose perception.leaderId is leaderId: in list order when the index does
    // not know the leaders, in no particular order when it does.
    void ForEachAgentLedBy(int leaderId, const std::function<void(RLObject&)>& f);
    WorldIndex index;

private:
    WorkerPool workers_;
    PathMode paths_;
    std::optional<ControllerKind> agentKind_;
    bool kindsMixed_ = false;
    std::unique_ptr<ControllerSet> emptyControllers_;
    std::vector<std::pair<AgentParameters, std::unique_ptr<ControllerSet>>> agentControllers_;
};

// Builds the 17 states of an agent's controllers, with their fixed action lists.
void AddAgentStates(ControllerSet& controllers);

}  // namespace ecosim
