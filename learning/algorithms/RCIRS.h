#pragma once

#include "learning/families/TableSteered.h"
#include "learning/families/PreferenceController.h"

namespace ecosim {

// Reinforcement comparison whose reference is the ethogram table measure: softmax
// preferences, the taken action's preference moved by beta (reward - measure). The measure
// is recomputed from the swarm's ethogram file at every episode end and stays fixed in
// between; no reference follows the rewards. alpha, the discount rate, epsilon and lambda
// play no part.
class RCIRS : public PreferenceController<UpperBound::Inclusive>, public TableSteered {
public:
    using PreferenceController::PreferenceController;

    // Restarts the reward mean and re-measures the ethogram file; preferences stay.
    void EndEpisode();
    // Reads prevState, prevAction and reward.
    void Update(int prevState, int prevAction, double reward, int state, int action);

    template <class A>
    void Fields(A& a) {
        PreferenceController::Fields(a);
        TableSteered::Fields(a);
    }
};

}  // namespace ecosim
