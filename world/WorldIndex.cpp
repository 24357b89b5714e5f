#include "world/WorldIndex.h"

#include <algorithm>

#include "world/RLObject.h"

namespace ecosim {

void WorldIndex::BeginTick(const std::vector<std::unique_ptr<RLObject>>& objects, int width,
                           int height, int objectCounter, WorkerPool& pool) {
    indexed_ = true;
    swarmsCurrent_ = true;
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
    const std::size_t n = objects.size();
    grid.Begin(width, height, n);
    // With 100,000 agents the objects lie far apart in memory, and each pass over them costs
    // about a tenth of a tick: they are read in two passes split among the threads, the
    // first taking what every index needs into arrays of the index's own, which the one
    // pass in list order in between reads instead of the objects. A smaller world stays on
    // one thread: its objects fit the caches, and the steps after would find them in other
    // cores' (20,000 objects took a fifth longer a tick on eight threads, 200,000 a tenth
    // less).
    scanned_.resize(n);
    const std::size_t grain = pool.Splits(n, kLeastObjectsSplit) ? pool.Grain(n) : n;
    pool.ForEachRange(n, grain, [&](std::size_t begin, std::size_t end, int) {
        for (std::size_t i = begin; i < end; ++i) {
            RLObject& o = *objects[i];
            const int cell = grid.CellOf(o.position);
            o.index.listIndex = static_cast<int>(i);
            o.index.cell = cell;
            o.index.position = o.position;
            const bool agent = o.kind == ObjectKind::Agent;
            scanned_[i] = {o.position, o.objectId, agent ? o.perception.leaderId : 0, o.radius,
                           cell, -1, -1, o.kind};
        }
    });
    // Objects are appended as the counter numbers them and removed in place, so the ids of
    // the agents usually rise along the list and cannot repeat; only when they do not is
    // each id looked up among the others.
    bool idsRise = true;
    int lastId = -1;
    agentIdsBySlot_.clear();
    for (std::size_t i = 0; i < n; ++i) {
        Scanned& o = scanned_[i];
        maxRadius_ = std::max(maxRadius_, o.radius);
        grid.Count(o.cell);
        if (o.kind != ObjectKind::Agent) continue;
        o.slot = agents++;
        o.leaderListPlace = AddToLeaderList(*objects[i], o.leaderId, objectCounter);
        const int id = o.objectId;
        agentIdsBySlot_.push_back(id);
        if (id < 0 || id > objectCounter) agentIdsRepeat_ = true;  // no counter gave it
        if (idsRise && id <= lastId) {
            idsRise = false;
            for (std::size_t slot = 0; slot + 1 < agentIdsBySlot_.size(); ++slot) {
                agentIds_.Insert(agentIdsBySlot_[slot], 0);
            }
        }
        lastId = id;
        if (!idsRise && !agentIds_.Insert(id, 0).second) agentIdsRepeat_ = true;
    }
    agentsBySlot_.resize(static_cast<std::size_t>(agents));
    pool.ForEachRange(n, grain, [&](std::size_t begin, std::size_t end, int) {
        for (std::size_t i = begin; i < end; ++i) {
            RLObject& o = *objects[i];
            const Scanned& s = scanned_[i];
            o.index.agentSlot = s.slot;
            if (s.slot >= 0) {
                o.index.leaderListPlace = s.leaderListPlace;
                agentsBySlot_[static_cast<std::size_t>(s.slot)] = &o;
            }
            grid.Set(i, s.cell, {s.position, static_cast<int>(i), s.slot, s.objectId, s.kind, &o});
        }
    });
    grid.Finish();
    swarms.Build(agentsBySlot_, grid);
}

void WorldIndex::EndTick() {
    indexed_ = false;
    swarmsCurrent_ = false;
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

int WorldIndex::AddToLeaderList(RLObject& agent, int leaderId, int objectCounter) {
    if (leaderId < 0 || leaderId > objectCounter) {
        leaderIdsOutOfRange_ = true;
        return -1;
    }
    std::vector<RLObject*>& led = *LeaderList(leaderId, /*make=*/true);
    led.push_back(&agent);
    return static_cast<int>(led.size()) - 1;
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
    agent.index.leaderListPlace = AddToLeaderList(agent, agent.perception.leaderId, objectCounter_);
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
    if (object.kind == ObjectKind::Agent && swarmsCurrent_) swarms.Moved(object, from);
}

}  // namespace ecosim
