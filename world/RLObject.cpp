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
    std::vector<int> agentIds;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        objects[i]->index.listIndex = static_cast<int>(i);
        objects[i]->index.agentSlot = -1;
        if (objects[i]->kind == ObjectKind::Agent) {
            objects[i]->index.agentSlot = static_cast<int>(agentIds.size());
            agentIds.push_back(objects[i]->objectId);
        }
    }
    std::sort(agentIds.begin(), agentIds.end());
    agentIdsRepeat_ = std::adjacent_find(agentIds.begin(), agentIds.end()) != agentIds.end();
    grid.Build(objects, width, height);
    swarms.Build(objects, grid);
}

void World::EndTick() {
    indexed_ = false;
    swarms.Clear();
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
