/*
 * Checks the values of loaded objects and moves an object by single-pixel steps. Both checks
 * return the first problem they meet as text, or nothing when there is none: the general one runs
 * at the end of loading an object's fields and measures its points against the world, while the
 * other takes its limits from its caller. The step draws from the world's random generator only
 * when it has no direction to follow.
 */
#include "world/RLObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "common/NumberText.h"
#include "world/World.h"

namespace ecosim {
namespace {

std::string PointText(Vector2D p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

}  // namespace

RLObject::RLObject(World& world, Vector2D position_, int radius_, int objectId_)
    : position(position_),
      objectId(objectId_),
      radius(radius_),
      world_(world) {}

// Writes all four references even when the result is false, so a caller need not set them first.
bool RLObject::EdgeCrossings(bool& top, bool& right, bool& bottom, bool& left) const {
    top = edgeFlags.crossedTop;
    right = edgeFlags.crossedRight;
    bottom = edgeFlags.crossedBottom;
    left = edgeFlags.crossedLeft;
    return top || right || bottom || left;
}

std::optional<std::string> RLObject::LoadedValuesProblem() const {
    if (objectId < 0) return "its id is " + std::to_string(objectId) + "; ids count from 0";
    const World& world = world_;
    auto away = [&](const char* what, Vector2D p) -> std::optional<std::string> {
        if (world.Reaches(p)) return std::nullopt;
        return std::string(what) + " " + PointText(p) + " lies more than " +
               std::to_string(World::kReachOutside) + " pixels outside the world of " +
               std::to_string(world.Width()) + " x " + std::to_string(world.Height());
    };
    const Perception& p = perception;
    // The first entry spells out std::pair because the list's element type is deduced from it; the
    // bare braces after it could not supply one.
    for (const auto& [what, point] : {std::pair{"its position", position},
                                      {"the nearest adversary it saw", p.nearestAdversary},
                                      {"the nearest agent it saw", p.nearestAgent},
                                      {"its leader's position", p.leaderPosition},
                                      {"the nearest tower it saw", p.nearestTower},
                                      {"its way out of a tower", p.towerExit},
                                      {"the tower it visited", p.visitedTower}}) {
        if (auto problem = away(what, point)) return problem;
    }
    // The swarm's mean is taken of members of which some may have spent their energy below
    // 0 earlier in the tick (by at most one behaviour's cost) and leave at its end.
    if (!(p.swarmEnergy >= -1.0 && p.swarmEnergy <= 100.0)) {
        // NaN ends here too: it fails both comparisons, and the condition negates them.
        return "its swarm's energy is " + FormatShortest(p.swarmEnergy) + ", not in [-1, 100]";
    }
    // The value is unsigned, so only its upper end needs a test.
    if (p.leaderBehaviour > behaviour::kLeaveTower) {
        return "its leader's behaviour is " + std::to_string(p.leaderBehaviour) +
               ", none of the twelve";
    }
    // An object that has never sensed still holds the default 0 here and in its swarm number, and
    // passes.
    if (p.leaderId < 0) return "its leader's id is " + std::to_string(p.leaderId) + "; ids count from 0";
    if (p.swarmNumber < 0) {
        return "its swarm number is " + std::to_string(p.swarmNumber) + "; swarm numbers are ids";
    }
    return std::nullopt;
}

std::optional<std::string> RLObject::KindValuesProblem(int kindRadius, double mostEnergy,
                                                       bool fixedEnergy,
                                                       std::initializer_list<Colour> colours) const {
    if (radius != kindRadius) {
        return "its radius is " + std::to_string(radius) + "; its kind is made with " +
               std::to_string(kindRadius);
    }
    if (fixedEnergy && energy != mostEnergy) {
        return "its energy is " + FormatShortest(energy) + "; its kind's is always " +
               FormatShortest(mostEnergy);
    }
    // Negated so that NaN is refused as well. An energy of exactly 0 fails, one equal to
    // mostEnergy passes.
    if (!(energy > 0.0 && energy <= mostEnergy)) {
        return "its energy is " + FormatShortest(energy) + ", not in (0, " +
               FormatShortest(mostEnergy) + "]";
    }
    if (std::find(colours.begin(), colours.end(), colour) == colours.end()) {
        // Two characters of prefix, at most eight digits of a 32-bit value and the closing null
        // fit in 16.
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%06X", static_cast<unsigned>(colour.rgb));
        return std::string("its colour ") + hex + " is none its kind is drawn in";
    }
    return std::nullopt;
}

void RLObject::SeparationNudge(Vector2D d) {
    // The length is a whole number, so the test below holds only for 0, which also keeps the
    // division from dividing by zero.
    const int len = d.length();
    Vector2D step;
    if (len < 0.0001) {
        // The order of the draws decides which axis gets which number, so swapping these lines
        // would change a run. Both may give 0, and the object then stays put.
        step.y = world_.Rng().RandomInt() % 3 - 1;  // y first
        step.x = world_.Rng().RandomInt() % 3 - 1;
    } else {
        // Whole-number division: (5, 1) has length 5 and gives (1, 0), while (3, 4), also of
        // length 5, gives (0, 0).
        step = (d / len) * 1;
    }
    // Only the position changes: no edge flag is set, and the grid keeps the old place until its
    // Refresh.
    position += step;
}

}  // namespace ecosim
