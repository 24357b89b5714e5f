#pragma once

#include <pybind11/pybind11.h>

#include <array>

#include "ecosystem/TickLoop.h"

namespace ecosim {
class Agent;
class Ecosystem;
}  // namespace ecosim

namespace ecosim::python {

namespace py = pybind11;

// The perception vector of an observation, by field; its names are ecosim.PERCEPTION.
inline constexpr int kPerceptionSize = 18;
using PerceptionVector = std::array<double, kPerceptionSize>;

// What an observation of an agent holds, taken when it is made (an agent that leaves the
// world is observed as it left).
struct AgentView {
    int id = 0;
    int state = 0;
    PerceptionVector perception{};
};

AgentView ViewOf(const Agent& agent);
// The state code, or with perception {"state": code, "perception": float64 array}.
py::object ObservationOf(const AgentView& view, bool perception);
// The names of the perception vector's fields, and its bounds (low, high).
py::tuple PerceptionFields();
py::tuple PerceptionBounds();

// The info of a pending decision; `decision` is the number it will have.
py::dict DecisionInfo(const Agent& agent, long long decision);
// The decision a caller gives: an action (a behaviour code) and a report, a dict with any of
// "value", "probabilities" and "action_values" (per action of the state, in the order of
// info["actions"], or per behaviour code 0..12), or None. Raises ValueError or TypeError,
// naming the agent, for what does not fit its state.
ExternalDecision DecisionOf(const Agent& agent, const py::handle& action, const py::handle& report);
// The same from a policy's answer: an action, or (action, report).
ExternalDecision DecisionOfAnswer(const Agent& agent, const py::handle& answer);

}  // namespace ecosim::python
