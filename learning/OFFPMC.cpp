/*
 * Learns action values off-policy from a buffered run of steps and rebuilds a soft policy from
 * them. Update hands each step to buffer_, and when Observe returns true it calls EndEpisode,
 * which weights the run, moves the values it touched, improves the policy and empties the buffer.
 * AddState grows table_, policy_ and greedyIndex_ together, so one state number indexes all three.
 */
#include "learning/OFFPMC.h"

#include "learning/SelectionRules.h"
#include "learning/SoftPolicy.h"
#include "learning/ValueTable.h"

namespace ecosim {

OFFPMC::OFFPMC(int stateCapacity, ControllerContext context)
    : ControlInterface(stateCapacity, context) {
    greedyIndex_.reserve(stateCapacity);
    policy_.reserve(stateCapacity);
    table_.reserve(stateCapacity);
}

bool OFFPMC::AddState(int actionCount, const double* initialValues, const int* actionIds) {
    // The refusal comes before the first push; a later one would leave the three arrays with
    // different lengths.
    if (Refuses(actionCount)) return false;
    table_.push_back(MakeValueEntry<qEntry>(actionCount, initialValues, actionIds));
    policy_.push_back(MakeSoftPolicyEntry(actionCount, epsilon_));
    greedyIndex_.push_back(0);
    ++stateCount_;
    return true;
}

int OFFPMC::SelectAction(int state) {
    return SelectEpsilonSoft(table_[state].actionIds, greedyIndex_[state], epsilon_, Rng());
}

int OFFPMC::GreedyAction(int state) {
    const qEntry& entry = table_[state];
    return entry.actionIds[GreedyPosition(entry.values)];
}

long double OFFPMC::TailWeight() const {
    long double w = 1.0L;
    for (const BufferedStep& step : buffer_.Steps()) {
        w = w / SoftPolicyProbability(table_, policy_, step.state, step.action);
    }
    return w;
}

void OFFPMC::EndEpisode() {
    averageReward_ = 0.0;
    rewardCount_ = 0.0;
    // Taken before ImproveSoftPolicy, because the weight needs the probabilities under which the
    // buffered steps were chosen.
    const long double w = TailWeight();
    // A weight of exactly 1 (an empty tail, or epsilon 0) adds nothing to W.
    if (w != 1.0L) weightSum_ = weightSum_ + w;
    // The step size is this weight's share of all weights so far. From a sum of 0, a weight of 2.5
    // gives 2.5 / 2.5 = 1; a following weight of 2 gives 2 / 4.5, about 0.44. The test avoids
    // dividing by zero while nothing has been added to the sum.
    if (weightSum_ != 0.0L) MoveBufferedValues(table_, buffer_, w / weightSum_);
    ImproveSoftPolicy(table_, epsilon_, greedyIndex_, policy_);
    buffer_.Clear();
}

void OFFPMC::Update(int prevState, int prevAction, double reward, int, int) {
    FoldIntoMean(averageReward_, rewardCount_, reward);
    const int p = ActionIndex(table_[prevState].actionIds, prevAction);
    // Greedy here means the position stored at the last episode end, not the greatest of the
    // current values.
    const bool greedy = p == greedyIndex_[prevState];
    if (buffer_.Observe(greedy, prevState, prevAction, reward)) EndEpisode();
}

int OFFPMC::ActionCount(int state) const { return ActionCountOf(table_, state); }

double OFFPMC::ActionProbability(int state, int actionId) const {
    return SoftPolicyProbability(table_, policy_, state, actionId);
}

double OFFPMC::ActionValue(int state, int action, bool byIndex) const {
    return ActionValueOf(table_, state, action, byIndex);
}

double OFFPMC::GreedyValueSum() { return GreedyValueSumOf(*this); }

double OFFPMC::MeanValue() const { return MeanValueOf(table_); }

}  // namespace ecosim
