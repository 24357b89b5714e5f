#pragma once

#include "learning/families/EpsilonGreedyController.h"

namespace ecosim {

// One-step Q-learning, off-policy (Sutton & Barto, 6.5): the pair moves towards the reward
// plus the discounted greatest value of the next state, whatever action comes next. Actions
// are chosen epsilon-greedily; lambda and beta play no part.
// There is no terminal state: an episode end bootstraps like any other step.
class QL : public EpsilonGreedyController<qEntry> {
public:
    using EpsilonGreedyController::EpsilonGreedyController;

    // Reads prevState, prevAction, reward and state; the next action is not used.
    void Update(int prevState, int prevAction, double reward, int state, int action);
};

}  // namespace ecosim
