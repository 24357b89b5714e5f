#pragma once

#include "learning/families/EpsilonGreedyController.h"

namespace ecosim {

// Watkins-style Q(lambda) with accumulating traces over the whole table (Sutton & Barto,
// 7.6): the error bootstraps from the greatest value of the next state, and a next action
// other than the greedy scan's position cuts every trace after the sweep.
// Traces run on across episodes; actions are chosen epsilon-greedily and beta plays no
// part. Every Update sweeps all states and positions (17 states of 7 or 8 actions).
class TabQL : public TracedController {
public:
    using TracedController::TracedController;

    // Reads all five arguments.
    void Update(int prevState, int prevAction, double reward, int state, int action);
};

}  // namespace ecosim
