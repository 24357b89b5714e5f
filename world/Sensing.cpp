#include "world/Sensing.h"

#include <algorithm>

#include "world/Agent.h"
#include "world/RLObject.h"
#include "world/World.h"

namespace ecosim {
namespace {

// What one sensor finds within its range: the nearest tower, agent and adversary, if any.
struct SensedNear {
    bool towerSeen = false;
    bool agentSeen = false;
    bool adversarySeen = false;
    Vector2D nearestTower;
    Vector2D nearestAgent;
    Vector2D nearestAdversary;
};

// Keeps the first object met at the least distance.
void UpdateNearest(bool& seen, Vector2D& nearest, Vector2D own, Vector2D candidate) {
    if (!seen) {
        seen = true;
        nearest = candidate;
    } else if (Distance(own, candidate) < Distance(own, nearest)) {
        nearest = candidate;
    }
}

// What one object contributes to a sensing, the same in every form of the scan.
void SenseObject(const RLObject& o, const SensorObject& sensor, Vector2D position,
                 Perception& perception) {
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

bool Sensed(const RLObject& o, const SensorObject& sensor, Vector2D position) {
    return Distance(position, o.position) <= sensor.range && o.objectId != sensor.ownerId;
}

// Every object of the list, in list order.
void ScanAll(const World& world, const SensorObject& sensor, Vector2D position,
             Perception& perception) {
    for (const auto& object : world.Objects()) {
        if (Sensed(*object, sensor, position)) SenseObject(*object, sensor, position, perception);
    }
}

// Only the objects near the sensor. The full scan keeps, for each kind, the first object in
// list order at the least truncated distance; the same is taken here as the least
// (distance, list index) pair, so the cells may be visited in any order. What it reads of the
// owner: where it stands, and the tower it stands at.
SensedNear ScanNear(const SpatialGrid& grid, const SensorObject& sensor, Vector2D position,
                    bool atTower, Vector2D visitedTower) {
    struct Nearest {
        int length = 0;
        int listIndex = -1;
        Vector2D at;
        void Offer(int len, int index, Vector2D p) {
            if (listIndex < 0 || len < length || (len == length && index < listIndex)) {
                length = len;
                listIndex = index;
                at = p;
            }
        }
    } tower, agent, adversary;
    // Truncated length <= range exactly when the squared length is below (range + 1)^2.
    const long long outside = static_cast<long long>(sensor.range + 1) * (sensor.range + 1);
    grid.ForEachNear(position, sensor.range, [&](const SpatialGrid::Entry& o) {
        const long long dx = o.position.x - position.x;
        const long long dy = o.position.y - position.y;
        if (dx * dx + dy * dy >= outside || o.objectId == sensor.ownerId) return;
        const int len = Distance(position, o.position);
        switch (o.kind) {
            case ObjectKind::Tower:
                if (!(atTower && o.position == visitedTower)) tower.Offer(len, o.listIndex, o.position);
                break;
            case ObjectKind::Agent:
                if (sensor.ownerKind != ObjectKind::Adversary || o.object->IsVulnerable()) {
                    agent.Offer(len, o.listIndex, o.position);
                }
                break;
            case ObjectKind::Adversary: adversary.Offer(len, o.listIndex, o.position); break;
        }
    });
    SensedNear sensed;
    sensed.towerSeen = tower.listIndex >= 0;
    sensed.agentSeen = agent.listIndex >= 0;
    sensed.adversarySeen = adversary.listIndex >= 0;
    sensed.nearestTower = tower.at;
    sensed.nearestAgent = agent.at;
    sensed.nearestAdversary = adversary.at;
    return sensed;
}

void Record(const SensedNear& sensed, Perception& perception) {
    if (sensed.towerSeen) {
        perception.towerSeen = true;
        perception.nearestTower = sensed.nearestTower;
    }
    if (sensed.agentSeen) {
        perception.agentSeen = true;
        perception.nearestAgent = sensed.nearestAgent;
    }
    if (sensed.adversarySeen) {
        perception.adversarySeen = true;
        perception.nearestAdversary = sensed.nearestAdversary;
    }
}

// The swarm data the calling agent takes once its group is known.
void JoinGroup(World& world, RLObject& owner, SensorObject& sensor, Perception& perception) {
    RLObject& leader = *sensor.members[0];
    perception.inSwarm = sensor.members.size() > 1;
    perception.isLeader = leader.objectId == sensor.ownerId;
    perception.leaderPosition = leader.position;
    perception.leaderBehaviour = leader.CurrentBehaviour();
    const int previousLeaderId = perception.leaderId;
    perception.leaderId = leader.objectId;
    if (previousLeaderId != perception.leaderId) {
        world.Index().LeaderIdChanged(owner, previousLeaderId);
    }
    const Perception led = leader.PerceptionSnapshot();
    perception.towerExit = led.towerExit;
    perception.visitedTower = led.visitedTower;
    perception.swarmEnergy = led.swarmEnergy;
    perception.swarmNumber = led.swarmNumber;
    perception.atTower = led.atTower;
    if (&leader == &owner) return;
    // A swarm groups only agents.
    ControllerSet& learning = static_cast<Agent&>(owner).controllers;
    const ControllerSet& leaders = static_cast<const Agent&>(leader).controllers;
    if (world.OnReferencePaths()) {
        learning.DeepCopyFrom(leaders);
    } else {
        learning = leaders;
    }
}

// The group from the world's swarm index, kept current as agents move.
void FormSwarmFromIndex(World& world, RLObject& owner, SensorObject& sensor,
                        Perception& perception) {
    SwarmIndex& swarms = world.Index().swarms;
    swarms.Settle();
    sensor.members.clear();
    for (const int slot : swarms.GroupOf(owner)) sensor.members.push_back(&swarms.Agent(slot));
    double energy = sensor.members[0]->energy;
    for (std::size_t i = 1; i < sensor.members.size(); ++i) energy += sensor.members[i]->energy;
    perception.swarmEnergy = energy / static_cast<double>(sensor.members.size());
    JoinGroup(world, owner, sensor, perception);
}

// Regroups every agent of the world from the start of the list, the reference form of the
// greedy grouping: the first agent not yet grouped leads itself and the first (up to) eight
// later ungrouped agents closer than the sensor range to it, then the next ungrouped agent
// leads the next group, until the group holding the caller is found.
void FormSwarmByScan(World& world, RLObject& owner, SensorObject& sensor, Perception& perception) {
    constexpr std::size_t kMaxMembers = 9;
    std::vector<RLObject*> candidates;
    for (const auto& object : world.Objects()) {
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
            JoinGroup(world, owner, sensor, perception);
            return;
        }
        for (const RLObject* member : sensor.members) {
            const auto at = std::find(candidates.begin(), candidates.end(), member);
            if (at != candidates.end()) candidates.erase(at);
        }
    }
}

}  // namespace

void Sense(World& world, RLObject& owner, SensorObject& sensor, Vector2D position,
           Perception& perception) {
    perception.adversarySeen = false;
    perception.towerSeen = false;
    perception.agentSeen = false;
    if (world.Index().Indexed()) {
        Record(ScanNear(world.Index().grid, sensor, position, perception.atTower,
                        perception.visitedTower),
               perception);
    } else {
        ScanAll(world, sensor, position, perception);
    }
    if (sensor.ownerKind != ObjectKind::Agent) return;
    FormSwarm(world, owner, sensor, perception);
    if (perception.isLeader) PoolSwarmPerception(sensor, position, perception);
}

void FormSwarm(World& world, RLObject& owner, SensorObject& sensor, Perception& perception) {
    if (world.Index().Indexed() && !world.Index().AgentIdsRepeat() && owner.index.agentSlot >= 0) {
        FormSwarmFromIndex(world, owner, sensor, perception);
    } else {
        FormSwarmByScan(world, owner, sensor, perception);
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
