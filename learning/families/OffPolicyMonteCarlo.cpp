/*
 * Keeps an episode's trailing greedy steps and learns from them when it ends. Between ends only
 * the buffer changes. LearnFromTail then renews values, greedy positions and stored policy
 * together, so ActionProbability keeps matching SelectAction.
 */
#include "learning/families/OffPolicyMonteCarlo.h"

#include "learning/families/SoftPolicy.h"

namespace ecosim {

OffPolicyMonteCarlo::OffPolicyMonteCarlo(const AgentParameters& parameters,
                                         std::span<const StateActions> states,
                                         ControllerContext context)
    : EpsilonSoftController(parameters, states, context) {
    policy_.reserve(states.size());
    for (const qEntry& entry : table_) policy_.push_back(MakeSoftPolicyEntry(entry.actionCount, epsilon_));
}

bool OffPolicyMonteCarlo::BufferStep(int prevState, int prevAction, double reward) {
    const int p = ActionIndex(table_[prevState].actionIds, prevAction);
    // An exploring draw that lands on the greedy position counts as greedy too.
    const bool greedy = p == greedyIndex_[prevState];
    return buffer_.Observe(greedy, prevState, prevAction, reward);
}

double OffPolicyMonteCarlo::ActionProbability(int state, int actionId) const {
    return SoftPolicyProbability(table_, policy_, state, actionId);
}

void OffPolicyMonteCarlo::LearnFromTail(long double weight) {
    // The caller has already added weight to W: weight 1 with W 4 moves values a quarter of the
    // way. This precedes the improvement, which must rank the moved values.
    if (weightSum_ != 0.0L) MoveBufferedValues(table_, buffer_, weight / weightSum_);
    ImproveSoftPolicy(table_, epsilon_, greedyIndex_, policy_);
    buffer_.Clear();
}

}  // namespace ecosim
