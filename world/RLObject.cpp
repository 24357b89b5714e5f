#include "world/RLObject.h"

#include "world/World.h"

namespace ecosim {

RLObject::RLObject(World& world, Vector2D position_, int radius_, int objectId_)
    : position(position_),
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
        step.y = world_.Rng().RandomInt() % 3 - 1;  // y first
        step.x = world_.Rng().RandomInt() % 3 - 1;
    } else {
        step = (d / len) * 1;
    }
    position += step;
}

}  // namespace ecosim
