/*
 * Learns action preferences by comparing each reward with a running reference, and draws actions
 * from the probabilities stored with them. Update moves one preference, then the reference that
 * all states share, so rewards met in one state shift the standard applied in the others.
 */
#include "learning/RCInc.h"

#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

RCInc::RCInc(int stateCapacity, ControllerContext context)
    : ControlInterface(stateCapacity, context) {
    table_.reserve(stateCapacity);
}

bool RCInc::AddPreferenceState(int actionCount, const double* initialValues, const int* actionIds) {
    // A refused state leaves both the table and stateCount_ untouched.
    if (Refuses(actionCount)) return false;
    table_.push_back(MakePreferenceEntry(actionCount, initialValues, actionIds));
    ++stateCount_;
    return true;
}

int RCInc::SelectAction(int state) {
    const pieRCEntry& entry = table_[state];
    return SelectByProbability(entry.probabilities, entry.actionIds, /*inclusiveUpper=*/false,
                               Rng());
}

void RCInc::EndEpisode() {
    averageReward_ = 0.0L;
    rewardCount_ = 0.0L;
}

// The preference moves against the reference as it was before this step.
void RCInc::Update(int prevState, int prevAction, double reward, int, int) {
    FoldIntoMean(averageReward_, rewardCount_, reward);
    pieRCEntry& entry = table_[prevState];
    // With reward 5, reference 3 and beta 0.1 the preference step is 0.2. With alpha 0.5 the
    // reference then becomes 4; moving it first would have halved the step to 0.1.
    MovePreference(entry, ActionIndex(entry.actionIds, prevAction),
                   (reward - referenceReward_) * beta_);
    referenceReward_ = referenceReward_ + (reward - referenceReward_) * alpha_;
}

double RCInc::ActionProbability(int state, int actionId) const {
    return ActionProbabilityOf(table_, state, actionId);
}

double RCInc::ActionPreference(int state, int action, bool byIndex) const {
    return ActionPreferenceOf(table_, state, action, byIndex);
}

}  // namespace ecosim
