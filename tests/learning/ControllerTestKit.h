#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/Random.h"
#include "learning/ControlInterface.h"

// Small tools the controller tests share: building controllers the way the agent does,
// and seeding the generator so that the draws a test needs come next.

namespace ecosim::test {

// Action lists whose ids differ from their positions, so a mix-up of the two shows.
inline const std::vector<int> kSevenIds = {3, 4, 5, 7, 9, 11, 12};
inline const std::vector<int> kEightIds = {1, 2, 3, 4, 6, 8, 10, 12};

// The agent's capacity.
inline constexpr int kStates = 17;

struct Parameters {
    double alpha = 0.1;
    double discountRate = 0.1;
    double beta = 0.1;
    double epsilon = 0.1;
    double lambda = 0.9;
};

inline void Configure(ControlInterface& c, const Parameters& p) {
    c.SetAlpha(p.alpha);
    c.SetDiscountRate(p.discountRate);
    c.SetBeta(p.beta);
    c.SetEpsilon(p.epsilon);
    c.SetLambda(p.lambda);
}

// Calls the class's own AddState (the non-virtual one of the preference controllers).
template <class C>
bool AddState(C& c, const std::vector<double>& values, const std::vector<int>& ids) {
    return c.AddState(static_cast<int>(ids.size()), values.data(), ids.data());
}

// The ids of state s in a controller built by MakeController: 7 actions in even states,
// 8 in odd ones, as the agent's lists differ.
inline const std::vector<int>& IdsOf(int state) { return state % 2 == 0 ? kSevenIds : kEightIds; }

// A controller of kStates states, every initial value 0, drawing from random.
template <class C>
C MakeController(Random& random, const Parameters& p = {}, int states = kStates) {
    C c(kStates, ControllerContext{&random, nullptr});
    Configure(c, p);
    for (int s = 0; s < states; ++s) {
        AddState(c, std::vector<double>(IdsOf(s).size(), 0.0), IdsOf(s));
    }
    return c;
}

// The seed whose first RandomInt is `first` and whose later draws satisfy `rest`, which
// receives the generator right after that first draw. The first draw fixes bits 16..30 of
// the state after one step; the search runs over the other 17 bits and inverts the step.
template <class Rest>
std::uint32_t SeedWhere(int first, Rest rest) {
    constexpr std::uint32_t kMultiplier = 22695477u;
    std::uint32_t inverse = kMultiplier;  // Newton's iteration for the inverse mod 2^32
    for (int i = 0; i < 5; ++i) inverse *= 2u - kMultiplier * inverse;
    for (std::uint32_t free = 0; free < (1u << 17); ++free) {
        const std::uint32_t next =
            (static_cast<std::uint32_t>(first) << 16) | (free & 0xFFFFu) | ((free >> 16) << 31);
        const std::uint32_t seed = (next - 1u) * inverse;
        Random probe(seed);
        probe.RandomInt();
        if (rest(probe)) return seed;
    }
    return 0;  // no continuation matched; the caller's checks then fail with the seed shown
}

inline std::uint32_t SeedGivingFirst(int first) {
    return SeedWhere(first, [](Random&) { return true; });
}

// The uniform draw u = k / 32767 as the rules see it.
inline double Uniform(int k) { return static_cast<double>(k) / Random::kMax; }

inline std::string SeedNote(std::uint32_t seed) { return "seed " + std::to_string(seed); }

}  // namespace ecosim::test
