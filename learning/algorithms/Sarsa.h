#pragma once

#include "learning/families/EpsilonGreedyController.h"

namespace ecosim {

// One-step Sarsa, on-policy (Sutton & Barto, 6.4): the pair moves towards the reward plus
// the discounted value of the next pair actually chosen. Actions are chosen
// epsilon-greedily; lambda and beta play no part.
// There is no terminal state: an episode end bootstraps like any other step.
class Sarsa : public EpsilonGreedyController<qEntry> {
public:
    using EpsilonGreedyController::EpsilonGreedyController;

    // Reads all five arguments: the next pair gives the bootstrap value.
    void Update(int prevState, int prevAction, double reward, int state, int action);
};

}  // namespace ecosim
