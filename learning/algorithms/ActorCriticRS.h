#pragma once

#include "learning/families/TableSteered.h"
#include "learning/families/PreferenceController.h"

namespace ecosim {

// Actor-critic whose actor error is reduced by the ethogram table measure: the critic keeps
// each state's mean reward, and the taken action's preference moves by
// beta (delta - measure), the measure acting as a baseline recomputed from the swarm's
// ethogram file at every episode end. alpha, epsilon and lambda play no part.
class ActorCriticRS : public PreferenceController<UpperBound::Inclusive>,
                      public StateCritic,
                      public TableSteered {
public:
    ActorCriticRS(const AgentParameters& parameters, std::span<const StateActions> states,
                  ControllerContext context = {})
        : PreferenceController(parameters, states, context), StateCritic(states.size()) {}

    // Restarts the reward mean and re-measures the ethogram file; critic and actor stay.
    void EndEpisode();
    // Reads prevState, prevAction, reward and state.
    void Update(int prevState, int prevAction, double reward, int state, int action);

    template <class A>
    void Fields(A& a) {
        PreferenceController::Fields(a);
        StateCritic::Fields(a);
        TableSteered::Fields(a);
    }
};

}  // namespace ecosim
