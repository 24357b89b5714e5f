/*
 * Moves softmax preferences by the distance of each reward from the table measure. Update changes
 * the taken action's preference and refreshes its state's probabilities, from which SelectAction
 * draws. EndEpisode restarts the reward mean, which takes no part in the preference step.
 */
#include "ethogram/RCIRS.h"

#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

RCIRS::RCIRS(int stateCapacity, ControllerContext context)
    : ControlInterface(stateCapacity, context) {
    table_.reserve(stateCapacity);
}

bool RCIRS::AddPreferenceState(int actionCount, const double* initialValues, const int* actionIds) {
    if (Refuses(actionCount)) return false;
    table_.push_back(MakePreferenceEntry(actionCount, initialValues, actionIds));
    ++stateCount_;
    return true;
}

int RCIRS::SelectAction(int state) {
    const pieRCEntry& entry = table_[state];
    return SelectByProbability(entry.probabilities, entry.actionIds, /*inclusiveUpper=*/true,
                               Rng());
}

void RCIRS::EndEpisode() {
    averageReward_ = 0.0L;
    rewardCount_ = 0.0L;
    // When the table gives no result, the previous measure stays the reference.
    RefreshTableMeasure(ethogram_, Context().dataFolder, ethogramNumber_, tableMeasure_,
                        Context().paths);
}

void RCIRS::Update(int prevState, int prevAction, double reward, int, int) {
    FoldIntoMean(averageReward_, rewardCount_, reward);
    pieRCEntry& entry = table_[prevState];
    const int p = ActionIndex(entry.actionIds, prevAction);
    // With reward 1, measure 0.25 and beta 0.1 the preference rises by 0.075; with reward 0 it
    // falls by 0.025.
    entry.preferences[p] = entry.preferences[p] + (reward - tableMeasure_) * beta_;
    // SelectAction reads stored probabilities, so they must follow every preference change.
    RefreshSoftmax(entry);
}

double RCIRS::ActionProbability(int state, int actionId) const {
    const pieRCEntry& entry = table_[state];
    return entry.probabilities[ActionIndex(entry.actionIds, actionId)];
}

double RCIRS::ActionPreference(int state, int action, bool byIndex) const {
    return ActionPreferenceOf(table_, state, action, byIndex);
}

}  // namespace ecosim
