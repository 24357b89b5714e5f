// ecosim.Controller: one of the built-in algorithms as a new agent of a world has it, driven
// from Python and drawing from that world's generator, as a policy for the external kind
// may use it.

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <limits>
#include <optional>
#include <string>

#include "python/binding/Bindings.h"
#include "python/binding/Numbers.h"
#include "python/binding/Simulation.h"
#include "world/Agent.h"
#include "world/ControllerSet.h"

namespace ecosim::python {
namespace {

// Pairs a ControllerSet with the simulation it was made for; kind_ picks which algorithm of the
// set each call goes to. A copy holds the same simulation object, so both draw from one generator.
class BoundController {
public:
    // controllers_ is initialised through simulation_, by way of WorldOf and Owner, so simulation_
    // has to stay declared before it.
    BoundController(py::object simulation, ControllerKind kind)
        : simulation_(std::move(simulation)),
          kind_(kind),
          controllers_(WorldOf().FreshFor(Owner().GetEcosystem().Parameters())) {}

    std::string Algorithm() const { return std::string(InfoOf(kind_).name); }

    // The state is converted before the simulation is marked busy, so a bad argument never takes
    // the guard; the guard then lasts until the return. The mask applies to what Visit returns and
    // keeps its low eight bits, giving a code in 0..255.
    int Select(const py::object& stateGiven) const {
        const int state = StateOf(stateGiven, "state");
        const Simulation::Busy busy(Owner(), Simulation::Use::Read);
        return controllers_.Visit(kind_, [state](const auto& c) { return c.SelectAction(state); }) &
               0xFF;
    }

    // All five arguments are converted before VisitMutable is reached, so one that fails leaves
    // what was learned untouched. They go in the order of the signature, so the first bad one is
    // the one reported.
    void Update(const py::object& prevStateGiven, const py::object& prevActionGiven,
                const py::object& rewardGiven, const py::object& stateGiven,
                const py::object& actionGiven) {
        const int prevState = StateOf(prevStateGiven, "previous_state");
        const int prevAction = ActionOf(prevActionGiven, "previous_action");
        const double reward = RealArgument(rewardGiven, "reward");
        const int state = StateOf(stateGiven, "state");
        const int action = ActionOf(actionGiven, "action");
        controllers_.VisitMutable(kind_, [&](auto& c) {
            c.Update(prevState, prevAction, reward, state, action);
        });
    }

    void EndEpisode(const py::object& swarmGiven) {
        const std::optional<int> swarm =
            swarmGiven.is_none() ? std::nullopt
                                 : std::optional<int>(static_cast<int>(WholeArgument(
                                       swarmGiven, "swarm", 0, std::numeric_limits<int>::max())));
        const bool readsEthogram = KeepsOf(kind_).readsEthogram;
        // This check is what allows *swarm to be read below. KeepsOf looks the property up from
        // kind_ at run time, kKeeps<C> gives it at compile time, and the two have to agree.
        if (readsEthogram && !swarm) {
            throw py::value_error(Algorithm() + " reads its swarm's ethogram file at an episode "
                                  "end: end_episode(swarm=NUMBER)");
        }
        const Simulation::Busy busy(Owner(), Simulation::Use::Read);
        // The number is set before EndEpisode because ending the episode is what reads that
        // swarm's file. The if constexpr drops the line for the other algorithms, whose classes
        // then need no SetEthogramNumber.
        controllers_.VisitMutable(kind_, [&]<class C>(C& c) {
            if constexpr (kKeeps<C>.readsEthogram) c.SetEthogramNumber(*swarm);
            c.EndEpisode();
        });
    }

    py::tuple Actions(const py::object& stateGiven) const {
        const int state = StateOf(stateGiven, "state");
        // The vector becomes a Python list, which the py::tuple return type then converts into a
        // tuple.
        return py::cast(std::vector<int>(Agent::ActionsOf(state).begin(),
                                         Agent::ActionsOf(state).end()));
    }

    // Per action of the state, in the order of Actions(state).
    py::array_t<double> Probabilities(const py::object& stateGiven) const {
        const int state = StateOf(stateGiven, "state");
        return PerAction(state, [&](int action) {
            return controllers_.Visit(kind_, [&]<class C>(const C& c) {
                return c.ActionProbability(state, action);
            });
        });
    }
    // The action values, or the preferences of the algorithms that keep preferences.
    py::array_t<double> Values(const py::object& stateGiven) const {
        const int state = StateOf(stateGiven, "state");
        // The inner lambda names double as its return type so that Visit sees one type for every
        // algorithm, whatever ShownValue returns; the cast in Summary serves the same end.
        return PerAction(state, [&](int action) {
            return controllers_.Visit(
                kind_, [&](const auto& c) -> double { return c.ShownValue(state, action); });
        });
    }
    // What the swarm data file shows of it: the greedy value sum, or the reward mean.
    double Summary() const {
        return controllers_.Visit(
            kind_, [](const auto& c) { return static_cast<double>(c.Summary()); });
    }
    bool Preferences() const { return !KeepsOf(kind_).actionValues; }

    // Shares the records until one of the two learns.
    BoundController Copy() const { return *this; }

private:
    // The reference points into the Python object that simulation_ holds, so it is good for as
    // long as this controller lives. MakeController has already checked the type that this cast
    // relies on.
    Simulation& Owner() const { return simulation_.cast<Simulation&>(); }
    ecosim::World& WorldOf() const { return Owner().GetEcosystem().GetWorld(); }

    static int StateOf(const py::handle& state, const char* name) {
        return static_cast<int>(WholeArgument(state, name, 0, Agent::kStateCount - 1));
    }
    static int ActionOf(const py::handle& action, const char* name) {
        return static_cast<int>(WholeArgument(action, name, 0, behaviour::kLeaveTower));
    }
    // Calls the given function once per behaviour the state offers, in the list's order: for a
    // state offering three behaviours the array has three entries, and entry 1 belongs to
    // actions[1]. Probabilities and Values both go through here, so their results line up with
    // Actions.
    template <class F>
    static py::array_t<double> PerAction(int state, F&& of) {
        const auto actions = Agent::ActionsOf(state);
        py::array_t<double> result(static_cast<py::ssize_t>(actions.size()));
        for (std::size_t i = 0; i < actions.size(); ++i) result.mutable_data()[i] = of(actions[i]);
        return result;
    }

    py::object simulation_;  // keeps the world, whose generator it draws from, alive
    ControllerKind kind_;
    ControllerSet controllers_;
};

// Of an ecosim.World (or its Simulation), and an algorithm by index or name.
BoundController MakeController(const py::object& world, const py::object& algorithm) {
    // An ecosim.World carries its Simulation in _simulation; an object without that attribute is
    // taken to be the Simulation itself, and the type check that follows covers both cases.
    py::object simulation = py::hasattr(world, "_simulation") ? world.attr("_simulation") : world;
    if (!py::isinstance<Simulation>(simulation)) {
        throw py::type_error("a controller belongs to an ecosim.World, not " +
                             std::string(py::repr(world)));
    }
    // Taking the text of the argument lets one parser serve both forms: the index 2 arrives as
    // "2", a name as itself.
    const std::string name = py::str(algorithm);
    // Python's bool is a kind of int, so True and False are refused by type and end in the same
    // error as an unknown name.
    const auto kind = py::isinstance<py::bool_>(algorithm) ? std::nullopt : ParseControllerKind(name);
    // The empty case is tested first, since *kind may be read only when there is a value.
    // IsBuiltIn then turns away kinds that parse but are not built in.
    if (!kind || !IsBuiltIn(*kind)) {
        throw py::value_error("algorithm: '" + name + "' is not one of the built-in "
                              "algorithms (ecosim.ALGORITHMS)");
    }
    return BoundController(std::move(simulation), *kind);
}

}  // namespace

// Construction goes through MakeController, so its TypeError and ValueError are what a Python
// caller sees on bad arguments. The None that end_episode has as its default is accepted only for
// algorithms that read no ethogram.
void BindController(py::module_& module) {
    py::class_<BoundController>(
        module, "Controller",
        "Controller(world, algorithm): one of the built-in algorithms as a new agent of the world "
        "has it (the world's parameters, the agents' action lists), driven from Python and "
        "drawing from the world's generator. select(state) chooses (a draw), update(previous_state, "
        "previous_action, reward, state, action) learns, end_episode(swarm=None) ends an episode "
        "(the table-steered ones read the swarm's ethogram file then); actions(state), "
        "probabilities(state) and values(state) give the state's behaviours, their probabilities "
        "and their values (preferences, for the algorithms that keep them), summary() what the "
        "swarm data file shows; copy() an independent copy.")
        .def(py::init(&MakeController), py::arg("world"), py::arg("algorithm"))
        .def_property_readonly("algorithm", &BoundController::Algorithm,
                               "The algorithm's name, one of ecosim.ALGORITHMS.")
        .def_property_readonly("preferences", &BoundController::Preferences,
                               "Whether its values are softmax preferences, not action values.")
        .def("select", &BoundController::Select, py::arg("state"),
             "A behaviour code for the state (0..16), drawn as the algorithm draws it.")
        .def("update", &BoundController::Update, py::arg("previous_state"),
             py::arg("previous_action"), py::arg("reward"), py::arg("state"), py::arg("action"),
             "Learns from the reward of previous_action in previous_state, now in state with "
             "action chosen.")
        .def("end_episode", &BoundController::EndEpisode, py::arg("swarm") = py::none(),
             "Ends an episode; the table-steered algorithms read the swarm's ethogram file.")
        .def("actions", &BoundController::Actions, py::arg("state"),
             "The behaviour codes the state offers, in the algorithm's order.")
        .def("probabilities", &BoundController::Probabilities, py::arg("state"),
             "The chance of each of the state's behaviours, in the order of actions(state).")
        .def("values", &BoundController::Values, py::arg("state"),
             "The value (or preference) of each of the state's behaviours, in that order.")
        .def("summary", &BoundController::Summary,
             "What the swarm data file would show for it now.")
        .def("copy", &BoundController::Copy, "An independent copy.");
}

}  // namespace ecosim::python
