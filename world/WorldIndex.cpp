#include "world/WorldIndex.h"

#include <algorithm>

#include "world/RLObject.h"

namespace ecosim {

void WorldIndex::BeginTick(const std::vector<std::unique_ptr<RLObject>>& objects, int width,
                           int height, int objectCounter) {
    indexed_ = true;
    objectCounter_ = objectCounter;
    int agents = 0;
    agentIdsRepeat_ = false;
    leaderIdsOutOfRange_ = false;
    // Sized by the objects of this tick, not by every id ever given: a long run creates
    // objects without end.
    agentIds_.Clear();
    for (std::size_t i = 0; i < usedLists_; ++i) byLeader_[i].clear();
    usedLists_ = 0;
    leaderLists_.Clear();
    maxRadius_ = 0;
    agentsBySlot_.clear();
    // One pass over the objects for every index: with 100,000 agents the objects lie far
    // apart in memory, and each pass over them costs about a tenth of a tick.
    grid.Begin(width, height);
    // Objects are appended as the counter numbers them and removed in place, so the ids of
    // the agents usually rise along the list and cannot repeat; only when they do not is
    // each id looked up among the others.
    bool idsRise = true;
    int lastId = -1;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        RLObject& o = *objects[i];
        o.index.listIndex = static_cast<int>(i);
        o.index.agentSlot = -1;
        maxRadius_ = std::max(maxRadius_, o.radius);
        if (o.kind == ObjectKind::Agent) {
            o.index.agentSlot = agents++;
            agentsBySlot_.push_back(&o);
            AddToLeaderList(o, objectCounter);
            const int id = o.objectId;
            if (id < 0 || id > objectCounter) agentIdsRepeat_ = true;  // no counter gave it
            if (idsRise && id <= lastId) {
                idsRise = false;
                for (const RLObject* earlier : agentsBySlot_) {
                    if (earlier != &o) agentIds_.Insert(earlier->objectId, 0);
                }
            }
            lastId = id;
            if (!idsRise && !agentIds_.Insert(id, 0).second) agentIdsRepeat_ = true;
        }
        grid.Add(o);
    }
    grid.Finish();
    swarms.Build(agentsBySlot_, grid);
}

void WorldIndex::EndTick() {
    indexed_ = false;
    swarms.Clear();
}

std::vector<RLObject*>* WorldIndex::LeaderList(int leaderId, bool make) {
    if (const int* list = leaderLists_.Find(leaderId)) return &byLeader_[*list];
    if (!make) return nullptr;
    const int list = leaderLists_.Insert(leaderId, static_cast<int>(usedLists_)).first;
    if (byLeader_.size() <= usedLists_) byLeader_.resize(usedLists_ + 1);
    ++usedLists_;
    return &byLeader_[list];
}

void WorldIndex::AddToLeaderList(RLObject& agent, int objectCounter) {
    const int id = agent.perception.leaderId;
    if (id < 0 || id > objectCounter) {
        leaderIdsOutOfRange_ = true;
        agent.index.leaderListPlace = -1;
        return;
    }
    std::vector<RLObject*>& led = *LeaderList(id, /*make=*/true);
    agent.index.leaderListPlace = static_cast<int>(led.size());
    led.push_back(&agent);
}

void WorldIndex::LeaderIdChanged(RLObject& agent, int previous) {
    if (!indexed_) return;
    const int place = agent.index.leaderListPlace;
    std::vector<RLObject*>* old = place >= 0 ? LeaderList(previous, /*make=*/false) : nullptr;
    if (old != nullptr && place < static_cast<int>(old->size()) && (*old)[place] == &agent) {
        (*old)[place] = old->back();
        (*old)[place]->index.leaderListPlace = place;
        old->pop_back();
    }
    AddToLeaderList(agent, objectCounter_);
}

void WorldIndex::ForEachAgentLedBy(int leaderId, const std::function<void(RLObject&)>& f) const {
    const int* list = leaderLists_.Find(leaderId);
    if (list == nullptr) return;
    for (RLObject* o : byLeader_[*list]) f(*o);
}

void WorldIndex::Moved(RLObject& object) {
    if (!indexed_ || object.position == object.index.position) return;
    const Vector2D from = object.index.position;
    grid.Refresh(object);
    if (object.kind == ObjectKind::Agent) swarms.Moved(object, from);
}

}  // namespace ecosim
