#pragma once

#include "learning/families/EpsilonGreedyController.h"

namespace ecosim {

// Sarsa(lambda) with accumulating traces over the whole table (Sutton & Barto, 7.5): every
// Update moves every pair by its trace times the one-step Sarsa error, then decays every
// trace by gamma * lambda.
// Traces run on across episodes; actions are chosen epsilon-greedily and beta plays no
// part. Every Update sweeps all states and positions (17 states of 7 or 8 actions).
class TabSarsa : public TracedController {
public:
    using TracedController::TracedController;

    // Reads all five arguments.
    void Update(int prevState, int prevAction, double reward, int state, int action);
};

}  // namespace ecosim
