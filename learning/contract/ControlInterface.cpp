/*
 * Copies the learning parameters and the state count into the base part of a controller, then
 * checks the size of each state's lists, so a derived constructor, which runs afterwards, can rely
 * on them. The first state that fails throws std::invalid_argument naming its index, and no
 * controller comes into being.
 */
#include "learning/contract/ControlInterface.h"

#include <stdexcept>
#include <string>

namespace ecosim {

ControlInterface::ControlInterface(const AgentParameters& parameters,
                                   std::span<const StateActions> states, ControllerContext context)
    : discountRate_(parameters.discountRate),
      alpha_(parameters.alpha),
      beta_(parameters.beta),
      epsilon_(parameters.epsilon),
      lambda_(parameters.lambda),
      stateCount_(static_cast<int>(states.size())),
      context_(context) {
    for (std::size_t s = 0; s < states.size(); ++s) {
        const std::size_t actions = states[s].actionIds.size();
        // A state offers each behaviour at most once, and the entries hold up to twelve.
        if (actions < 1 || actions > static_cast<std::size_t>(kMaxActions)) {
            throw std::invalid_argument("state " + std::to_string(s) + " offers " +
                                        std::to_string(actions) + " actions, not 1 to " +
                                        std::to_string(kMaxActions));
        }
        // An empty list of initial values is accepted; otherwise there must be one per action, so
        // 3 values for 7 actions throw.
        if (!states[s].initialValues.empty() && states[s].initialValues.size() != actions) {
            throw std::invalid_argument("state " + std::to_string(s) + " has " +
                                        std::to_string(states[s].initialValues.size()) +
                                        " initial values for " + std::to_string(actions) +
                                        " actions");
        }
    }
}

}  // namespace ecosim
