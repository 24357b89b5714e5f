/*
 * Learns sample means while the policy stands still: Update changes values but not greedyIndex_,
 * around which ActionProbability works, so what an episode taught reaches the policy only when
 * EndEpisode rescans the values.
 */
#include "learning/algorithms/OPMC.h"

namespace ecosim {

void OPMC::EndEpisode() {
    for (std::size_t s = 0; s < table_.size(); ++s) {
        greedyIndex_[s] = GreedyPosition(table_[s].values);
    }
    ClearVisits(table_);
}

void OPMC::Update(int prevState, int prevAction, double reward, int, int) {
    qGEntry& entry = table_.Mutable(prevState);
    StepSampleMean(entry, ActionIndex(entry.actionIds, prevAction), reward);
}

double OPMC::ActionProbability(int state, int actionId) const {
    const qGEntry& entry = table_[state];
    return EpsilonSoftProbability(entry.actionCount, greedyIndex_[state], epsilon_,
                                  ActionIndex(entry.actionIds, actionId));
}

}  // namespace ecosim
