#pragma once

#include "learning/families/EpsilonSoftController.h"

namespace ecosim {

// On-policy Monte Carlo control with an epsilon-soft policy (Sutton & Barto, 5.4): each
// value is the every-visit mean of the immediate rewards its pair received in the current
// episode, and the policy acts around a greedy position fixed at the last episode end.
// No return is summed and nothing is discounted; alpha, the discount rate, lambda and beta
// play no part.
class OPMC : public EpsilonSoftController<qGEntry> {
public:
    using EpsilonSoftController::EpsilonSoftController;

    // Improves the policy: every state's greedy position becomes the greedy scan's, and
    // the visit counts restart. The values stay.
    void EndEpisode();
    // Reads prevState, prevAction and reward: the sample mean of the pair moves to reward.
    void Update(int prevState, int prevAction, double reward, int state, int action);

    // Rule B's probability around the greedy position.
    double ActionProbability(int state, int actionId) const;
    auto Policy(int state) const {
        return [this, state](int actionId) { return ActionProbability(state, actionId); };
    }
};

}  // namespace ecosim
