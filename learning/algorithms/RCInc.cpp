#include "learning/algorithms/RCInc.h"

namespace ecosim {

// The preference moves against the reference as it was before this step.
void RCInc::Update(int prevState, int prevAction, double reward, int, int) {
    rewardMean_.Fold(reward);
    MoveTakenPreference(prevState, prevAction, (reward - referenceReward_) * beta_);
    referenceReward_ = referenceReward_ + (reward - referenceReward_) * alpha_;
}

}  // namespace ecosim
