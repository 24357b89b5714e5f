#pragma once

#include <memory>

#include "ecosystem/Ecosystem.h"
#include "tests/common/TempDir.h"
#include "tests/world/WorldTestKit.h"

namespace ecosim::test {

// An object that stays where it is put: its step does nothing, so a main tick shows only the
// clock's own work (countdown, wrap, contacts, removals). It takes the kind it is given, and
// its vulnerability is a plain field.
class StillObject final : public RLObject {
public:
    StillObject(World& world, Vector2D position, int radius, int objectId, ObjectKind k)
        : RLObject(world, position, radius, objectId) {
        kind = k;
    }
    bool IsVulnerable() const override { return vulnerable; }
    void Step() override { ++steps; }

    bool vulnerable = true;
    int steps = 0;
};

// An ecosystem without Start: bounds set, no object, no episode end in sight.
struct HandBuiltEcosystem {
    explicit HandBuiltEcosystem(int width = 400, int height = 300) : ecosystem(dir.Str()) {
        World& w = ecosystem.GetWorld();
        w.SetBounds(width, height);
        w.Folder().Prepare();
        ecosystem.SetEpisodeCountdown(0, 1000000);
    }

    World& GetWorld() { return ecosystem.GetWorld(); }

    StillObject& AddStill(Vector2D position, ObjectKind kind) {
        World& w = GetWorld();
        const int radius = kind == ObjectKind::Agent ? 2 : 4;
        return static_cast<StillObject&>(
            w.Append(std::make_unique<StillObject>(w, position, radius, w.TakeObjectId(), kind)));
    }
    Agent& AddAgent(Vector2D position) {
        ecosystem.PlaceAgent(position, {});
        return static_cast<Agent&>(*GetWorld().Objects().back());
    }
    Adversary& AddAdversary(Vector2D position) {
        ecosystem.PlaceAdversary(position);
        return static_cast<Adversary&>(*GetWorld().Objects().back());
    }
    Tower& AddTower(Vector2D position) {
        World& w = GetWorld();
        return static_cast<Tower&>(
            w.Append(std::make_unique<Tower>(w, position, 4, w.TakeObjectId())));
    }

    TempDir dir;
    Ecosystem ecosystem;
};

}  // namespace ecosim::test
