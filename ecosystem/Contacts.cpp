#include "ecosystem/Contacts.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "world/World.h"

namespace ecosim {
namespace {

// How far an object may drift through its own contacts before the pairs gathered for it
// might miss one; past it the pass falls back to the plain scan for that object.
constexpr int kDriftAllowance = 8;

// nudged, when given, counts the nudges each object took in this pass, by list index.
void Contact(World& world, RLObject& a, RLObject& b, std::vector<std::uint16_t>* nudged = nullptr) {
    if (Distance(a.position, b.position) >= a.radius + b.radius) return;
    if (a.PerceptionSnapshot().atTower || b.PerceptionSnapshot().atTower) return;
    if (a.kind != ObjectKind::Tower && b.kind != ObjectKind::Tower) {
        const Vector2D v = b.position - a.position;
        b.SeparationNudge(v);
        a.SeparationNudge(-v);
        world.Index().Moved(b);
        world.Index().Moved(a);
        if (nudged != nullptr) {
            for (const RLObject* o : {&a, &b}) {
                std::uint16_t& count = (*nudged)[static_cast<std::size_t>(o->index.listIndex)];
                if (count < 0xFFFF) ++count;
            }
        }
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

namespace {

// The fast contact pass on one thread: each object's candidates found at its own turn.
void ContactPassSearching(World& world) {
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

}  // namespace

void ContactPassIndexed(World& world, ContactCandidates& found) {
    // Nothing asks for a swarm again in this tick.
    world.Index().StepsDone();
    if (world.Threads() <= 1) {
        ContactPassSearching(world);
        return;
    }
    auto& objects = world.Objects();
    const int n = static_cast<int>(objects.size());
    // Taken at the start of the tick, when every object was reached anyway.
    const int maxRadius = world.Index().MaxRadius();
    const SpatialGrid& grid = world.Index().grid;

    // With more than one thread: first, split among them, for every object the later ones
    // that can touch it,
    // as the pass begins, within a margin that covers the nudges to come. While no object
    // has been nudged more than half the margin, they hold every object that the search at
    // the object's own turn would find (and more, which cannot touch it then: a pair that does
    // not touch changes nothing), so the pairs touch, nudge, draw and kill as before. Each
    // candidate also says whether the two touched as the pass began: while neither has been
    // nudged since, a pair that did not touch then does not touch now.
    const std::size_t grain = world.Workers().Grain(static_cast<std::size_t>(n));
    const std::size_t ranges = (static_cast<std::size_t>(n) + grain - 1) / grain;
    if (found.byRange.size() < ranges) found.byRange.resize(ranges);
    found.count.resize(static_cast<std::size_t>(n));
    found.start.resize(static_cast<std::size_t>(n));
    world.Workers().ForEachRange(
        static_cast<std::size_t>(n), grain,
        [&](std::size_t begin, std::size_t end, int) {
            std::vector<ContactCandidates::Candidate>& list = found.byRange[begin / grain];
            list.clear();
            for (std::size_t q = begin; q < end; ++q) {
                const RLObject& a = *objects[q];
                found.start[q] = a.position;
                const std::size_t first = list.size();
                if (a.kind != ObjectKind::Tower) {
                    const Vector2D at = a.position;
                    const int reach = a.radius + maxRadius + kDriftAllowance + ContactCandidates::kMargin;
                    grid.ForEachNear(at, reach, [&](const SpatialGrid::Entry& o) {
                        if (o.listIndex > static_cast<int>(q) && o.kind != ObjectKind::Tower &&
                            std::abs(o.position.x - at.x) <= reach &&
                            std::abs(o.position.y - at.y) <= reach) {
                            const bool touching =
                                Distance(at, o.position) < a.radius + o.object->radius;
                            list.push_back({o.listIndex, touching});
                        }
                    });
                    std::sort(list.begin() + static_cast<std::ptrdiff_t>(first), list.end(),
                              [](const auto& x, const auto& y) { return x.listIndex < y.listIndex; });
                }
                found.count[q] = a.kind == ObjectKind::Tower ? -1 : static_cast<int>(list.size() - first);
            }
        });

    // Then the pairs in list order, one thread. An object is reached only for a pair that
    // may touch: with 100,000 agents, reaching each one costs more than the pass's tests.
    std::vector<std::uint16_t>& nudged = found.nudged;
    nudged.assign(static_cast<std::size_t>(n), 0);
    std::uint16_t mostNudged = 0;
    std::vector<int> later;
    std::size_t at = 0;
    for (int q = 0; q + 1 < n; ++q) {
        const auto self = static_cast<std::size_t>(q);
        if (self % grain == 0) at = 0;
        const ContactCandidates::Candidate* candidates =
            found.byRange[self / grain].data() + at;
        const int candidateCount = found.count[self];
        // A pair with a tower neither moves nor harms anyone.
        if (candidateCount < 0) continue;
        at += static_cast<std::size_t>(candidateCount);
        RLObject& a = *objects[q];
        // Until it is nudged, an object stands where the pass found it.
        const Vector2D start = nudged[self] == 0 ? found.start[self] : a.position;
        auto drifted = [&] {
            if (nudged[self] == 0) return false;
            const Vector2D drift = a.position - start;
            return std::abs(drift.x) > kDriftAllowance || std::abs(drift.y) > kDriftAllowance;
        };
        int done = q;  // pairs (q, r) for r up to done are settled
        if (2 * mostNudged <= ContactCandidates::kMargin) {
            for (int i = 0; i < candidateCount; ++i) {
                const auto [r, touchedAtStart] = candidates[i];
                const auto other = static_cast<std::size_t>(r);
                if (!touchedAtStart && nudged[self] == 0 && nudged[other] == 0) {
                    done = r;
                    continue;
                }
                if (drifted()) break;
                Contact(world, a, *objects[r], &nudged);
                mostNudged = std::max({mostNudged, nudged[self], nudged[other]});
                done = r;
            }
        } else {
            // Only the objects that can touch a, even after it drifts a little, found now.
            later.clear();
            const int reach = a.radius + maxRadius + kDriftAllowance;
            grid.ForEachNear(start, reach, [&](const SpatialGrid::Entry& o) {
                if (o.listIndex > q && o.kind != ObjectKind::Tower &&
                    std::abs(o.position.x - start.x) <= reach &&
                    std::abs(o.position.y - start.y) <= reach) {
                    later.push_back(o.listIndex);
                }
            });
            std::sort(later.begin(), later.end());
            for (const int r : later) {
                if (drifted()) break;
                Contact(world, a, *objects[r], &nudged);
                done = r;
            }
        }
        if (drifted()) {
            for (int r = done + 1; r < n; ++r) Contact(world, a, *objects[r], &nudged);
        }
        mostNudged = std::max(mostNudged, nudged[self]);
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
