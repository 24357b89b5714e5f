/*
 * Carries out an agent's behaviours by changing the position, heading, energy and perception
 * passed in, and hands back the code of the behaviour performed. The moving behaviours are built
 * on two one-pixel primitives, a random walk and a step towards the leader; leaders and followers
 * mostly take different branches. Reaching a tower records it and an exit point in the perception,
 * which climbing, sheltering and leaving read later. Random draws come from the world's shared
 * generator, so adding, dropping or reordering one shifts the results of all later draws.
 */
#include "world/Behaviours.h"

#include <cstdlib>

#include "common/Types.h"
#include "world/RLObject.h"
#include "world/World.h"

namespace ecosim {
namespace {

constexpr double kRechargeChance = 0.9;
constexpr double kFleeCost = 0.30000000000000004;  // the double just above 0.3
constexpr int kFollowFarDistance = 15;  // a follower this far from its leader closes in
constexpr int kTowerArrival = 5;
constexpr int kShelterSnap = 5;
constexpr int kTowerExitOffset = 25;

}  // namespace

Vector2D HeadingStep(std::uint8_t heading) {
    static constexpr Vector2D kSteps[8] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                           {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};
    // The mask keeps the index within the table: a heading of 8 reads entry 0.
    return kSteps[heading & 7];
}

void HeadingFromMove(Vector2D from, Vector2D to, std::uint8_t& heading) {
    if (to == from) return;
    // Only the signs matter, so moves longer than a pixel match too: (10,10) to (13,4) gives
    // (1,-1), heading 1. Any unequal pair has its signs in the table.
    const int sx = (to.x > from.x) - (to.x < from.x);
    const int sy = (to.y > from.y) - (to.y < from.y);
    for (std::uint8_t h = 0; h < 8; ++h) {
        if (HeadingStep(h) == Vector2D{sx, sy}) {
            heading = h;
            return;
        }
    }
}

void TurnHeading(std::uint8_t& heading, double u) {
    // Between the two limits the heading is kept; at the ends it wraps, 0 to 7 and 7 to 0.
    if (u < 0.1) {
        heading = heading == 0 ? 7 : heading - 1;
    } else if (u >= 0.9) {
        heading = heading == 7 ? 0 : heading + 1;
    }
}

std::uint8_t BehaviourRoutines::Recharge(double& energy) {
    // Trimmed in whole units so that energy does not pass 100: at 85 the amount falls from 30 to
    // 15, at 99.5 to 0.
    double amount = 30.0;
    while (energy + amount > 100.0 && amount > 0.0) amount -= 1.0;
    // Drawn even when the amount is 0, so the number of draws does not depend on the energy.
    const double u = world_.Rng().UniformUnit();
    if (u < kRechargeChance) energy += amount;
    return behaviour::kRecharge;
}

std::uint8_t BehaviourRoutines::Shutdown(double& energy) {
    energy -= 0.01;
    return behaviour::kShutdown;
}

void BehaviourRoutines::SearchStep(Vector2D& position, std::uint8_t& heading, const Perception& p,
                                   EdgeFlags& edges) {
    edges.Clear();
    // Climbing makes no draw. At y = 1 the step is refused and the top edge reported.
    if (p.atTower) {
        // Climbing the column of the tower the agent is at.
        if (position.y - 1 > 0) {
            position = {p.visitedTower.x, position.y - 1};
            heading = 0;
        } else {
            edges.crossedTop = true;
        }
        return;
    }
    TurnHeading(heading, world_.Rng().UniformUnit());
    const Vector2D step = HeadingStep(heading);
    // Each axis is tested on its own, so a diagonal step at an edge slides along it: at x = 1 with
    // heading 7, x stays and the left edge is reported while y can still decrease.
    if (step.y < 0) {
        if (position.y - 1 > 0) position.y -= 1; else edges.crossedTop = true;
    } else if (step.y > 0) {
        if (position.y + 1 < world_.Height()) position.y += 1; else edges.crossedBottom = true;
    }
    if (step.x < 0) {
        if (position.x - 1 > 0) position.x -= 1; else edges.crossedLeft = true;
    } else if (step.x > 0) {
        if (position.x + 1 < world_.Width()) position.x += 1; else edges.crossedRight = true;
    }
}

// Adds to the edge flags without clearing them, so that several steps in a row can gather their
// refusals. An axis already level with the leader does not move.
void BehaviourRoutines::FollowLeaderStep(Vector2D& position, std::uint8_t& heading,
                                         const Perception& p, EdgeFlags& edges) {
    // The bound test looks 3 pixels ahead while the move is 1 pixel.
    int x = position.x;
    int y = position.y;
    const Vector2D leader = p.leaderPosition;
    if (leader.x < x) {
        if (x - 3 > 0) x -= 1; else edges.crossedLeft = true;
    } else if (leader.x > x) {
        if (x + 3 < world_.Width()) x += 1; else edges.crossedRight = true;
    }
    if (leader.y < y) {
        if (y - 3 > 0) y -= 1; else edges.crossedTop = true;
    } else if (leader.y > y) {
        if (y + 3 < world_.Height()) y += 1; else edges.crossedBottom = true;
    }
    // Must come before the position is overwritten, as it compares the old place with the new one.
    HeadingFromMove(position, {x, y}, heading);
    position = {x, y};
}

std::uint8_t BehaviourRoutines::Search(Vector2D& position, std::uint8_t& heading,
                                       const Perception& p, double& energy, EdgeFlags& edges) {
    // A follower nearer than 15 wanders like a leader; from 15 on it heads for its leader. The
    // energy cost is the same.
    if (p.isLeader || Distance(position, p.leaderPosition) < kFollowFarDistance) {
        SearchStep(position, heading, p, edges);
    } else {
        FollowLeaderStep(position, heading, p, edges);
    }
    energy -= 0.1;
    return behaviour::kSearch;
}

std::uint8_t BehaviourRoutines::RapidSearch(Vector2D& position, std::uint8_t& heading,
                                            const Perception& p, double& energy,
                                            EdgeFlags& edges) {
    // Each pass measures the distance to the leader again, so a follower may change between
    // following and wandering partway. The search cost is paid three times.
    for (int i = 0; i < 3; ++i) Search(position, heading, p, energy, edges);
    return behaviour::kRapidSearch;
}

std::uint8_t BehaviourRoutines::Hide(double& energy) {
    energy -= 0.05;
    return behaviour::kHide;
}

std::uint8_t BehaviourRoutines::Undesirable(double& energy) {
    energy -= 0.05;
    return behaviour::kUndesirable;
}

std::uint8_t BehaviourRoutines::Flee(Vector2D& position, std::uint8_t& heading,
                                     const Perception& p, double& energy, EdgeFlags& edges) {
    // Cleared once, ahead of the follower's three steps, so a refusal in any of them is still set
    // at the end.
    edges.Clear();
    if (!p.isLeader) {
        for (int i = 0; i < 3; ++i) FollowLeaderStep(position, heading, p, edges);
    } else {
        // Away from the adversary last recorded, whether or not it is seen this tick.
        int x = position.x;
        int y = position.y;
        const Vector2D a = p.nearestAdversary;
        // The jump on an axis is the full 3 pixels or nothing: in a width of 100, x = 96 goes to
        // 99 but x = 97 stays. Level with the adversary, that axis does not move.
        if (a.x < x) {
            if (x + 3 < world_.Width()) x += 3; else edges.crossedRight = true;
        } else if (a.x > x) {
            if (x - 3 > 0) x -= 3; else edges.crossedLeft = true;
        }
        if (a.y < y) {
            if (y + 3 < world_.Height()) y += 3; else edges.crossedBottom = true;
        } else if (a.y > y) {
            if (y - 3 > 0) y -= 3; else edges.crossedTop = true;
        }
        HeadingFromMove(position, {x, y}, heading);
        position = {x, y};
    }
    energy -= kFleeCost;
    return behaviour::kFlee;
}

std::uint8_t BehaviourRoutines::ShelterHighWinds(Vector2D& position, std::uint8_t& heading,
                                                 const Perception& p, double& energy) {
    if (!p.isLeader) {
        // This routine has no edge flags to report through, so the step's refusals are dropped
        // here.
        EdgeFlags scratch;
        FollowLeaderStep(position, heading, p, scratch);
        energy -= 0.1;
        return behaviour::kShelterHighWinds;
    }
    // The nearest tower counts only while seen and strictly nearer; otherwise the leader shelters
    // at the height of the tower last visited.
    const bool nearerTower =
        p.towerSeen && Distance(position, p.nearestTower) < Distance(position, p.visitedTower);
    const int shelterY = nearerTower ? p.nearestTower.y : p.visitedTower.y;
    // From 4 pixels off the leader snaps to the height and pays no energy; from 5 it moves a pixel
    // per call and pays. Only y changes, never x.
    if (std::abs(position.y - shelterY) < kShelterSnap) {
        position = {position.x, shelterY};
        return behaviour::kShelterHighWinds;
    }
    if (position.y > shelterY) {
        if (position.y - 1 > 0) {
            position.y -= 1;
            heading = 0;
        }
    } else if (position.y + 1 < world_.Height()) {
        position.y += 1;
        heading = 4;
    }
    energy -= 0.1;
    return behaviour::kShelterHighWinds;
}

std::uint8_t BehaviourRoutines::InspectTower(double& energy) {
    energy -= 0.05;
    return behaviour::kInspectTower;
}

std::uint8_t BehaviourRoutines::ReportEmf(double& energy) {
    energy -= 0.05;
    return behaviour::kReportEmf;
}

std::uint8_t BehaviourRoutines::ApproachTower(Vector2D& position, std::uint8_t& heading,
                                              Perception& p, double& energy) {
    if (!p.isLeader) {
        EdgeFlags scratch;
        FollowLeaderStep(position, heading, p, scratch);
    } else if (Distance(position, p.nearestTower) < kTowerArrival) {
        // Arriving leaves the position as it is. With atTower set, the next SearchStep climbs this
        // tower's column instead of wandering.
        p.atTower = true;
        p.visitedTower = p.nearestTower;
        // The draw is made only on arrival and picks the side to leave by: from x = 40 the exit is
        // at 65 or 15.
        const bool even = world_.Rng().RandomInt() % 2 == 0;
        p.towerExit = {position.x + (even ? kTowerExitOffset : -kTowerExitOffset), position.y};
    } else {
        // Still on the way, so a flag left from an earlier tower must not make SearchStep climb.
        p.atTower = false;
        Vector2D next = position;
        const Vector2D tower = p.nearestTower;
        if (tower.x < next.x) {
            if (next.x - 1 > 0) next.x -= 1;
        } else if (tower.x > next.x) {
            if (next.x + 1 < world_.Width()) next.x += 1;
        }
        if (tower.y < next.y) {
            if (next.y - 1 > 0) next.y -= 1;
        } else if (tower.y > next.y) {
            if (next.y + 1 < world_.Height()) next.y += 1;
        }
        HeadingFromMove(position, next, heading);
        position = next;
    }
    energy -= 0.1;
    return behaviour::kApproachTower;
}

// Relies on the exit stored when ApproachTower arrived. The height is kept, and clearing atTower
// lets SearchStep wander again.
std::uint8_t BehaviourRoutines::LeaveTower(Vector2D& position, Perception& p, double& energy) {
    p.atTower = false;
    position = {p.towerExit.x, position.y};  // a sideways jump with no bound test
    energy -= 0.1;
    return behaviour::kLeaveTower;
}

}  // namespace ecosim
