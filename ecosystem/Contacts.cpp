#include "ecosystem/Contacts.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "world/World.h"

namespace ecosim {
namespace {

// How far an object may drift through its own contacts before the pairs gathered for it
// might miss one; past it the pass falls back to the plain scan for that object.
constexpr int kDriftAllowance = 8;

void Contact(World& world, RLObject& a, RLObject& b) {
    if (Distance(a.position, b.position) >= a.radius + b.radius) return;
    if (a.PerceptionSnapshot().atTower || b.PerceptionSnapshot().atTower) return;
    if (a.kind != ObjectKind::Tower && b.kind != ObjectKind::Tower) {
        const Vector2D v = b.position - a.position;
        b.SeparationNudge(v);
        a.SeparationNudge(-v);
        world.Index().Moved(b);
        world.Index().Moved(a);
    }
    const bool caught =
        (a.kind == ObjectKind::Agent && a.IsVulnerable() && b.kind == ObjectKind::Adversary) ||
        (a.kind == ObjectKind::Adversary && b.kind == ObjectKind::Agent && b.IsVulnerable());
    if (caught) {
        a.Kill();
        b.Kill();
    }
}

}  // namespace

void ContactPassAllPairs(World& world) {
    auto& objects = world.Objects();
    const std::size_t n = objects.size();
    for (std::size_t q = 0; q + 1 < n; ++q) {
        for (std::size_t r = q + 1; r < n; ++r) Contact(world, *objects[q], *objects[r]);
    }
}

void ContactPassIndexed(World& world) {
    // Nothing asks for a swarm again in this tick.
    world.Index().StepsDone();
    auto& objects = world.Objects();
    const int n = static_cast<int>(objects.size());
    const int maxRadius = world.Index().MaxRadius();
    std::vector<int> later;
    for (int q = 0; q + 1 < n; ++q) {
        RLObject& a = *objects[q];
        // A pair with a tower neither moves nor harms anyone.
        if (a.kind == ObjectKind::Tower) continue;
        const Vector2D start = a.position;
        // Only the objects that can touch a, even after it drifts a little.
        later.clear();
        const int reach = a.radius + maxRadius + kDriftAllowance;
        world.Index().grid.ForEachNear(start, reach, [&](const SpatialGrid::Entry& o) {
            if (o.listIndex > q && o.kind != ObjectKind::Tower &&
                std::abs(o.position.x - start.x) <= reach &&
                std::abs(o.position.y - start.y) <= reach) {
                later.push_back(o.listIndex);
            }
        });
        std::sort(later.begin(), later.end());
        int done = q;  // pairs (q, r) for r up to done are settled
        auto drifted = [&] {
            const Vector2D drift = a.position - start;
            return std::abs(drift.x) > kDriftAllowance || std::abs(drift.y) > kDriftAllowance;
        };
        for (const int r : later) {
            if (drifted()) break;
            Contact(world, a, *objects[r]);
            done = r;
        }
        if (drifted()) {
            for (int r = done + 1; r < n; ++r) Contact(world, a, *objects[r]);
        }
    }
}

namespace {
bool Dead(const RLObject& o) { return !(o.energy > 0); }
}  // namespace

void RemoveDeadRescanning(World& world) {
    while (world.RemoveFirst(Dead)) {
    }
}

void RemoveDeadInOnePass(World& world) { world.RemoveEvery(Dead); }

}  // namespace ecosim
