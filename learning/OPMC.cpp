/*
 * Averages the immediate rewards of each state and action during an episode and moves the policy
 * only at its end. Update changes values but not greedyIndex_, so ActionProbability keeps its
 * answers until EndEpisode rescans the table.
 */
#include "learning/OPMC.h"

namespace ecosim {

void OPMC::EndEpisode() {
    rewardMean_.Restart();
    for (std::size_t s = 0; s < table_.size(); ++s) {
        greedyIndex_[s] = GreedyPosition(table_[s].values);
    }
    ClearVisits(table_);
}

void OPMC::Update(int prevState, int prevAction, double reward, int, int) {
    rewardMean_.Fold(reward);
    qMCEntry& entry = table_.Mutable(prevState);
    StepSampleMean(entry, ActionIndex(entry.actionIds, prevAction), reward);
}

double OPMC::ActionProbability(int state, int actionId) const {
    const qMCEntry& entry = table_[state];
    return EpsilonSoftProbability(entry.actionCount, greedyIndex_[state], epsilon_,
                                  ActionIndex(entry.actionIds, actionId));
}

}  // namespace ecosim
