/*
 * Runs one actor-critic step: the critic's error comes first, since the actor's move is scaled
 * from it.
 */
#include "learning/algorithms/ActorCritic.h"

namespace ecosim {

void ActorCritic::Update(int prevState, int prevAction, double reward, int state, int) {
    rewardMean_.Fold(reward);
    const double delta = Criticise(prevState, reward, state, discountRate_);
    MoveTakenPreference(prevState, prevAction, beta_ * delta);
}

}  // namespace ecosim
