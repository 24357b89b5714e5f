#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ecosystem/Ecosystem.h"
#include "ecosystem/TickLoop.h"
#include "python/binding/Bindings.h"
#include "runner/RunArguments.h"
#include "runner/RecordsReport.h"
#include "runner/RunOptions.h"
#include "runner/SingleRun.h"
#include "world/Adversary.h"
#include "world/Agent.h"
#include "world/AgentReport.h"

namespace ecosim::python {
namespace {

namespace py = pybind11;

// One row of World.objects(): the codes the package turns into names.
struct ObjectRow {
    std::int32_t id;
    std::int8_t kind;  // ObjectKind: 0 agent, 1 tower, 2 adversary
    std::int32_t x;
    std::int32_t y;
    std::int8_t heading;  // 0..7; -1 for a tower
    double energy;
    std::int8_t state;      // 0..16 for an agent, else -1
    std::int8_t behaviour;  // the behaviour code; 0 for others than agents
    std::int32_t leader_id;    // for an agent, else -1
    std::int32_t swarm_size;   // members of the agent's swarm as it last formed it, else 0
    std::int32_t swarm_number;  // the number of the swarm's record files, else -1
    std::int8_t role;  // -1 not an agent, 0 lone, 1 follower, 2 leader
};

enum Role : std::int8_t { kNotAnAgent = -1, kLone = 0, kFollower = 1, kLeader = 2 };

Role RoleOf(const Perception& p) {
    if (!p.inSwarm) return kLone;
    return p.isLeader ? kLeader : kFollower;
}

// One started world: the runner's start, and its ticks on demand. The interpreter lock is
// let go while the world runs; a call from another thread meanwhile is refused, not raced.
class Simulation {
    // Marks the world in use for the length of a call; a second call meanwhile (from
    // another thread, while a step has let the interpreter lock go) is refused.
    class Busy {
    public:
        explicit Busy(const Simulation& simulation) : flag_(simulation.busy_) {
            if (flag_.exchange(true)) {
                throw std::runtime_error("the world is running a step in another thread");
            }
        }
        ~Busy() { flag_ = false; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        std::atomic<bool>& flag_;
    };

    const DataFolder& Records() const { return ecosystem_->GetWorld().dataFolder; }

    // What the runner tells at its end of records it could not keep, when that has changed
    // since the last step: an OSError with its words, its warnings as warnings.
    void ThrowWhenRecordsLost() {
        std::ostringstream report;
        ReportRecordsAtEnd(*ecosystem_, report);
        if (report.str() == lastReport_) return;
        lastReport_ = report.str();
        std::istringstream lines(lastReport_);
        std::string line, errors;
        while (std::getline(lines, line)) {
            constexpr std::string_view kProgram = "ecosim-run: ", kWarning = "warning: ";
            if (line.starts_with(kProgram)) line.erase(0, kProgram.size());
            if (line.starts_with(kWarning)) {
                if (PyErr_WarnEx(PyExc_RuntimeWarning, line.substr(kWarning.size()).c_str(), 2) != 0) {
                    throw py::error_already_set();
                }
            } else {
                errors += (errors.empty() ? "" : "\n") + line;
            }
        }
        if (errors.empty()) return;
        PyErr_SetString(PyExc_OSError, errors.c_str());
        throw py::error_already_set();
    }
    // What changes with the ticks is read only between them.
    template <class F>
    auto Read(F&& read) const {
        const Busy busy(*this);
        return read();
    }

public:
    // The runner's refusal of the arguments is a ValueError with its reason; what it would
    // warn of is in Warnings().
    explicit Simulation(const std::vector<std::string>& arguments) {
        auto parsed = ParseRunArguments(arguments);
        if (const auto* exit = std::get_if<ParseExit>(&parsed)) {
            throw py::value_error(ReasonOf(*exit));
        }
        const RunOptions& options = std::get<RunOptions>(parsed);
        auto started = StartRun(options);
        if (const auto* problem = std::get_if<std::string>(&started)) throw py::value_error(*problem);
        ecosystem_ = std::move(std::get<std::unique_ptr<Ecosystem>>(started));
        warnings_ = options.warnings;
        if (auto warning = UnwritableFolderWarning(Records())) warnings_.push_back(*warning);
    }
    // As the runner's run ends when the world goes: the ethogram files written only to be
    // read back are removed.
    ~Simulation() {
        if (!closed_) ecosystem_->EndRun();
    }
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    const std::vector<std::string>& Warnings() const { return warnings_; }

    // The end of the run, as at the end of ecosim-run's: no more steps, and the data folder
    // free for another run.
    void Close() {
        const Busy busy(*this);
        if (closed_) return;
        closed_ = true;
        ecosystem_->EndRun();
        ecosystem_->GetWorld().dataFolder.Release();  // and its lock, for another run
        ThrowWhenRecordsLost();
    }
    bool Closed() const { return closed_; }

    // Runs count main ticks with their environment ticks, then writes the waiting records
    // out. Ctrl-C stops it at a tick's end (KeyboardInterrupt); records lost to the disk
    // are an OSError once the ticks are done.
    long long Step(long long count) {
        const Busy busy(*this);
        if (closed_) throw std::runtime_error("the world is closed: its run has ended");
        bool interrupted = false;
        long long run = 0;
        {
            py::gil_scoped_release unlocked;
            using Clock = std::chrono::steady_clock;
            auto lastLook = Clock::now();
            TickLoopHooks hooks;
            hooks.stop = [&] {
                const auto now = Clock::now();
                if (now - lastLook < std::chrono::milliseconds(100)) return false;
                lastLook = now;
                py::gil_scoped_acquire locked;
                interrupted = PyErr_CheckSignals() != 0;
                return interrupted;
            };
            run = RunTicks(*ecosystem_, count, hooks);
            ecosystem_->FlushRecords();
        }
        if (interrupted) throw py::error_already_set();
        ThrowWhenRecordsLost();
        return run;
    }

    py::array_t<ObjectRow> Objects() const {
        const Busy busy(*this);
        const auto& objects = ecosystem_->GetWorld().objects;
        py::array_t<ObjectRow> rows(static_cast<py::ssize_t>(objects.size()));
        ObjectRow* row = rows.mutable_data();
        for (const auto& object : objects) {
            *row = ObjectRow{object->objectId, static_cast<std::int8_t>(object->kind),
                             object->position.x, object->position.y, -1, object->energy,
                             -1, 0, -1, 0, -1, kNotAnAgent};
            if (const auto* agent = dynamic_cast<const Agent*>(object.get())) {
                const Perception& p = agent->perception;
                row->heading = static_cast<std::int8_t>(agent->heading);
                row->state = static_cast<std::int8_t>(agent->state);
                row->behaviour = static_cast<std::int8_t>(agent->behaviour);
                row->leader_id = p.leaderId;
                // Before its first step an agent has formed no swarm: it is alone.
                row->swarm_size =
                    std::max<std::int32_t>(1, static_cast<std::int32_t>(agent->sensor.members.size()));
                row->swarm_number = p.swarmNumber;
                row->role = RoleOf(p);
            } else if (const auto* adversary = dynamic_cast<const Adversary*>(object.get())) {
                row->heading = static_cast<std::int8_t>(adversary->heading);
            }
            ++row;
        }
        return rows;
    }

    // One agent as the window's inspector reads it, or None when no agent has that id.
    py::object AgentReportOf(int objectId) const {
        const Busy busy(*this);
        for (const auto& object : ecosystem_->GetWorld().objects) {
            const auto* agent = dynamic_cast<const Agent*>(object.get());
            if (agent == nullptr || agent->objectId != objectId) continue;
            const AgentReport report = ReportOf(*agent);
            py::list actions;
            for (const auto& a : report.actions) {
                actions.append(py::make_tuple(a.behaviour, a.value, a.probability));
            }
            py::dict result;
            result["id"] = report.objectId;
            result["role"] = static_cast<int>(RoleOf(agent->perception));
            result["leader_id"] = agent->perception.leaderId;
            result["swarm_number"] = report.swarmNumber;
            result["state"] = report.state;
            result["behaviour"] = report.behaviour;
            result["energy"] = report.energy;
            result["algorithm"] = std::string(InfoOf(report.controllerKind).name);
            result["preferences"] = report.preferences;
            result["actions"] = actions;
            return result;
        }
        return py::none();
    }

    long long Tick() const { return Read([&] { return ecosystem_->mainTicks; }); }
    long long Episode() const { return Read([&] { return ecosystem_->episodes; }); }
    std::uint32_t Seed() const { return ecosystem_->seed; }  // fixed at the start
    int Width() const { return ecosystem_->GetWorld().width; }
    int Height() const { return ecosystem_->GetWorld().height; }
    std::string Algorithm() const { return std::string(InfoOf(ecosystem_->controllerKind).name); }
    py::dict Environment() const {
        const EnvironmentFlags e = Read([&] { return ecosystem_->environment; });
        py::dict flags;
        flags["emf"] = e.emf;
        flags["lightning"] = e.lightning;
        flags["sunny"] = e.sunny;
        flags["windy"] = e.windy;
        return flags;
    }
    py::dict Parameters() const {
        const AgentParameters& p = ecosystem_->parameters;
        py::dict parameters;
        parameters["epsilon"] = p.epsilon;
        parameters["alpha"] = p.alpha;
        parameters["discount"] = p.discountRate;
        parameters["lambda_"] = p.lambda;
        parameters["beta"] = p.beta;
        return parameters;
    }
    // The folders of the record files and of the run's tables, or None with records off.
    py::object RecordsFolder() const {
        if (Records().Mode() == RecordMode::Off) return py::none();
        return py::str(Records().Path());
    }
    py::object TablesFolder() const {
        if (Records().Mode() == RecordMode::Off) return py::none();
        return py::str(ecosystem_->Tables().FolderPath());
    }

private:
    std::unique_ptr<Ecosystem> ecosystem_;
    mutable std::atomic<bool> busy_{false};
    bool closed_ = false;
    std::vector<std::string> warnings_;
    std::string lastReport_;  // of records not kept, as last told
};

}  // namespace

void BindSimulation(py::module_& module) {
    PYBIND11_NUMPY_DTYPE(ObjectRow, id, kind, x, y, heading, energy, state, behaviour, leader_id,
                         swarm_size, swarm_number, role);

    py::class_<Simulation>(module, "Simulation",
                           "A started world; ecosim.World is its documented face.")
        .def(py::init<const std::vector<std::string>&>(), py::arg("arguments"),
             "Starts a world from ecosim-run's options (without --ticks).")
        .def("step", &Simulation::Step, py::arg("count"))
        .def("objects", &Simulation::Objects)
        .def("agent", &Simulation::AgentReportOf, py::arg("object_id"))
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
        .def("close", &Simulation::Close);

    py::list algorithms;
    for (const auto& info : kControllerKinds) algorithms.append(std::string(info.name));
    module.attr("ALGORITHMS") = py::tuple(algorithms);
    py::list behaviours;
    for (int code = 0; code <= behaviour::kLeaveTower; ++code) behaviours.append(BehaviourName(code));
    module.attr("BEHAVIOURS") = py::tuple(behaviours);
}

}  // namespace ecosim::python
