#pragma once

#include <functional>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <string>
#include <vector>

#include "common/DataFolder.h"
#include "common/Random.h"
#include "common/RecordKinds.h"
#include "learning/ControlInterface.h"
#include "world/IdMap.h"
#include "world/RLObject.h"
#include "world/SpatialGrid.h"
#include "world/SwarmIndex.h"

namespace ecosim {

class RLObject;

// One swarm data line as a leader writes it at an episode end.
struct SwarmDataRecord {
    int swarmNumber = 0;
    long double summary = 0.0L;
    double meanReward = 0.0;
};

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
class World {
public:
    explicit World(std::string workingDirectory = ".", RecordMode recordMode = RecordMode::Direct)
        : dataFolder(std::move(workingDirectory), recordMode) {}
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

    // The straightforward forms of the costly algorithms (sensing, swarm forming, contacts,
    // controller copies), kept as the oracle of the fast ones; same results, slower.
    bool referencePaths = false;

    // Told of every swarm data line with the values written, for a window's live charts;
    // unset, it costs nothing.
    std::function<void(const SwarmDataRecord&)> onSwarmData;
    // Told of every leader's record at an episode end, after its record lines, for the
    // run's own tables; unset, it costs nothing.
    std::function<void(const LeaderRecord&)> onLeaderRecord;
    // The kinds of record file written (see RecordKinds).
    RecordKinds keptRecords;

    ControllerContext Context() { return {&random, &dataFolder, referencePaths}; }
    int TakeObjectId() { return objectCounter++; }

    // The controllers every new object starts with: none of them holds a state yet.
    const ControllerSet& EmptyControllers();
    // The controllers of a new agent: the five parameters set and the 17 states added.
    // Built once per parameter set and shared until an agent first learns.
    const ControllerSet& FreshAgentControllers(const AgentParameters& parameters);

    RLObject& Append(std::unique_ptr<RLObject> object);
    void Clear();

    // The fast indexes, built at the start of a main tick and kept current through it:
    // the grid of all objects and the swarms. Outside a main tick (or on the reference
    // paths) sensing and swarm forming scan the list instead.
    void BeginTick();
    void EndTick();
    bool Indexed() const { return indexed_; }
    // Two agents share an objectId (a second Start without Stop): swarm forming then
    // finds "itself" by id, which only the straightforward scan reproduces.
    bool AgentIdsRepeat() const { return agentIdsRepeat_; }
    // After an object's position changed during the tick.
    void Moved(RLObject& object);
    // While indexed: the largest radius of this tick's objects.
    int MaxRadius() const { return maxRadius_; }
    // After an agent's perception.leaderId changed during the tick.
    void LeaderIdChanged(RLObject& agent, int previous);
    // Every agent whose perception.leaderId is leaderId (in list order when not indexed;
    // in no particular order when indexed).
    void ForEachAgentLedBy(int leaderId, const std::function<void(RLObject&)>& f);
    SpatialGrid grid;
    SwarmIndex swarms;

private:
    bool indexed_ = false;
    bool agentIdsRepeat_ = false;
    IdMap agentIds_;  // of this tick's agents
    int maxRadius_ = 0;
    std::vector<RLObject*> agentsBySlot_;  // handed to the swarm index at each tick's start
    // The agents of each leaderId (an objectId, so up to the counter), while indexed: the
    // list of a leader id is byLeader_[leaderLists_[id]], made when first needed.
    std::vector<std::vector<RLObject*>> byLeader_;
    IdMap leaderLists_;
    std::size_t usedLists_ = 0;  // lists of byLeader_ in use in this tick
    bool leaderIdsOutOfRange_ = false;
    void AddToLeaderList(RLObject& agent);
    std::vector<RLObject*>* LeaderList(int leaderId, bool make);
    std::unique_ptr<ControllerSet> emptyControllers_;
    std::vector<std::pair<AgentParameters, std::unique_ptr<ControllerSet>>> agentControllers_;
};

// Builds the 17 states of an agent's controllers, with their fixed action lists.
void AddAgentStates(ControllerSet& controllers);

}  // namespace ecosim
