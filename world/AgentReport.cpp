/*
 * Condenses one agent into a plain record for display and turns behaviour codes into text. The
 * role comes from the swarm flags, and the actions come from whichever controller the agent's kind
 * selects, visited read-only as its concrete class.
 */
#include "world/AgentReport.h"

#include <array>

#include "world/Agent.h"

namespace ecosim {

std::string BehaviourName(int code) {
    static constexpr std::array<const char*, 13> kNames{
        "none",         "Recharge",      "Shutdown",      "Search",
        "Rapid Search", "Hide",          "Undesirable",   "Flee",
        "Shelter High Winds", "Inspect Tower", "Report EMF", "Approach Tower",
        "Leave Tower"};
    // Tested before the array is indexed: -1 gives "code -1" and 13 gives "code 13".
    if (code < 0 || code >= static_cast<int>(kNames.size())) return "code " + std::to_string(code);
    return kNames[code];
}

AgentReport ReportOf(const Agent& agent) {
    const Perception& p = agent.perception;
    AgentReport report;
    report.objectId = agent.objectId;
    if (p.inSwarm && p.isLeader) {
        report.role = "leader of a swarm";
    } else if (p.inSwarm) {
        report.role = "follower of agent " + std::to_string(p.leaderId);
    } else {
        report.role = "lone agent";
    }
    report.swarmNumber = p.swarmNumber;
    report.state = agent.state;
    report.behaviour = agent.behaviour;
    report.energy = agent.energy;
    report.controllerKind = agent.controllerKind;
    agent.controllers.Visit(agent.controllerKind, [&]<class C>(const C& c) {
        report.preferences = C::kShows == Shows::Preferences;
        // A state the controller has no entry for leaves the action list empty; the other fields
        // are already filled.
        if (agent.state < 0 || agent.state >= c.StateCount()) return;
        const auto actions = c.Actions(agent.state);
        const auto values = c.ShownValues(agent.state);
        // Values pair with actions by position, whereas the probability is asked for by behaviour
        // code.
        for (std::size_t i = 0; i < actions.size(); ++i) {
            report.actions.push_back(
                {actions[i], values[i], c.ActionProbability(agent.state, actions[i])});
        }
    });
    return report;
}

}  // namespace ecosim
