/*
 * Learns action preferences and a mean reward per state: an update folds the reward into the value
 * of the state just left, then shifts the taken action's preference by the resulting error.
 * Selection samples the probabilities stored in the same record. The table, values and visit
 * counts share the state index, so a state must be added before it is selected or updated.
 */
#include "learning/ActorCritic.h"

#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

ActorCritic::ActorCritic(int stateCapacity, ControllerContext context)
    : ControlInterface(stateCapacity, context),
      stateVisits_(stateCapacity, 0.0),
      stateValues_(stateCapacity, 0.0) {
    table_.reserve(stateCapacity);
}

bool ActorCritic::AddPreferenceState(int actionCount, const double* initialValues,
                                     const int* actionIds) {
    // Refusing before the push keeps table_ and stateCount_ in step, within the vectors sized to
    // the capacity.
    if (Refuses(actionCount)) return false;
    table_.push_back(MakePreferenceEntry(actionCount, initialValues, actionIds));
    ++stateCount_;
    return true;
}

int ActorCritic::SelectAction(int state) {
    const pieRCEntry& entry = table_[state];
    return SelectByProbability(entry.probabilities, entry.actionIds, /*inclusiveUpper=*/false,
                               Rng());
}

void ActorCritic::EndEpisode() {
    averageReward_ = 0.0L;
    rewardCount_ = 0.0L;
}

// The error uses the critic's value of prevState already moved by this reward, so from a
// fresh state to a different fresh state it is 0.
void ActorCritic::Update(int prevState, int prevAction, double reward, int state, int) {
    FoldIntoMean(averageReward_, rewardCount_, reward);
    pieRCEntry& entry = table_[prevState];
    const int p = ActionIndex(entry.actionIds, prevAction);
    stateVisits_[prevState] += 1.0;
    // The visit is counted first, so the divisor is at least 1: rewards 2 then 4 give 2, then 2 +
    // (4 - 2) / 2 = 3.
    stateValues_[prevState] =
        stateValues_[prevState] + (reward - stateValues_[prevState]) / stateVisits_[prevState];
    const double delta = TemporalDifferenceError(reward, discountRate_, stateValues_[state],
                                                 stateValues_[prevState]);
    MovePreference(entry, p, beta_ * delta);
}

double ActorCritic::ActionProbability(int state, int actionId) const {
    return ActionProbabilityOf(table_, state, actionId);
}

double ActorCritic::ActionPreference(int state, int action, bool byIndex) const {
    return ActionPreferenceOf(table_, state, action, byIndex);
}

}  // namespace ecosim
