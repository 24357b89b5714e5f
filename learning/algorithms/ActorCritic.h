#pragma once

#include "learning/families/PreferenceController.h"

namespace ecosim {

// Actor-critic (Sutton & Barto, 6.6): the actor is a softmax over preferences per state, the
// critic a value per state, the plain mean of every reward received from that state over
// the controller's life. The preference of the action taken moves by beta times the
// critic's temporal-difference error. alpha, epsilon and lambda play no part.
class ActorCritic : public PreferenceController<UpperBound::Exclusive>, public StateCritic {
public:
    ActorCritic(const AgentParameters& parameters, std::span<const StateActions> states,
                ControllerContext context = {})
        : PreferenceController(parameters, states, context), StateCritic(states.size()) {}

    // Reads prevState, prevAction, reward and state; the next action is not used.
    void Update(int prevState, int prevAction, double reward, int state, int action);

    template <class A>
    void Fields(A& a) {
        PreferenceController::Fields(a);
        StateCritic::Fields(a);
    }
};

}  // namespace ecosim
