/*
 * Learns action values by Q-learning with eligibility traces, so one step's error also reaches
 * pairs visited earlier. Update measures the error against the greatest next value, marks the pair
 * just left, and sweeps table_ and eligibility_ together. The two arrays share their state index
 * and grow side by side in AddState.
 */
#include "learning/TabQL.h"

#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

TabQL::TabQL(int stateCapacity, ControllerContext context)
    : ControlInterface(stateCapacity, context) {
    table_.reserve(stateCapacity);
    eligibility_.reserve(stateCapacity);
}

bool TabQL::AddState(int actionCount, const double* initialValues, const int* actionIds) {
    if (Refuses(actionCount)) return false;
    table_.push_back(MakeValueEntry<qEntry>(actionCount, initialValues, actionIds));
    // Traces need one element per action, as the values do, because Update uses the same position
    // p in both.
    eligibility_.push_back(MakeTraceEntry(actionCount));
    ++stateCount_;
    return true;
}

int TabQL::SelectAction(int state) {
    const qEntry& entry = table_[state];
    return SelectEpsilonGreedy(entry.values, entry.actionIds, epsilon_, Rng());
}

int TabQL::GreedyAction(int state) {
    const qEntry& entry = table_[state];
    return entry.actionIds[GreedyPosition(entry.values)];
}

// Values and traces are both left as they are; only the reward mean restarts.
void TabQL::EndEpisode() {
    averageReward_ = 0.0;
    rewardCount_ = 0.0;
}

// The comparison is by position: a next action that ties for the greatest value but is not
// the last of the tied positions still cuts the traces.
void TabQL::Update(int prevState, int prevAction, double reward, int state, int action) {
    FoldIntoMean(averageReward_, rewardCount_, reward);
    const int p = ActionIndex(table_[prevState].actionIds, prevAction);
    const int nextP = ActionIndex(table_[state].actionIds, action);
    const int greedy = GreedyPosition(table_[state].values);
    // Computed before the sweep changes any value, which matters when state equals prevState. With
    // reward 1, discount 0.9, greatest next value 2 and current value 0.8, delta is 1 + 1.8 - 0.8
    // = 2.
    const double delta = TemporalDifferenceError(
        reward, discountRate_, table_[state].values[greedy], table_[prevState].values[p]);
    // Traces accumulate: a pair revisited with 0.4 left goes to 1.4 rather than back to 1. This
    // must precede the sweep, or the current pair would miss its share of delta.
    eligibility_[prevState].traces[p] += 1.0;
    SweepTraces(table_, eligibility_, alpha_, delta, discountRate_, lambda_,
                /*cutTraces=*/nextP != greedy);
}

int TabQL::ActionCount(int state) const { return ActionCountOf(table_, state); }

double TabQL::ActionProbability(int state, int actionId) const {
    const qEntry& entry = table_[state];
    return EpsilonGreedyProbability(entry.values, entry.actionIds, epsilon_, actionId);
}

double TabQL::ActionValue(int state, int action, bool byIndex) const {
    return ActionValueOf(table_, state, action, byIndex);
}

double TabQL::GreedyValueSum() { return GreedyValueSumOf(*this); }

double TabQL::MeanValue() const { return MeanValueOf(table_); }

}  // namespace ecosim
