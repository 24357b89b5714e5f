#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/Random.h"
#include "learning/ControlInterface.h"
#include "tests/common/GeneratorStates.h"

// Small tools the controller tests share: building controllers the way the agent does.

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

// A controller of kStates states, every initial value 0, drawing from random. A controller
// steered by the ethogram table reads the file of swarm kSwarm in folder, when given one.
inline constexpr int kSwarm = 1;
template <class C>
C MakeController(Random& random, const Parameters& p = {}, int states = kStates,
                 DataFolder* folder = nullptr) {
    C c(kStates, ControllerContext{&random, folder});
    Configure(c, p);
    for (int s = 0; s < states; ++s) {
        AddState(c, std::vector<double>(IdsOf(s).size(), 0.0), IdsOf(s));
    }
    if constexpr (requires { c.SetEthogramNumber(kSwarm); }) c.SetEthogramNumber(kSwarm);
    return c;
}

}  // namespace ecosim::test
