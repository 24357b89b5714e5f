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

    // Objects from which the build at a tick's start is split among the world's threads.
    static constexpr std::size_t kLeastObjectsSplit = 50000;

private:
    // Adds the agent to the list of its leader id; its place there, -1 when the id is none
    // the counter gave.
    int AddToLeaderList(RLObject& agent, int leaderId, int objectCounter);
    std::vector<RLObject*>* LeaderList(int leaderId, bool make);

    bool indexed_ = false;
    bool swarmsCurrent_ = false;  // the swarm index follows the moves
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
