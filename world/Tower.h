#pragma once

#include "world/RLObject.h"

namespace ecosim {

// A fixed tower. Towers stand in vertical columns; they are sensed but never stepped.
class Tower final : public RLObject {
public:
    static constexpr int kRadius = 4;  // every tower is made with it

    Tower(World& world, Vector2D position, int radius, int objectId);

    template <class A>
    void Fields(A& a) {
        RLObject::Fields(a);
        if constexpr (A::kLoading) {
            if (auto problem = KindValuesProblem(kRadius, 1.0, /*fixedEnergy=*/true, {clMaroon})) {
                a.Check(false, *problem);
            }
        }
    }

    // A filled square of half-side radius.
    void DrawBody(Canvas& canvas) override;
};

}  // namespace ecosim
