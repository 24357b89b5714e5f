#include "world/RLObject.h"

#include "world/World.h"

#include <algorithm>
#include <cmath>

namespace ecosim {

RLObject::RLObject(World& world, Vector2D position_, int radius_, int objectId_)
    : position(position_),
      objectId(objectId_),
      radius(radius_),
      controllers(world.OnReferencePaths() ? ControllerSet(kStateCapacity, world.Context())
                                       : world.EmptyControllers()),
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

namespace {

// The fast paths keep records waiting in memory; the reference paths write each at once.
RecordMode RecordModeOf(PathMode paths, RecordKeeping records) {
    if (records == RecordKeeping::Off) return RecordMode::Off;
    return paths == PathMode::Reference ? RecordMode::Direct : RecordMode::Buffered;
}

}  // namespace

World::World(std::string workingDirectory, PathMode paths, RecordKeeping records)
    : dataFolder(std::move(workingDirectory), RecordModeOf(paths, records)), paths_(paths) {}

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
    indexed_ = paths_ == PathMode::Fast;
    if (!indexed_) return;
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
            AddToLeaderList(o);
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

void World::EndTick() {
    indexed_ = false;
    swarms.Clear();
}

std::vector<RLObject*>* World::LeaderList(int leaderId, bool make) {
    if (const int* list = leaderLists_.Find(leaderId)) return &byLeader_[*list];
    if (!make) return nullptr;
    const int list = leaderLists_.Insert(leaderId, static_cast<int>(usedLists_)).first;
    if (byLeader_.size() <= usedLists_) byLeader_.resize(usedLists_ + 1);
    ++usedLists_;
    return &byLeader_[list];
}

void World::AddToLeaderList(RLObject& agent) {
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

void World::LeaderIdChanged(RLObject& agent, int previous) {
    if (!indexed_) return;
    const int place = agent.index.leaderListPlace;
    std::vector<RLObject*>* old = place >= 0 ? LeaderList(previous, /*make=*/false) : nullptr;
    if (old != nullptr && place < static_cast<int>(old->size()) && (*old)[place] == &agent) {
        (*old)[place] = old->back();
        (*old)[place]->index.leaderListPlace = place;
        old->pop_back();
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
    const std::vector<RLObject*>* led = LeaderList(leaderId, /*make=*/false);
    if (led == nullptr) return;
    for (RLObject* o : *led) f(*o);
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
