#pragma once

#include <string>
#include <vector>

#include "common/Types.h"

namespace ecosim {

class Agent;

// What the window's inspector and the Python module show of one agent: read from it, never
// changing it (no draw from the world's generator, no private copy of a shared controller).
struct AgentReport {
    struct Action {
        int behaviour = 0;
        // The action value, or the preference for the controllers that keep preferences.
        double value = 0.0;
        double probability = 0.0;
    };

    int objectId = 0;
    std::string role;  // "leader of a swarm", "follower of agent 12", "lone agent"
    int swarmNumber = 0;
    int state = 0;
    int behaviour = 0;
    double energy = 0.0;
    ControllerKind controllerKind = ControllerKind::EGreedy;
    bool preferences = false;  // the values are softmax preferences
    // The controller's actions of the agent's current state, in the controller's order.
    std::vector<Action> actions;
};

AgentReport ReportOf(const Agent& agent);

// "Recharge", "Rapid Search", ..., "none" for 0.
std::string BehaviourName(int code);

}  // namespace ecosim
