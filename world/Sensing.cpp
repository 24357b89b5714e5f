#include "world/Sensing.h"

#include <algorithm>

#include "world/RLObject.h"
#include "world/World.h"

namespace ecosim {
namespace {

// Keeps the first object met at the least distance.
void UpdateNearest(bool& seen, Vector2D& nearest, Vector2D own, Vector2D candidate) {
    if (!seen) {
        seen = true;
        nearest = candidate;
    } else if (Distance(own, candidate) < Distance(own, nearest)) {
        nearest = candidate;
    }
}

}  // namespace

void Sense(World& world, RLObject& owner, SensorObject& sensor, Vector2D position,
           Perception& perception) {
    perception.adversarySeen = false;
    perception.towerSeen = false;
    perception.agentSeen = false;
    for (const auto& object : world.objects) {
        const RLObject& o = *object;
        if (Distance(position, o.position) > sensor.range) continue;
        if (o.objectId == sensor.ownerId) continue;
        switch (o.kind) {
            case ObjectKind::Tower:
                // The tower the agent stands at is not a new sighting.
                if (!(perception.atTower && o.position == perception.visitedTower)) {
                    UpdateNearest(perception.towerSeen, perception.nearestTower, position, o.position);
                }
                break;
            case ObjectKind::Agent:
                if (sensor.ownerKind != ObjectKind::Adversary || o.IsVulnerable()) {
                    UpdateNearest(perception.agentSeen, perception.nearestAgent, position, o.position);
                }
                break;
            case ObjectKind::Adversary:
                UpdateNearest(perception.adversarySeen, perception.nearestAdversary, position,
                              o.position);
                break;
        }
    }
    if (sensor.ownerKind != ObjectKind::Agent) return;
    FormSwarm(world, owner, sensor, perception);
    if (perception.isLeader) PoolSwarmPerception(sensor, position, perception);
}

void FormSwarm(World& world, RLObject& owner, SensorObject& sensor, Perception& perception) {
    constexpr std::size_t kMaxMembers = 9;
    std::vector<RLObject*> candidates;
    for (const auto& object : world.objects) {
        if (object->kind == ObjectKind::Agent) candidates.push_back(object.get());
    }
    while (!candidates.empty()) {
        RLObject& leader = *candidates[0];
        sensor.members.clear();
        sensor.members.push_back(&leader);
        perception.swarmEnergy = leader.energy;
        for (std::size_t j = 1; j < candidates.size(); ++j) {
            if (Distance(candidates[j]->position, leader.position) < sensor.range) {
                if (sensor.members.size() >= kMaxMembers) break;
                sensor.members.push_back(candidates[j]);
                perception.swarmEnergy += candidates[j]->energy;
            }
        }
        perception.swarmEnergy = perception.swarmEnergy / static_cast<double>(sensor.members.size());

        const bool found = std::any_of(sensor.members.begin(), sensor.members.end(),
                                       [&](const RLObject* m) { return m->objectId == sensor.ownerId; });
        if (found) {
            perception.inSwarm = sensor.members.size() > 1;
            perception.isLeader = leader.objectId == sensor.ownerId;
            perception.leaderPosition = leader.position;
            perception.leaderBehaviour = leader.CurrentBehaviour();
            perception.leaderId = leader.objectId;
            const Perception led = leader.PerceptionSnapshot();
            perception.towerExit = led.towerExit;
            perception.visitedTower = led.visitedTower;
            perception.swarmEnergy = led.swarmEnergy;
            perception.swarmNumber = led.swarmNumber;
            perception.atTower = led.atTower;
            if (&leader != &owner) {
                if (world.referencePaths) {
                    owner.controllers.DeepCopyFrom(leader.controllers);
                } else {
                    owner.controllers = leader.controllers;
                }
            }
            return;
        }
        for (const RLObject* member : sensor.members) {
            const auto at = std::find(candidates.begin(), candidates.end(), member);
            if (at != candidates.end()) candidates.erase(at);
        }
    }
}

void PoolSwarmPerception(const SensorObject& sensor, Vector2D position, Perception& perception) {
    for (const RLObject* member : sensor.members) {
        const Perception seen = member->PerceptionSnapshot();
        if (seen.adversarySeen) {
            UpdateNearest(perception.adversarySeen, perception.nearestAdversary, position,
                          seen.nearestAdversary);
        }
        if (seen.towerSeen) {
            UpdateNearest(perception.towerSeen, perception.nearestTower, position, seen.nearestTower);
        }
    }
}

}  // namespace ecosim
