#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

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
    // Builds every index in one pass over the objects of a world of width x height whose
    // counter stands at objectCounter.
    void BeginTick(const std::vector<std::unique_ptr<RLObject>>& objects, int width, int height,
                   int objectCounter);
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
    // Whether the lists of each leader's agents hold every agent: indexed, and every
    // leaderId one the counter gave.
    bool KnowsLeaders() const { return indexed_ && !leaderIdsOutOfRange_; }
    // Every agent whose perception.leaderId is leaderId, in no particular order; only when
    // KnowsLeaders().
    void ForEachAgentLedBy(int leaderId, const std::function<void(RLObject&)>& f) const;

    SpatialGrid grid;
    SwarmIndex swarms;

private:
    void AddToLeaderList(RLObject& agent, int objectCounter);
    std::vector<RLObject*>* LeaderList(int leaderId, bool make);

    bool indexed_ = false;
    bool agentIdsRepeat_ = false;
    IdMap agentIds_;  // of this tick's agents
    int maxRadius_ = 0;
    int objectCounter_ = 0;  // as the tick began
    std::vector<RLObject*> agentsBySlot_;  // handed to the swarm index at each tick's start
    // The agents of each leaderId (an objectId, so up to the counter), while indexed: the
    // list of a leader id is byLeader_[leaderLists_[id]], made when first needed.
    std::vector<std::vector<RLObject*>> byLeader_;
    IdMap leaderLists_;
    std::size_t usedLists_ = 0;  // lists of byLeader_ in use in this tick
    bool leaderIdsOutOfRange_ = false;
};

}  // namespace ecosim
