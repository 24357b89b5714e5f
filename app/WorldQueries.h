#pragma once

#include "common/Vector2D.h"

namespace ecosim {

class Agent;
class World;

// The agent nearest to the point within maxDistance pixels (distance as the world
// measures it, the truncated length), the first in list order on a tie; null if none.
const Agent* NearestAgent(const World& world, Vector2D point, int maxDistance);

// The first agent in list order with this objectId; null if none.
const Agent* FindAgent(const World& world, int objectId);

}  // namespace ecosim
