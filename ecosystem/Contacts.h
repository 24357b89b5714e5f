#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/Vector2D.h"

namespace ecosim {

class World;

// What the fast contact pass finds before it settles the pairs, kept between ticks for its
// storage: for every object, by list index, the later objects that may touch it.
struct ContactCandidates {
    // How far, beyond what the search at an object's own turn reaches, the candidates found
    // as the pass begins reach: they stand for that search while no object has been nudged
    // more than half of it.
    static constexpr int kMargin = 8;
    struct Candidate {
        int listIndex;
        bool touchedAtStart;
    };
    std::vector<std::vector<Candidate>> byRange;  // the candidates of each range of objects
    std::vector<int> count;                       // how many each object has
    std::vector<Vector2D> start;
    std::vector<std::uint16_t> nudged;  // the nudges each object took in the pass
};

// The contact pass of a main tick: for every pair of objects in list order (q before r),
// touching objects that are not at a tower are pushed one step apart, and an adversary that
// touches a vulnerable agent dies with it. Nothing is removed here.
//
// The straightforward form tests every pair. The fast form, for a world indexed for the
// tick, tests only the pairs that can touch, found through the grid, in the same order,
// so that every nudge, random draw and kill is the same.
void ContactPassAllPairs(World& world);
void ContactPassIndexed(World& world, ContactCandidates& found);

// The removal pass: every object whose energy is not above 0 goes, the others keep their
// order. The straightforward form rescans from the start after each removal.
void RemoveDeadRescanning(World& world);
void RemoveDeadInOnePass(World& world);

}  // namespace ecosim
