/*
 * Learns action values on-policy with eligibility traces, so one step's error also reaches pairs
 * visited earlier. Update measures the error against the action chosen next, marks the pair just
 * left, and sweeps the value and trace tables together. AddState grows both tables in step, since
 * one state number indexes both.
 */
#include "learning/TabSarsa.h"

#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

TabSarsa::TabSarsa(int stateCapacity, ControllerContext context)
    : ControlInterface(stateCapacity, context) {
    table_.reserve(stateCapacity);
    eligibility_.reserve(stateCapacity);
}

bool TabSarsa::AddState(int actionCount, const double* initialValues, const int* actionIds) {
    // Refusing first keeps table_ and eligibility_ the same length.
    if (Refuses(actionCount)) return false;
    table_.push_back(MakeValueEntry<qEntry>(actionCount, initialValues, actionIds));
    eligibility_.push_back(MakeTraceEntry(actionCount));
    ++stateCount_;
    return true;
}

int TabSarsa::SelectAction(int state) {
    const qEntry& entry = table_[state];
    return SelectEpsilonGreedy(entry.values, entry.actionIds, epsilon_, Rng());
}

int TabSarsa::GreedyAction(int state) {
    const qEntry& entry = table_[state];
    return entry.actionIds[GreedyPosition(entry.values)];
}

// Restarts the reward mean alone; values and traces are not touched.
void TabSarsa::EndEpisode() {
    averageReward_ = 0.0;
    rewardCount_ = 0.0;
}

void TabSarsa::Update(int prevState, int prevAction, double reward, int state, int action) {
    FoldIntoMean(averageReward_, rewardCount_, reward);
    const int p = ActionIndex(table_[prevState].actionIds, prevAction);
    const int nextP = ActionIndex(table_[state].actionIds, action);
    // Uses the value of the action really taken next, even when another is greater. With reward 1,
    // discount 0.9, next value 1 and current value 0.4, delta is 1 + 0.9 - 0.4 = 1.5.
    const double delta = TemporalDifferenceError(reward, discountRate_, table_[state].values[nextP],
                                                 table_[prevState].values[p]);
    // Added before the sweep so that the current pair takes part in it; repeated visits add up
    // instead of resetting the trace to 1.
    eligibility_[prevState].traces[p] += 1.0;
    // The traces are never cut here, because an exploratory next action is part of the policy
    // being learned.
    SweepTraces(table_, eligibility_, alpha_, delta, discountRate_, lambda_, /*cutTraces=*/false);
}

int TabSarsa::ActionCount(int state) const { return ActionCountOf(table_, state); }

double TabSarsa::ActionProbability(int state, int actionId) const {
    const qEntry& entry = table_[state];
    return EpsilonGreedyProbability(entry.values, entry.actionIds, epsilon_, actionId);
}

double TabSarsa::ActionValue(int state, int action, bool byIndex) const {
    return ActionValueOf(table_, state, action, byIndex);
}

double TabSarsa::GreedyValueSum() { return GreedyValueSumOf(*this); }

double TabSarsa::MeanValue() const { return MeanValueOf(table_); }

}  // namespace ecosim
