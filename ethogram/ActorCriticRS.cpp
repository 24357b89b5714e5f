/*
 * Learns action preferences for each state and draws actions from the probabilities they give.
 * States are added first, then SelectAction and Update alternate, with Update leaving fresh
 * probabilities for the next draw. EndEpisode replaces the table measure that later updates
 * subtract from their error.
 */
#include "ethogram/ActorCriticRS.h"

#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

ActorCriticRS::ActorCriticRS(int stateCapacity, ControllerContext context)
    : ControlInterface(stateCapacity, context),
      stateVisits_(stateCapacity, 0.0),
      stateValues_(stateCapacity, 0.0) {
    // Only room is reserved here: the table grows by one entry per added state, while visits and
    // values have their full length from the start.
    table_.reserve(stateCapacity);
}

bool ActorCriticRS::AddPreferenceState(int actionCount, const double* initialValues,
                                       const int* actionIds) {
    if (Refuses(actionCount)) return false;
    table_.push_back(MakePreferenceEntry(actionCount, initialValues, actionIds));
    ++stateCount_;
    return true;
}

int ActorCriticRS::SelectAction(int state) {
    const pieRCEntry& entry = table_[state];
    return SelectByProbability(entry.probabilities, entry.actionIds, /*inclusiveUpper=*/true,
                               Rng());
}

void ActorCriticRS::EndEpisode() {
    averageReward_ = 0.0L;
    rewardCount_ = 0.0L;
    // Without a folder or a measurable table, the previous measure stays in force.
    RefreshTableMeasure(ethogram_, Context().dataFolder, ethogramNumber_, tableMeasure_,
                        Context().paths);
}

void ActorCriticRS::Update(int prevState, int prevAction, double reward, int state, int) {
    FoldIntoMean(averageReward_, rewardCount_, reward);
    pieRCEntry& entry = table_[prevState];
    const int p = ActionIndex(entry.actionIds, prevAction);
    // Critic first: the error below sees the value of prevState already updated.
    stateVisits_[prevState] = stateVisits_[prevState] + 1.0;
    // A step of 1/visits makes this the plain mean: rewards 4 and 2 give 4, then 4 + (2 - 4) / 2 =
    // 3. Counting the visit first keeps the divisor at 1 or more.
    stateValues_[prevState] =
        stateValues_[prevState] + (reward - stateValues_[prevState]) / stateVisits_[prevState];
    const double delta = reward + discountRate_ * stateValues_[state] - stateValues_[prevState];
    // With delta 0.5, measure 0.2 and beta 0.1 the preference rises by 0.03; a delta below the
    // measure lowers it.
    entry.preferences[p] = entry.preferences[p] + (delta - tableMeasure_) * beta_;
    // SelectAction reads the stored probabilities, so they must follow every change of a
    // preference.
    RefreshSoftmax(entry);
}

double ActorCriticRS::ActionProbability(int state, int actionId) const {
    const pieRCEntry& entry = table_[state];
    return entry.probabilities[ActionIndex(entry.actionIds, actionId)];
}

double ActorCriticRS::ActionPreference(int state, int action, bool byIndex) const {
    return ActionPreferenceOf(table_, state, action, byIndex);
}

}  // namespace ecosim
