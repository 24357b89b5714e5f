#pragma once

#include "learning/families/PreferenceController.h"

namespace ecosim {

// Reinforcement comparison (Sutton & Barto, 2.8): per state a softmax over preferences; the
// preference of the action taken moves by beta times the reward minus a reference reward,
// and the reference, one for all states, then tracks the rewards with step alpha. The
// discount rate, epsilon and lambda play no part.
class RCInc : public PreferenceController<UpperBound::Exclusive> {
public:
    using PreferenceController::PreferenceController;

    // Reads prevState, prevAction and reward only.
    void Update(int prevState, int prevAction, double reward, int state, int action);

    double ReferenceReward() const { return referenceReward_; }

    template <class A>
    void Fields(A& a) {
        PreferenceController::Fields(a);
        a(referenceReward_);
    }

private:
    double referenceReward_ = 0.0;  // never reset
};

}  // namespace ecosim
