#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/Random.h"
#include "common/Types.h"
#include "learning/contract/ControlInterface.h"
#include "tests/common/GeneratorStates.h"

// Small tools the controller tests share: building controllers the way the agent does.

namespace ecosim::test {

// Action lists whose ids differ from their positions, so a mix-up of the two shows.
inline const std::vector<int> kSevenIds = {3, 4, 5, 7, 9, 11, 12};
inline const std::vector<int> kEightIds = {1, 2, 3, 4, 6, 8, 10, 12};

// The agent's number of states.
inline constexpr int kStates = 17;

// One state of the given action ids; no values: every one 0.
inline StateActions State(const std::vector<int>& ids, std::vector<double> values = {}) {
    return {ids, std::move(values)};
}

// The ids of state s in a controller built by MakeController: 7 actions in even states,
// 8 in odd ones, as the agent's lists differ.
inline const std::vector<int>& IdsOf(int state) { return state % 2 == 0 ? kSevenIds : kEightIds; }

// A controller of the given states, drawing from random; one steered by the ethogram table
// reads the file of swarm kSwarm in folder, when given one.
inline constexpr int kSwarm = 1;
template <class C>
C MakeWithStates(Random& random, const std::vector<StateActions>& states,
                 const AgentParameters& p = {}, DataFolder* folder = nullptr) {
    C c(p, states, ControllerContext{&random, folder});
    if constexpr (requires { c.SetEthogramNumber(kSwarm); }) c.SetEthogramNumber(kSwarm);
    return c;
}

// A controller of `states` states of IdsOf, every initial value 0.
template <class C>
C MakeController(Random& random, const AgentParameters& p = {}, int states = kStates,
                 DataFolder* folder = nullptr) {
    std::vector<StateActions> lists;
    for (int s = 0; s < states; ++s) lists.push_back(State(IdsOf(s)));
    return MakeWithStates<C>(random, lists, p, folder);
}

}  // namespace ecosim::test
