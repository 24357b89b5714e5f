#pragma once

#include "world/RLObject.h"

namespace ecosim {

// A fixed tower. Towers stand in vertical columns; they are sensed but never stepped.
class Tower final : public RLObject {
public:
    Tower(World& world, Vector2D position, int radius, int objectId);

    // A filled square of half-side radius.
    void DrawBody(Canvas& canvas) override;
};

}  // namespace ecosim
