/*
 * Learns one value per state and action from single steps, bootstrapping from the greatest value
 * of the next state. Selection and ActionProbability read the same table that Update writes, so
 * each update can change the very next choice. An episode end touches only the reward mean.
 */
#include "learning/QL.h"

#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

QL::QL(int stateCapacity, ControllerContext context) : ControlInterface(stateCapacity, context) {
    // Reserves room only; the table stays empty until AddState appends, and a state's number is
    // its order of arrival.
    table_.reserve(stateCapacity);
}

bool QL::AddState(int actionCount, const double* initialValues, const int* actionIds) {
    if (Refuses(actionCount)) return false;
    table_.push_back(MakeValueEntry<qEntry>(actionCount, initialValues, actionIds));
    ++stateCount_;
    return true;
}

int QL::SelectAction(int state) {
    const qEntry& entry = table_[state];
    return SelectEpsilonGreedy(entry.values, entry.actionIds, epsilon_, Rng());
}

int QL::GreedyAction(int state) {
    const qEntry& entry = table_[state];
    // GreedyPosition yields a place in the list, which is turned into the action id that callers
    // use.
    return entry.actionIds[GreedyPosition(entry.values)];
}

void QL::EndEpisode() {
    averageReward_ = 0.0;
    rewardCount_ = 0.0;
}

// The next value is read before the pair is written, which matters when state == prevState.
void QL::Update(int prevState, int prevAction, double reward, int state, int) {
    FoldIntoMean(averageReward_, rewardCount_, reward);
    const int p = ActionIndex(table_[prevState].actionIds, prevAction);
    const auto& next = table_[state].values;
    const double nextValue = next[GreedyPosition(next)];
    double& value = table_[prevState].values[p];
    // With value 1, reward 2, discount 0.5 and a greatest next value of 4, the target is 2 + 0.5 *
    // 4 = 4 and the error 3; alpha 0.1 moves the value to 1.3.
    value = value + alpha_ * TemporalDifferenceError(reward, discountRate_, nextValue, value);
}

int QL::ActionCount(int state) const { return ActionCountOf(table_, state); }

double QL::ActionProbability(int state, int actionId) const {
    const qEntry& entry = table_[state];
    return EpsilonGreedyProbability(entry.values, entry.actionIds, epsilon_, actionId);
}

double QL::ActionValue(int state, int action, bool byIndex) const {
    return ActionValueOf(table_, state, action, byIndex);
}

double QL::GreedyValueSum() { return GreedyValueSumOf(*this); }

double QL::MeanValue() const { return MeanValueOf(table_); }

}  // namespace ecosim
