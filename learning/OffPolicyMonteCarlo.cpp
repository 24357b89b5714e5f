/*
 * Holds what off-policy Monte Carlo controllers share: a stored probability table beside the value
 * table, and a buffer of recent steps. Update fills the buffer and triggers EndEpisode;
 * LearnFromTail then applies a weight supplied by its caller.
 */
#include "learning/OffPolicyMonteCarlo.h"

#include "learning/SoftPolicy.h"

namespace ecosim {

OffPolicyMonteCarlo::OffPolicyMonteCarlo(int stateCapacity, ControllerContext context)
    : EpsilonSoftController(stateCapacity, context) {
    policy_.reserve(stateCapacity);
}

bool OffPolicyMonteCarlo::AddState(int actionCount, const double* initialValues,
                                   const int* actionIds) {
    // The base adds the values and greedy position first; if it refuses, policy_ must not grow
    // either, as both are indexed by state.
    if (!EpsilonSoftController::AddState(actionCount, initialValues, actionIds)) return false;
    policy_.push_back(MakeSoftPolicyEntry(actionCount, epsilon_));
    return true;
}

void OffPolicyMonteCarlo::Update(int prevState, int prevAction, double reward, int, int) {
    const int p = ActionIndex(table_[prevState].actionIds, prevAction);
    const bool greedy = p == greedyIndex_[prevState];
    if (buffer_.Observe(greedy, prevState, prevAction, reward)) EndEpisode();
}

double OffPolicyMonteCarlo::ActionProbability(int state, int actionId) const {
    return SoftPolicyProbability(table_, policy_, state, actionId);
}

void OffPolicyMonteCarlo::LearnFromTail(long double weight) {
    // Values move before the policy is improved, so the new greedy positions reflect this episode;
    // the buffer is emptied last because the move reads it.
    if (weightSum_ != 0.0L) MoveBufferedValues(table_, buffer_, weight / weightSum_);
    ImproveSoftPolicy(table_, epsilon_, greedyIndex_, policy_);
    buffer_.Clear();
}

}  // namespace ecosim
