/*
 * Keeps per-episode sample means: Update steps the taken pair's mean, and EndEpisode restarts the
 * counts behind it.
 */
#include "learning/algorithms/EGreedy.h"

namespace ecosim {

void EGreedy::EndEpisode() {
    ClearVisits(table_);
}

void EGreedy::Update(int prevState, int prevAction, double reward, int, int) {
    qGEntry& entry = table_.Mutable(prevState);
    StepSampleMean(entry, ActionIndex(entry.actionIds, prevAction), reward);
}

}  // namespace ecosim
