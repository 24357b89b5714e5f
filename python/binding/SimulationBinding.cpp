/*
 * Registers the Python side of a single world: the load switches, the run settings, the Simulation
 * class and a handful of module constants. Python builds a RunSettings from keywords, hands it to
 * Simulation or calls load with a checkpoint path, and then drives the world with step, or with
 * advance and decide. Calls go straight to the C++ members, except where an object id has to be
 * checked first. The constants are worked out once, when BindSimulation runs, from the same tables
 * the C++ code uses, so names and codes agree on both sides.
 */
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <limits>

#include "python/binding/Bindings.h"
#include "python/binding/Numbers.h"
#include "python/binding/PythonSettings.h"
#include "python/binding/Simulation.h"
#include "world/Agent.h"
#include "world/AgentReport.h"
#include "world/ControllerKinds.h"

namespace ecosim::python {

namespace {

// The id comes in as a plain Python object, so that WholeArgument can judge it and name object_id
// in its complaint. The bounds passed are those of int, which is why the narrowing cast loses
// nothing.
int ObjectIdOf(const py::handle& id) {
    return static_cast<int>(WholeArgument(id, "object_id", std::numeric_limits<int>::min(),
                                          std::numeric_limits<int>::max()));
}

}  // namespace

void BindSimulation(py::module_& module) {
    // Registers the row as a NumPy structured type, which the array returned by Objects needs. The
    // member names become the field names Python sees, so renaming one here changes what callers
    // index by.
    PYBIND11_NUMPY_DTYPE(ObjectRow, id, kind, x, y, heading, energy, state, behaviour, leader_id,
                         swarm_size, swarm_number, role);

    // Registered ahead of Simulation because load has a PopulationChange as its default argument,
    // and pybind11 converts defaults to Python objects while the method is being defined.
    py::class_<PopulationChange>(module, "PopulationChange",
                                 "Population switches to change on load; None keeps one.")
        .def(py::init([](std::optional<bool> agents, std::optional<bool> kill,
                         std::optional<bool> adversaries) {
                 // None arrives as an empty optional, which is distinct from False: None keeps the
                 // switch as saved, False turns it off.
                 return PopulationChange{agents, kill, adversaries};
             }),
             py::arg("generate_agents") = py::none(), py::arg("kill_agents") = py::none(),
             py::arg("generate_adversaries") = py::none());

    py::class_<RunSettings>(module, "RunSettings",
                            "A run's settings from World's keywords (ecosim.World takes them).")
        .def(py::init([](const py::kwargs& keywords) { return SettingsOfKeywords(keywords); }))
        .def_property_readonly("algorithm",
                               [](const RunSettings& settings) {
                                   return std::string(InfoOf(settings.start.controllerKind).name);
                               })
        .def_property_readonly("reads_own_records",
                               [](const RunSettings& settings) {
                                   return KeepsOf(settings.start.controllerKind).readsEthogram;
                               })
        .def_property(
            "records",
            [](const RunSettings& settings) -> std::optional<std::string> {
                // Two fields stand behind this one property. The flag is asked first, since
                // dataDir holds a default folder even when no records are kept.
                if (settings.noRecords) return std::nullopt;
                return settings.dataDir;
            },
            [](RunSettings& settings, const std::optional<std::string>& folder) {
                settings.noRecords = !folder.has_value();
                // Setting None also puts the default folder back, so a folder set earlier does not
                // linger behind the flag.
                settings.dataDir = folder.value_or(RunSettings{}.dataDir);
            },
            "The folder in which Program_Data is prepared, or None: no records.");

    // Load returns a unique_ptr, which the class's default holder takes over, so a loaded world
    // and a constructed one are owned by Python in the same way.
    py::class_<Simulation>(module, "Simulation",
                           "A started world; ecosim.World is its documented face.")
        .def(py::init<const RunSettings&, const std::string&, const std::string&, long long>(),
             py::arg("settings"), py::arg("label") = "", py::arg("shell") = "ecosim.World",
             py::arg("ticks") = 0, "Starts a world of these settings.")
        .def_static("load", &Simulation::Load, py::arg("path"), py::arg("records") = py::none(),
                    py::arg("population") = PopulationChange{}, py::arg("label") = "",
                    py::arg("discard_later") = false, "Goes on from a checkpoint that save wrote.")
        .def_property_readonly("discarded_bytes", &Simulation::DiscardedBytes)
        .def("save", &Simulation::Save, py::arg("path"))
        .def("step", &Simulation::Step, py::arg("count"), py::arg("policy") = py::none(),
             py::arg("perception") = false)
        .def("advance", &Simulation::Advance)
        .def("decide", &Simulation::Decide, py::arg("action"), py::arg("report") = py::none())
        .def_property_readonly("pending", &Simulation::Pending)
        .def("pending_decision", &Simulation::PendingDecision, py::arg("perception") = false)
        .def_property_readonly("decisions", &Simulation::Decisions)
        .def_property("threads", &Simulation::Threads, &Simulation::SetThreads)
        .def("learning_states", &Simulation::LearningStates)
        .def("agent_ids", &Simulation::AgentIds)
        .def(
            "observation",
            [](const Simulation& simulation, const py::object& id, bool perception) {
                return simulation.Observation(ObjectIdOf(id), perception);
            },
            py::arg("object_id"), py::arg("perception") = false)
        .def("take_departed", &Simulation::TakeDeparted, py::arg("perception") = false)
        .def("objects", &Simulation::Objects)
        .def(
            "agent",
            [](const Simulation& simulation, const py::object& id) {
                return simulation.AgentReportOf(ObjectIdOf(id));
            },
            py::arg("object_id"))
        .def_property_readonly("tick", &Simulation::Tick)
        .def_property_readonly("episode", &Simulation::Episode)
        .def_property_readonly("seed", &Simulation::Seed)
        .def_property_readonly("width", &Simulation::Width)
        .def_property_readonly("height", &Simulation::Height)
        .def_property_readonly("algorithm", &Simulation::Algorithm)
        .def_property_readonly("environment", &Simulation::Environment)
        .def_property_readonly("parameters", &Simulation::Parameters)
        .def_property_readonly("records", &Simulation::RecordsFolder)
        .def_property_readonly("tables", &Simulation::TablesFolder)
        .def_property_readonly("warnings", &Simulation::Warnings)
        .def_property_readonly("closed", &Simulation::Closed)
        .def("flush", &Simulation::Flush)
        .def("close", &Simulation::Close);

    py::list algorithms;
    // The names follow the order of kBuiltInKinds. They go into a tuple, so Python code cannot
    // alter the shared list.
    for (const ControllerKind kind : kBuiltInKinds) algorithms.append(std::string(InfoOf(kind).name));
    module.attr("ALGORITHMS") = py::tuple(algorithms);
    module.attr("EXTERNAL") = std::string(InfoOf(ControllerKind::External).name);
    py::list behaviours;
    // Starts at 0 and includes kLeaveTower, so a name's position is its code: BEHAVIOURS[3] is the
    // name of behaviour 3. Skipping a code here would shift the names after it.
    for (int code = 0; code <= behaviour::kLeaveTower; ++code) behaviours.append(BehaviourName(code));
    module.attr("BEHAVIOURS") = py::tuple(behaviours);
    module.attr("MAIN_TICKS_PER_ENVIRONMENT_TICK") = Ecosystem::kMainTicksPerEnvironmentTick;
    module.attr("STATES") = Agent::kStateCount;
    module.attr("PERCEPTION") = PerceptionFields();
    module.def("perception_bounds", &PerceptionBounds);
}

}  // namespace ecosim::python
