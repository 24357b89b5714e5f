#pragma once

#include "common/Vector2D.h"

namespace ecosim {

class World;
class RLObject;
struct SensorObject;
struct Perception;

// Records the nearest adversary, agent and tower within the sensor's range into the
// perception; for an agent then forms the swarms and, for a leader, pools what its members
// saw. `owner` is the object that senses (its controllers take a follower's copy).
void Sense(World& world, RLObject& owner, SensorObject& sensor, Vector2D position,
           Perception& perception);

// Every agent runs the same greedy grouping of all agents in list order, in groups of at
// most nine led by their first agent, and keeps the group that holds itself. A follower
// takes its leader's swarm data and a copy of its twelve controllers.
void FormSwarm(World& world, RLObject& owner, SensorObject& sensor, Perception& perception);

// The leader takes nearer adversary and tower sightings from its members' perceptions.
void PoolSwarmPerception(const SensorObject& sensor, Vector2D position, Perception& perception);

}  // namespace ecosim
