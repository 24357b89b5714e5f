/*
 * Keeps one record of action values per state and learns from immediate reward alone: an update
 * moves the taken pair's sample mean and ignores the state that follows. Selection and the
 * probability queries read those values directly, so a change shows at the next draw. States must
 * be added before use, since their order of adding is their index.
 */
#include "learning/EGreedy.h"

#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

EGreedy::EGreedy(int stateCapacity, ControllerContext context)
    : ControlInterface(stateCapacity, context) {
    table_.reserve(stateCapacity);
}

bool EGreedy::AddState(int actionCount, const double* initialValues, const int* actionIds) {
    if (Refuses(actionCount)) return false;
    table_.push_back(MakeValueEntry<qGEntry>(actionCount, initialValues, actionIds));
    ++stateCount_;
    return true;
}

int EGreedy::SelectAction(int state) {
    const qGEntry& entry = table_[state];
    return SelectEpsilonGreedy(entry.values, entry.actionIds, epsilon_, Rng());
}

int EGreedy::GreedyAction(int state) {
    const qGEntry& entry = table_[state];
    // The greedy position is an index into the state's list; with ids {3, 7}, position 1 yields
    // action 7.
    return entry.actionIds[GreedyPosition(entry.values)];
}

void EGreedy::EndEpisode() {
    averageReward_ = 0.0;
    rewardCount_ = 0.0;
    // Values outlive their counts, so an action not yet tried in the new episode still competes
    // with its old value.
    ClearVisits(table_);
}

void EGreedy::Update(int prevState, int prevAction, double reward, int, int) {
    FoldIntoMean(averageReward_, rewardCount_, reward);
    qGEntry& entry = table_[prevState];
    StepSampleMean(entry, ActionIndex(entry.actionIds, prevAction), reward);
}

int EGreedy::ActionCount(int state) const { return ActionCountOf(table_, state); }

double EGreedy::ActionProbability(int state, int actionId) const {
    const qGEntry& entry = table_[state];
    // Uses the current epsilon_, as SelectAction does, so SetEpsilon affects both at once.
    return EpsilonGreedyProbability(entry.values, entry.actionIds, epsilon_, actionId);
}

double EGreedy::ActionValue(int state, int action, bool byIndex) const {
    return ActionValueOf(table_, state, action, byIndex);
}

double EGreedy::GreedyValueSum() { return GreedyValueSumOf(*this); }

double EGreedy::MeanValue() const { return MeanValueOf(table_); }

}  // namespace ecosim
