#pragma once

#include <cstdint>
#include <string>

#include "common/Random.h"

// Ways to make the world's generator give the draws a test needs next: its step inverted.

namespace ecosim::test {

// The multiplicative inverse of the generator's multiplier modulo 2^32 (Newton's iteration
// doubles the correct low bits each time).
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

// The uniform draw u = k / 32767 as the rules see it.
inline double Uniform(int k) { return static_cast<double>(k) / Random::kMax; }

inline std::string SeedNote(std::uint32_t state) {
    return "generator state " + std::to_string(state);
}

}  // namespace ecosim::test
