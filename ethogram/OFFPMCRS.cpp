/*
 * Learns at episode ends from buffered steps. Update folds each reward into a running mean and
 * offers the step to the buffer; when Observe returns true, it runs EndEpisode itself. EndEpisode
 * re-measures the swarm's table, moves the buffered values, and then improves the policy that
 * SelectAction draws from until the next episode end.
 */
#include "ethogram/OFFPMCRS.h"

#include "learning/SelectionRules.h"
#include "learning/SoftPolicy.h"
#include "learning/ValueTable.h"

namespace ecosim {

OFFPMCRS::OFFPMCRS(int stateCapacity, ControllerContext context)
    : ControlInterface(stateCapacity, context) {
    greedyIndex_.reserve(stateCapacity);
    policy_.reserve(stateCapacity);
    table_.reserve(stateCapacity);
}

bool OFFPMCRS::AddState(int actionCount, const double* initialValues, const int* actionIds) {
    if (Refuses(actionCount)) return false;
    // The three vectors grow together, so one state number indexes them all.
    table_.push_back(MakeValueEntry<qEntry>(actionCount, initialValues, actionIds));
    policy_.push_back(MakeSoftPolicyEntry(actionCount, epsilon_));
    greedyIndex_.push_back(0);
    ++stateCount_;
    return true;
}

int OFFPMCRS::SelectAction(int state) {
    return SelectEpsilonSoft(table_[state].actionIds, greedyIndex_[state], epsilon_, Rng());
}

// Ranks the current values, so before the first episode end it can differ from greedyIndex_, which
// starts at 0 whatever the initial values are.
int OFFPMCRS::GreedyAction(int state) {
    const qEntry& entry = table_[state];
    return entry.actionIds[GreedyPosition(entry.values)];
}

void OFFPMCRS::EndEpisode() {
    RefreshTableMeasure(ethogram_, Context().dataFolder, ethogramNumber_, tableMeasure_,
                        Context().paths);
    averageReward_ = 0.0;
    rewardCount_ = 0.0;
    // Unlike the importance weight, every measure is added, also 0 or a repeated one.
    weightSum_ = weightSum_ + tableMeasure_;
    // Measures of 0.5 and then 0.25 sum to 0.75, so the second episode's share is 1/3. The test
    // prevents 0/0 while every measure so far was 0.
    if (weightSum_ != 0.0L) MoveBufferedValues(table_, buffer_, tableMeasure_ / weightSum_);
    ImproveSoftPolicy(table_, epsilon_, greedyIndex_, policy_);
    buffer_.Clear();
}

void OFFPMCRS::Update(int prevState, int prevAction, double reward, int, int) {
    FoldIntoMean(averageReward_, rewardCount_, reward);
    const int p = ActionIndex(table_[prevState].actionIds, prevAction);
    // Compared with the stored position that SelectAction used, not with a fresh ranking.
    const bool greedy = p == greedyIndex_[prevState];
    if (buffer_.Observe(greedy, prevState, prevAction, reward)) EndEpisode();
}

int OFFPMCRS::ActionCount(int state) const { return ActionCountOf(table_, state); }

double OFFPMCRS::ActionProbability(int state, int actionId) const {
    return SoftPolicyProbability(table_, policy_, state, actionId);
}

double OFFPMCRS::ActionValue(int state, int action, bool byIndex) const {
    return ActionValueOf(table_, state, action, byIndex);
}

double OFFPMCRS::GreedyValueSum() { return GreedyValueSumOf(*this); }

}  // namespace ecosim
