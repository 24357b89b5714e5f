#pragma once

namespace ecosim {

class World;

// The contact pass of a main tick: for every pair of objects in list order (q before r),
// touching objects that are not at a tower are pushed one step apart, and an adversary that
// touches a vulnerable agent dies with it. Nothing is removed here.
//
// The straightforward form tests every pair. The fast form, for a world indexed for the
// tick, tests only the pairs that can touch, found through the grid, in the same order,
// so that every nudge, random draw and kill is the same.
void ContactPassAllPairs(World& world);
void ContactPassIndexed(World& world);

// The removal pass: every object whose energy is not above 0 goes, the others keep their
// order. The straightforward form rescans from the start after each removal.
void RemoveDeadRescanning(World& world);
void RemoveDeadInOnePass(World& world);

}  // namespace ecosim
