/*
 * Learns one value per state and action from single steps, bootstrapping from the action actually
 * chosen next. The caller must therefore select the next action before calling Update and pass it
 * in. Selection reads the values Update writes, so the policy being followed is also the one being
 * learned.
 */
#include "learning/Sarsa.h"

#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

Sarsa::Sarsa(int stateCapacity, ControllerContext context)
    : ControlInterface(stateCapacity, context) {
    table_.reserve(stateCapacity);
}

bool Sarsa::AddState(int actionCount, const double* initialValues, const int* actionIds) {
    // Checked before anything is appended, so stateCount_ and the table size advance together.
    if (Refuses(actionCount)) return false;
    table_.push_back(MakeValueEntry<qEntry>(actionCount, initialValues, actionIds));
    ++stateCount_;
    return true;
}

int Sarsa::SelectAction(int state) {
    const qEntry& entry = table_[state];
    return SelectEpsilonGreedy(entry.values, entry.actionIds, epsilon_, Rng());
}

int Sarsa::GreedyAction(int state) {
    const qEntry& entry = table_[state];
    return entry.actionIds[GreedyPosition(entry.values)];
}

// Only the reward mean restarts; the learned values carry over into the next episode.
void Sarsa::EndEpisode() {
    averageReward_ = 0.0;
    rewardCount_ = 0.0;
}

// The next value is read before the pair is written, which matters when state == prevState.
void Sarsa::Update(int prevState, int prevAction, double reward, int state, int action) {
    FoldIntoMean(averageReward_, rewardCount_, reward);
    const int p = ActionIndex(table_[prevState].actionIds, prevAction);
    // The action arrives as an id, not a position, hence byIndex false.
    const double nextValue = ActionValue(state, action, /*byIndex=*/false);
    double& value = table_[prevState].values[p];
    // With value 1, reward 2, discount 0.5 and a next pair worth 3, the target is 3.5 and the
    // error 2.5; alpha 0.1 moves the value to 1.25. A greater value elsewhere in the next state
    // has no effect.
    value = value + alpha_ * TemporalDifferenceError(reward, discountRate_, nextValue, value);
}

int Sarsa::ActionCount(int state) const { return ActionCountOf(table_, state); }

double Sarsa::ActionProbability(int state, int actionId) const {
    const qEntry& entry = table_[state];
    return EpsilonGreedyProbability(entry.values, entry.actionIds, epsilon_, actionId);
}

double Sarsa::ActionValue(int state, int action, bool byIndex) const {
    return ActionValueOf(table_, state, action, byIndex);
}

double Sarsa::GreedyValueSum() { return GreedyValueSumOf(*this); }

double Sarsa::MeanValue() const { return MeanValueOf(table_); }

}  // namespace ecosim
