/*
 * Translates between a world's agents and the Python objects an outside policy sees and returns.
 * Going out, ViewOf copies an agent into plain numbers without touching Python, ObservationOf
 * wraps such a view, and DecisionInfo describes the pending choice. Coming back, DecisionOfAnswer
 * splits an answer and DecisionOf checks it against what the agent's state offers. The field
 * names, ViewOf and both rows of bounds share one order by position alone, so a new field has to
 * go into the same place in each.
 */
#include "python/binding/Decision.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ecosystem/Ecosystem.h"
#include "learning/algorithms/External.h"
#include "python/binding/Numbers.h"
#include "world/Agent.h"

namespace ecosim::python {
namespace {

constexpr int kBehaviourCodes = behaviour::kLeaveTower + 1;

constexpr std::array<const char*, kPerceptionSize> kFieldNames{
    "energy",       "swarm_energy", "swarm_size",  "adversary_seen", "tower_seen",  "agent_seen",
    "at_tower",     "adversary_dx", "adversary_dy", "tower_dx",      "tower_dy",    "agent_dx",
    "agent_dy",     "emf",          "lightning",    "sunny",         "windy",       "heading"};

std::string AgentName(const Agent& agent) { return "agent " + std::to_string(agent.objectId); }

std::string ListText(std::span<const int> codes) {
    std::string text;
    for (const int code : codes) text += (text.empty() ? "" : ", ") + std::to_string(code);
    return text;
}

// Numbers per action of the state's list, from a sequence in that order or one per code.
std::vector<double> PerAction(const Agent& agent, const py::handle& given, const char* key) {
    const auto actions = Agent::ActionsOf(agent.state);
    // A string is iterable too, so it is refused by type before its characters could be read as
    // items.
    if (py::isinstance<py::str>(given) || !py::hasattr(given, "__iter__")) {
        throw py::type_error(std::string(key) + " must be a sequence of numbers, not " +
                             std::string(py::repr(given)));
    }
    std::vector<double> numbers;
    for (const py::handle item : given) numbers.push_back(RealArgument(item, key));
    // A full list by code is cut down to the state's own: if the state offers codes 2, 5 and 9,
    // the numbers at 2, 5 and 9 are kept. When the state offers as many behaviours as there are
    // codes, the length cannot tell the layouts apart and the state's order is assumed.
    if (numbers.size() == static_cast<std::size_t>(kBehaviourCodes) &&
        actions.size() != numbers.size()) {
        std::vector<double> byCode;
        for (const int code : actions) byCode.push_back(numbers[static_cast<std::size_t>(code)]);
        numbers = std::move(byCode);
    }
    if (numbers.size() != actions.size()) {
        throw py::value_error(std::string(key) + ": " + std::to_string(numbers.size()) +
                              " numbers for " + AgentName(agent) + "'s state " +
                              std::to_string(agent.state) + ", which offers " +
                              std::to_string(actions.size()) + " behaviours (" +
                              ListText(actions) + "); give one per behaviour, in that order, or " +
                              std::to_string(kBehaviourCodes) + " by behaviour code");
    }
    return numbers;
}

}  // namespace

// Copies the values out of the agent, so the view can still be read after the agent has left the
// world. Flags become 0.0 or 1.0.
AgentView ViewOf(const Agent& agent) {
    const Perception& p = agent.perception;
    const EnvironmentFlags& e = agent.environment;
    // Positions become offsets from the agent: for an agent at (3, 4) a tower at (5, 1) gives (2,
    // -3). Something unseen gives (0, 0), which only the seen flag tells apart from something at
    // the agent's own place.
    auto offset = [&](bool seen, Vector2D at) {
        return seen ? at - agent.position : Vector2D{0, 0};
    };
    const Vector2D adversary = offset(p.adversarySeen, p.nearestAdversary);
    const Vector2D tower = offset(p.towerSeen, p.nearestTower);
    const Vector2D other = offset(p.agentSeen, p.nearestAgent);
    const double members = static_cast<double>(std::max<std::size_t>(1, agent.sensor.members.size()));
    return {agent.objectId,
            agent.state,
            {agent.energy, p.swarmEnergy, members, double(p.adversarySeen), double(p.towerSeen),
             double(p.agentSeen), double(p.atTower), double(adversary.x), double(adversary.y),
             double(tower.x), double(tower.y), double(other.x), double(other.y), double(e.emf),
             double(e.lightning), double(e.sunny), double(e.windy), double(agent.heading)}};
}

py::object ObservationOf(const AgentView& view, bool perception) {
    if (!perception) return py::int_(view.state);
    py::array_t<double> vector(kPerceptionSize);
    std::copy(view.perception.begin(), view.perception.end(), vector.mutable_data());
    py::dict observation;
    observation["state"] = view.state;
    observation["perception"] = vector;
    return observation;
}

py::tuple PerceptionFields() {
    py::list names;
    for (const char* name : kFieldNames) names.append(name);
    return py::tuple(names);
}

py::tuple PerceptionBounds() {
    py::array_t<double> low(kPerceptionSize), high(kPerceptionSize);
    // An offset spans at most the whole world (a sighting from before an edge wrap).
    const double w = Ecosystem::kMaxWorldSide, h = Ecosystem::kMaxWorldSide;
    // Index 2, the swarm size, starts at 1 because ViewOf never gives less. Indexes 7 to 12 are
    // the three offsets, the only entries with a negative low bound.
    const PerceptionVector lows{0, 0, 1, 0, 0, 0, 0, -w, -h, -w, -h, -w, -h, 0, 0, 0, 0, 0};
    const PerceptionVector highs{100, 100, 9, 1, 1, 1, 1, w, h, w, h, w, h, 1, 1, 1, 1, 7};
    std::copy(lows.begin(), lows.end(), low.mutable_data());
    std::copy(highs.begin(), highs.end(), high.mutable_data());
    return py::make_tuple(low, high);
}

py::dict DecisionInfo(const Agent& agent, long long decision) {
    const auto actions = Agent::ActionsOf(agent.state);
    py::array_t<std::int8_t> mask(kBehaviourCodes);
    // A new NumPy array is not cleared, so it is zeroed before the offered codes are marked: for
    // codes 2 and 5, entries 2 and 5 become 1 and the rest stay 0.
    std::fill_n(mask.mutable_data(), kBehaviourCodes, std::int8_t{0});
    py::list codes;
    for (const int code : actions) {
        mask.mutable_data()[code] = 1;
        codes.append(code);
    }
    const External& held = agent.controllers.Peek<External>();
    py::dict info;
    info["id"] = agent.objectId;
    info["reward"] = agent.StepReward();
    info["action_mask"] = mask;
    info["actions"] = py::tuple(codes);
    info["episode_ended"] = held.EpisodeEnded();
    info["previous_behaviour"] = int{agent.previousBehaviour};
    info["previous_own"] = agent.previousLearned;
    info["previous_state"] = agent.previousState;
    // A negative learningFrom means there is none, and Python gets None. Both arms are made
    // py::object because the conditional needs one type.
    info["learning_from"] = agent.learningFrom < 0 ? py::object(py::none())
                                                   : py::object(py::int_(agent.learningFrom));
    info["learning_state"] = held.LearningState();
    info["decision"] = decision;
    info["swarm_number"] = agent.perception.swarmNumber;
    // The count as it stands, which may be 0, where ViewOf raises it to at least 1.
    info["swarm_size"] = static_cast<int>(agent.sensor.members.size());
    return info;
}

ExternalDecision DecisionOf(const Agent& agent, const py::handle& action, const py::handle& report) {
    // Python's bool has __index__ as well, so it is refused separately. Other integer types, such
    // as NumPy's, pass, and floats do not.
    if (py::isinstance<py::bool_>(action) || !py::hasattr(action, "__index__")) {
        throw py::type_error("the action for " + AgentName(agent) +
                             " must be a behaviour code (a whole number), not " + ShortRepr(action));
    }
    int overflow = 0;
    const py::object index = action.attr("__index__")();
    // The call returns -1 for an error, for overflow and for a real -1. PyErr_Occurred picks out
    // the first and the overflow flag the second, so 2**70 is reported as a behaviour the state
    // does not offer, while a real -1 goes on to the list check.
    const long long code = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (code == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow != 0) {
        throw py::value_error("action: " + ShortRepr(index) + " is not a behaviour that " +
                              AgentName(agent) + "'s state " + std::to_string(agent.state) +
                              " offers: " + ListText(Agent::ActionsOf(agent.state)));
    }
    const auto actions = Agent::ActionsOf(agent.state);
    // Compared as long long, before the narrowing to eight bits: 256 cast first would become 0 and
    // could pass for another behaviour.
    if (std::find(actions.begin(), actions.end(), code) == actions.end()) {
        throw py::value_error("behaviour " + std::to_string(code) + " is not one that " +
                              AgentName(agent) + "'s state " + std::to_string(agent.state) +
                              " offers: " + ListText(actions));
    }
    ExternalDecision decision;
    decision.behaviour = static_cast<std::uint8_t>(code);
    if (report.is_none()) return decision;
    if (!py::isinstance<py::dict>(report)) {
        throw py::type_error("a report is a dict with \"value\", \"probabilities\" or "
                             "\"action_values\", not " + std::string(py::repr(report)));
    }
    // Each key is optional, so an empty dict equals no report. Keys are compared by their text,
    // and an unknown one stops the call, so a misspelt key does not go unnoticed.
    for (const auto& [key, given] : py::reinterpret_borrow<py::dict>(report)) {
        const std::string name = py::str(key);
        if (name == "value") {
            decision.report.summary = RealArgument(given, "value");
        } else if (name == "probabilities") {
            decision.report.probabilities = PerAction(agent, given, "probabilities");
        } else if (name == "action_values") {
            decision.report.values = PerAction(agent, given, "action_values");
        } else {
            throw py::value_error("a report holds \"value\", \"probabilities\" and "
                                  "\"action_values\", not '" + name + "'");
        }
    }
    // What the records cannot show is refused here, in the caller's words.
    if (!std::isfinite(decision.report.summary)) {
        throw py::value_error("value: " + std::to_string(decision.report.summary) +
                              " is not a finite number");
    }
    // The address tells which list is at hand, for the rule and for the message. A list that was
    // not given is empty and passes.
    for (const auto* list : {&decision.report.probabilities, &decision.report.values}) {
        for (const double x : *list) {
            const bool probability = list == &decision.report.probabilities;
            // isfinite is what catches NaN, for which both comparisons are false. 0 and 1
            // themselves are allowed; 1.2 is refused as a probability but accepted as an action
            // value.
            if (!std::isfinite(x) || (probability && (x < 0.0 || x > 1.0))) {
                throw py::value_error(std::string(probability ? "probabilities" : "action_values") +
                                      ": " + std::string(py::repr(py::float_(x))) + " is not " +
                                      (probability ? "a probability in 0..1" : "a finite number"));
            }
        }
    }
    return decision;
}

ExternalDecision DecisionOfAnswer(const Agent& agent, const py::handle& answer) {
    // A tuple or list is always read as (action, report): (3, {"value": 0.5}) is split, [3] raises
    // a TypeError, and anything else goes whole to DecisionOf as the action.
    if (py::isinstance<py::tuple>(answer) || py::isinstance<py::list>(answer)) {
        const auto pair = py::reinterpret_borrow<py::sequence>(answer);
        if (pair.size() != 2) {
            throw py::type_error("a policy returns an action or (action, report), not " +
                                 std::string(py::repr(answer)));
        }
        return DecisionOf(agent, pair[0], pair[1]);
    }
    return DecisionOf(agent, answer, py::none());
}

}  // namespace ecosim::python
