#include "learning/OPMC.h"

#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

OPMC::OPMC(int stateCapacity, ControllerContext context)
    : ControlInterface(stateCapacity, context), greedyIndex_(stateCapacity, 0) {
    table_.reserve(stateCapacity);
}

bool OPMC::AddState(int actionCount, const double* initialValues, const int* actionIds) {
    if (Refuses(actionCount)) return false;
    table_.push_back(MakeValueEntry<qMCEntry>(actionCount, initialValues, actionIds));
    ++stateCount_;
    return true;
}

int OPMC::SelectAction(int state) {
    return SelectEpsilonSoft(table_[state].actionIds, greedyIndex_[state], epsilon_, Rng());
}

int OPMC::GreedyAction(int state) {
    const qMCEntry& entry = table_[state];
    return entry.actionIds[GreedyPosition(entry.values)];
}

void OPMC::EndEpisode() {
    averageReward_ = 0.0;
    rewardCount_ = 0.0;
    for (std::size_t s = 0; s < table_.size(); ++s) {
        greedyIndex_[s] = GreedyPosition(table_[s].values);
    }
    ClearVisits(table_);
}

void OPMC::Update(int prevState, int prevAction, double reward, int, int) {
    FoldIntoMean(averageReward_, rewardCount_, reward);
    qMCEntry& entry = table_[prevState];
    StepSampleMean(entry, ActionIndex(entry.actionIds, prevAction), reward);
}

int OPMC::ActionCount(int state) const { return ActionCountOf(table_, state); }

double OPMC::ActionProbability(int state, int actionId) const {
    const qMCEntry& entry = table_[state];
    return EpsilonSoftProbability(entry.actionCount, greedyIndex_[state], epsilon_,
                                  ActionIndex(entry.actionIds, actionId));
}

double OPMC::ActionValue(int state, int action, bool byIndex) const {
    return ActionValueOf(table_, state, action, byIndex);
}

double OPMC::GreedyValueSum() { return GreedyValueSumOf(*this); }

double OPMC::MeanValue() const { return MeanValueOf(table_); }

}  // namespace ecosim
