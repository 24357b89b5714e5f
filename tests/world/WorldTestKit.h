#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "common/Random.h"
#include "tests/common/TempDir.h"
#include "world/Adversary.h"
#include "world/Agent.h"
#include "world/Tower.h"
#include "world/World.h"

// Small hand-built worlds and a way to make the generator give the draws a test needs.

namespace ecosim::test {

// A world of the given bounds in its own temporary working directory, with its data folder
// prepared. Objects are numbered in the order they are added.
struct SmallWorld {
    explicit SmallWorld(int width = 400, int height = 300) : world(dir.Str()) {
        world.width = width;
        world.height = height;
        world.dataFolder.Prepare();
    }

    Agent& AddAgent(Vector2D position, ControllerKind kind = ControllerKind::EGreedy,
                    const AgentParameters& parameters = {}) {
        return static_cast<Agent&>(world.Append(std::make_unique<Agent>(
            world, position, 2, world.TakeObjectId(), kind, parameters)));
    }
    Tower& AddTower(Vector2D position) {
        return static_cast<Tower&>(
            world.Append(std::make_unique<Tower>(world, position, 4, world.TakeObjectId())));
    }
    Adversary& AddAdversary(Vector2D position) {
        return static_cast<Adversary&>(
            world.Append(std::make_unique<Adversary>(world, position, 4, world.TakeObjectId())));
    }

    TempDir dir;
    World world;
};

// The member of class T of a controller set, whether the set holds its controllers as
// named members or hands them out by class.
template <class T, class Set>
decltype(auto) MemberOf(Set& set) {
    if constexpr (std::is_same_v<T, EGreedy>) return (set.eGreedy);
    else if constexpr (std::is_same_v<T, OFFPMC>) return (set.offpmc);
    else if constexpr (std::is_same_v<T, OPMC>) return (set.opmc);
    else if constexpr (std::is_same_v<T, QL>) return (set.ql);
    else if constexpr (std::is_same_v<T, Sarsa>) return (set.sarsa);
    else if constexpr (std::is_same_v<T, TabSarsa>) return (set.tabSarsa);
    else if constexpr (std::is_same_v<T, TabQL>) return (set.tabQL);
    else if constexpr (std::is_same_v<T, RCInc>) return (set.rcInc);
    else if constexpr (std::is_same_v<T, RCIRS>) return (set.rcirs);
    else if constexpr (std::is_same_v<T, OFFPMCRS>) return (set.offpmcrs);
    else if constexpr (std::is_same_v<T, ActorCritic>) return (set.actorCritic);
    else return (set.actorCriticRS);
}

template <class T, class Set>
const T& PeekIn(const Set& set) {
    if constexpr (requires { set.template Peek<T>(); }) {
        return set.template Peek<T>();
    } else {
        return MemberOf<T>(set);
    }
}
template <class T, class Set>
T& MutableIn(Set& set) {
    if constexpr (requires { set.template Mutable<T>(); }) {
        return set.template Mutable<T>();
    } else {
        return MemberOf<T>(set);
    }
}

// An object's controller of class T, to read, and to change (its own copy).
template <class T>
const T& ControllerOf(const RLObject& object) {
    return PeekIn<T>(object.controllers);
}
template <class T>
T& ChangeController(RLObject& object) {
    return MutableIn<T>(object.controllers);
}

// The multiplicative inverse of the generator's multiplier modulo 2^32 (Newton's iteration).
inline std::uint32_t InverseMultiplier() {
    constexpr std::uint32_t kMultiplier = 22695477u;
    std::uint32_t inverse = kMultiplier;
    for (int i = 0; i < 5; ++i) inverse *= 2u - kMultiplier * inverse;
    return inverse;
}

// The generator state whose next RandomInt is `value` (0..32767).
inline std::uint32_t StateBeforeDraw(int value) {
    return ((static_cast<std::uint32_t>(value) << 16) - 1u) * InverseMultiplier();
}

// A generator state whose next RandomInt is `first` and whose following draws satisfy
// `rest` (given the generator right after the first draw); 0 when none does, and the
// test's checks then fail with the state shown. The first draw fixes bits 16..30 of the
// state after the step; the other 17 bits are searched.
template <class Rest>
std::uint32_t StateBeforeDraws(int first, Rest rest) {
    for (std::uint32_t free = 0; free < (1u << 17); ++free) {
        const std::uint32_t next =
            (static_cast<std::uint32_t>(first) << 16) | (free & 0xFFFFu) | ((free >> 16) << 31);
        const std::uint32_t state = (next - 1u) * InverseMultiplier();
        Random probe(state);
        probe.RandomInt();
        if (rest(probe)) return state;
    }
    return 0;
}

// The first state from 1 on whose draws satisfy `wanted`.
template <class Wanted>
std::uint32_t StateWhere(Wanted wanted, std::uint32_t limit = 1u << 24) {
    for (std::uint32_t seed = 1; seed < limit; ++seed) {
        Random probe(seed);
        if (wanted(probe)) return seed;
    }
    return 0;
}

// The RandomInt that gives the uniform draw k / 32767 nearest to u from below.
inline int DrawFor(double u) { return static_cast<int>(u * Random::kMax); }

inline std::string SeedNote(std::uint32_t seed) { return "generator state " + std::to_string(seed); }

}  // namespace ecosim::test
