/*
 * Steps the taken preference against the measure: reward 3, measure 1 and beta 0.1 give a step of
 * 0.2.
 */
#include "learning/algorithms/RCIRS.h"

namespace ecosim {

void RCIRS::EndEpisode() {
    PreferenceController::EndEpisode();
    RefreshMeasure(Context());
}

void RCIRS::Update(int prevState, int prevAction, double reward, int, int) {
    rewardMean_.Fold(reward);
    MoveTakenPreference(prevState, prevAction, (reward - tableMeasure_) * beta_);
}

}  // namespace ecosim
