#include "world/RLObject.h"

#include "world/World.h"

#include <algorithm>
#include <cmath>

namespace ecosim {

RLObject::RLObject(World& world, Vector2D position_, int radius_, int objectId_)
    : position(position_),
      controllers(world.referencePaths ? ControllerSet(kStateCapacity, world.Context())
                                       : world.EmptyControllers()),
      objectId(objectId_),
      radius(radius_),
      world_(world) {}

bool RLObject::EdgeCrossings(bool& top, bool& right, bool& bottom, bool& left) const {
    top = edgeFlags.crossedTop;
    right = edgeFlags.crossedRight;
    bottom = edgeFlags.crossedBottom;
    left = edgeFlags.crossedLeft;
    return top || right || bottom || left;
}

void RLObject::SeparationNudge(Vector2D d) {
    const int len = d.length();
    Vector2D step;
    if (len < 0.0001) {
        step.y = world_.random.RandomInt() % 3 - 1;  // y first
        step.x = world_.random.RandomInt() % 3 - 1;
    } else {
        step = (d / len) * 1;
    }
    position += step;
}

World::~World() = default;

RLObject& World::Append(std::unique_ptr<RLObject> object) {
    objects.push_back(std::move(object));
    return *objects.back();
}

void World::Clear() {
    EndTick();
    objects.clear();
}

void World::BeginTick() {
    indexed_ = !referencePaths;
    if (!indexed_) return;
    int agents = 0;
    agentIdsRepeat_ = false;
    leaderIdsOutOfRange_ = false;
    std::vector<char>& seen = seenIds_;
    seen.assign(static_cast<std::size_t>(std::max(objectCounter, 0)) + 1, 0);
    for (const int id : usedLeaderIds_) byLeader_[id].clear();
    usedLeaderIds_.clear();
    if (byLeader_.size() < seen.size()) byLeader_.resize(seen.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        RLObject& o = *objects[i];
        o.index.listIndex = static_cast<int>(i);
        o.index.agentSlot = -1;
        if (o.kind != ObjectKind::Agent) continue;
        o.index.agentSlot = agents++;
        AddToLeaderList(o);
        const int id = o.objectId;
        if (id < 0 || id >= static_cast<int>(seen.size()) || seen[id]) {
            agentIdsRepeat_ = true;  // or an id no counter gave: take the safe scan
        } else {
            seen[id] = 1;
        }
    }
    grid.Build(objects, width, height);
    swarms.Build(objects, grid);
}

void World::EndTick() {
    indexed_ = false;
    swarms.Clear();
}

void World::AddToLeaderList(RLObject& agent) {
    const int id = agent.perception.leaderId;
    if (id < 0 || id >= static_cast<int>(byLeader_.size())) {
        leaderIdsOutOfRange_ = true;
        agent.index.leaderListPlace = -1;
        return;
    }
    auto& led = byLeader_[id];
    if (led.empty()) usedLeaderIds_.push_back(id);
    agent.index.leaderListPlace = static_cast<int>(led.size());
    led.push_back(&agent);
}

void World::LeaderIdChanged(RLObject& agent, int previous) {
    if (!indexed_) return;
    const int place = agent.index.leaderListPlace;
    if (previous >= 0 && previous < static_cast<int>(byLeader_.size()) && place >= 0) {
        auto& old = byLeader_[previous];
        if (place < static_cast<int>(old.size()) && old[place] == &agent) {
            old[place] = old.back();
            old[place]->index.leaderListPlace = place;
            old.pop_back();
        }
    }
    AddToLeaderList(agent);
}

void World::ForEachAgentLedBy(int leaderId, const std::function<void(RLObject&)>& f) {
    if (!indexed_ || leaderIdsOutOfRange_) {
        for (const auto& o : objects) {
            if (o->kind == ObjectKind::Agent && o->PerceptionSnapshot().leaderId == leaderId) f(*o);
        }
        return;
    }
    if (leaderId < 0 || leaderId >= static_cast<int>(byLeader_.size())) return;
    for (RLObject* o : byLeader_[leaderId]) f(*o);
}

void World::Moved(RLObject& object) {
    if (!indexed_ || object.position == object.index.position) return;
    const Vector2D from = object.index.position;
    grid.Refresh(object);
    if (object.kind == ObjectKind::Agent) swarms.Moved(object, from);
}

const ControllerSet& World::EmptyControllers() {
    if (!emptyControllers_) {
        emptyControllers_ = std::make_unique<ControllerSet>(RLObject::kStateCapacity, Context());
    }
    return *emptyControllers_;
}

const ControllerSet& World::FreshAgentControllers(const AgentParameters& p) {
    auto same = [&p](const AgentParameters& q) {
        return q.alpha == p.alpha && q.epsilon == p.epsilon && q.discountRate == p.discountRate &&
               q.lambda == p.lambda && q.beta == p.beta && std::signbit(q.alpha) == std::signbit(p.alpha) &&
               std::signbit(q.epsilon) == std::signbit(p.epsilon) &&
               std::signbit(q.discountRate) == std::signbit(p.discountRate) &&
               std::signbit(q.lambda) == std::signbit(p.lambda) &&
               std::signbit(q.beta) == std::signbit(p.beta);
    };
    for (const auto& [parameters, controllers] : agentControllers_) {
        if (same(parameters)) return *controllers;
    }
    auto controllers = std::make_unique<ControllerSet>(RLObject::kStateCapacity, Context());
    controllers->SetParameters(p);
    AddAgentStates(*controllers);
    agentControllers_.emplace_back(p, std::move(controllers));
    return *agentControllers_.back().second;
}

}  // namespace ecosim
