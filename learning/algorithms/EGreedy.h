#pragma once

#include "learning/families/EpsilonGreedyController.h"

namespace ecosim {

// Each state as a multi-armed bandit: an action's value is the mean of the rewards it
// received in that state during the current episode, and actions are chosen
// epsilon-greedily (Sutton & Barto, 2.2). alpha, the discount rate, lambda and beta play no
// part.
class EGreedy : public EpsilonGreedyController<qGEntry> {
public:
    using EpsilonGreedyController::EpsilonGreedyController;

    // Clears every visit count; the values stay.
    void EndEpisode();
    // Reads prevState, prevAction and reward: the sample mean of the pair moves to reward.
    void Update(int prevState, int prevAction, double reward, int state, int action);
};

}  // namespace ecosim
