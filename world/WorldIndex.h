#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "common/WorkerPool.h"
#include "world/IdMap.h"
#include "world/SpatialGrid.h"
#include "world/SwarmIndex.h"

namespace ecosim {

class RLObject;

// What one agent senses within its range: the nearest tower, agent and adversary, if any.
struct SensedNear {
    bool towerSeen = false;
    bool agentSeen = false;
    bool adversarySeen = false;
    Vector2D nearestTower;
    Vector2D nearestAgent;
    Vector2D nearestAdversary;
};

// The fast indexes of a world on the fast paths, built at the start of a main tick and kept
// current through it: the grid of all objects, the swarms, and the agents of each leader.
// Outside a main tick, and always on the reference paths, the world is not indexed and
// sensing, swarm forming, contacts and the edge wrap scan the list instead.
class WorldIndex {
public:
    // Builds every index from the objects of a world of width x height whose counter stands
    // at objectCounter, the passes over the objects split among the pool's threads.
    void BeginTick(const std::vector<std::unique_ptr<RLObject>>& objects, int width, int height,
                   int objectCounter, WorkerPool& pool);
    void EndTick();
    bool Indexed() const { return indexed_; }
    // Two agents share an objectId (a second Start without Stop): swarm forming then
    // finds "itself" by id, which only the straightforward scan reproduces.
    bool AgentIdsRepeat() const { return agentIdsRepeat_; }
    // After an object's position changed during the tick.
    void Moved(RLObject& object);
    // The steps are over: the swarms are not asked for again this tick, and the moves of the
    // contact pass keep only the grid current.
    void StepsDone() { swarmsCurrent_ = false; }

    // What each agent sensed, within `range`, as the tick began (SenseAgentsAtStart): kept by
    // agent slot, from any thread, each slot once.
    void BeginSensingAtStart(int range);
    void KeepSensedAtStart(std::size_t slot, Vector2D position, bool atTower, Vector2D visitedTower,
                           const SensedNear& sensed) {
        sensedAtStart_[slot] = {sensed, position, visitedTower, atTower};
    }
    // Whether this tick's sensing was made ahead.
    bool SensedAhead() const { return sensedRange_ >= 0; }
    // What the agent sensed as the tick began, when it would sense the same now: it stands
    // where it stood, at the same tower, senses as far, and no object has moved in or out of
    // or within the cells its sensing reads since. Nothing otherwise.
    const SensedNear* SensedAtStart(const RLObject& agent, int range, Vector2D position,
                                    bool atTower, Vector2D visitedTower) const;
    // While indexed: the largest radius of this tick's objects.
    int MaxRadius() const { return maxRadius_; }
    // After an agent's perception.leaderId changed during the tick.
    void LeaderIdChanged(RLObject& agent, int previous);
    // Whether the lists of each leader's agents hold every agent: indexed, and every
    // leaderId one the counter gave.
    bool KnowsLeaders() const { return indexed_ && !leaderIdsOutOfRange_; }
    // Every agent whose perception.leaderId is leaderId, in no particular order; only when
    // KnowsLeaders().
    void ForEachAgentLedBy(int leaderId, const std::function<void(RLObject&)>& f) const;

    SpatialGrid grid;
    SwarmIndex swarms;

private:
    // Adds the agent to the list of its leader id; its place there, -1 when the id is none
    // the counter gave.
    int AddToLeaderList(RLObject& agent, int leaderId, int objectCounter);
    std::vector<RLObject*>* LeaderList(int leaderId, bool make);

    bool indexed_ = false;
    bool swarmsCurrent_ = false;  // the swarm index follows the moves
    // Each cell's last tick (numbered by tickStamp_) in which an object moved in, out or
    // within it.
    std::vector<std::uint32_t> cellMoved_;
    std::uint32_t tickStamp_ = 0;
    struct AtStart {
        SensedNear sensed;
        Vector2D position;
        Vector2D visitedTower;
        bool atTower = false;
    };
    std::vector<AtStart> sensedAtStart_;  // by agent slot
    int sensedRange_ = -1;                // -1: nothing sensed at this tick's start
    bool agentIdsRepeat_ = false;
    IdMap agentIds_;  // of this tick's agents
    int maxRadius_ = 0;
    int objectCounter_ = 0;  // as the tick began
    std::vector<RLObject*> agentsBySlot_;  // handed to the swarm index at each tick's start
    // What the tick's first pass takes from each object, by list index.
    struct Scanned {
        Vector2D position;
        int objectId;
        int leaderId;
        int radius;
        int cell;
        int slot;             // -1 for towers and adversaries
        int leaderListPlace;
        ObjectKind kind;
    };
    std::vector<Scanned> scanned_;
    std::vector<int> agentIdsBySlot_;
    // The agents of each leaderId (an objectId, so up to the counter), while indexed: the
    // list of a leader id is byLeader_[leaderLists_[id]], made when first needed.
    std::vector<std::vector<RLObject*>> byLeader_;
    IdMap leaderLists_;
    std::size_t usedLists_ = 0;  // lists of byLeader_ in use in this tick
    bool leaderIdsOutOfRange_ = false;
};

}  // namespace ecosim
