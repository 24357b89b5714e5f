#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "world/RLObject.h"

namespace ecosim {

// A hostile roaming object: it chases the nearest vulnerable agent within 75 pixels and
// otherwise wanders in one of eight directions with occasional turns. Touching a
// vulnerable agent kills both.
class Adversary final : public RLObject {
public:
    static constexpr int kSensorRange = 75;
    static constexpr int kRadius = 4;  // every adversary is made with it

    Adversary(World& world, Vector2D position, int radius, int objectId);

    void Step() override;
    void DrawBody(Canvas& canvas) override;
    void DrawSensor(Canvas& canvas) override;

    // Up to 3 pixels per axis towards the target, landing on it when within 3.
    void Chase(Vector2D target);
    // 3 pixels per axis along the heading, after a possible random turn.
    void Wander();

    template <class A>
    void Fields(A& a) {
        RLObject::Fields(a);
        a(heading);
        if constexpr (A::kLoading) {
            // Only the contact that kills it changes its energy.
            if (auto problem = KindValuesProblem(kRadius, 1.0, /*fixedEnergy=*/true, {clBlack})) {
                a.Check(false, *problem);
            }
        }
        a.Check(heading < 8, [&] { return "its heading is " + std::to_string(heading) + ", none of the eight"; });
        sensor->ownerId = objectId;
    }

    std::uint8_t heading = 0;
    std::unique_ptr<SensorObject> sensor;
};

}  // namespace ecosim
