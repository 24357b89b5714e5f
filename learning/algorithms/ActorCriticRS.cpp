/*
 * Lowers the critic's error by the measure before scaling by beta, so a delta equal to the measure
 * gives a preference step of 0.
 */
#include "learning/algorithms/ActorCriticRS.h"

namespace ecosim {

void ActorCriticRS::EndEpisode() {
    PreferenceController::EndEpisode();
    RefreshMeasure(Context());
}

void ActorCriticRS::Update(int prevState, int prevAction, double reward, int state, int) {
    rewardMean_.Fold(reward);
    const double delta = Criticise(prevState, reward, state, discountRate_);
    MoveTakenPreference(prevState, prevAction, (delta - tableMeasure_) * beta_);
}

}  // namespace ecosim
