/*
 * Looks up agents by walking the world's object list in order, where a dynamic_cast tells agents
 * from other objects.
 */
#include "app/WorldQueries.h"

#include "world/Agent.h"
#include "world/World.h"

namespace ecosim {

const Agent* NearestAgent(const World& world, Vector2D point, int maxDistance) {
    const Agent* nearest = nullptr;
    // One past the limit, so the strict comparison below accepts a distance of exactly maxDistance
    // and keeps the earlier agent on a tie.
    int nearestDistance = maxDistance + 1;
    for (const auto& object : world.Objects()) {
        const auto* agent = dynamic_cast<const Agent*>(object.get());
        if (agent == nullptr) continue;
        const int d = Distance(agent->position, point);
        if (d < nearestDistance) {
            nearest = agent;
            nearestDistance = d;
        }
    }
    return nearest;
}

const Agent* FindAgent(const World& world, int objectId) {
    for (const auto& object : world.Objects()) {
        if (object->objectId != objectId) continue;
        if (const auto* agent = dynamic_cast<const Agent*>(object.get())) return agent;
    }
    return nullptr;
}

}  // namespace ecosim
