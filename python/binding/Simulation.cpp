/*
 * Runs one world for Python: it starts or loads the run, steps it, reads it out as Python objects
 * and keeps its manifest up to date. Step releases the interpreter lock while ticks run, so other
 * Python threads can call in meanwhile; the Busy guard turns them away. External decisions come
 * either from a policy that Step calls back, or one at a time through Advance and Decide. Both
 * ways leave an unanswered decision pending in the ecosystem, where the other can pick it up. Lost
 * records are noticed after the work and raised once for each new report.
 */
#include "python/binding/Simulation.h"

#include <chrono>

#include "ecosystem/TickLoop.h"
#include "python/binding/PythonSettings.h"
#include "runner/RunArguments.h"
#include "runner/SingleRun.h"
#include "world/Adversary.h"
#include "world/Agent.h"
#include "world/AgentReport.h"
#include "world/ControllerKinds.h"

namespace ecosim::python {
namespace {

// The values are fixed because they go out to Python as numbers, in the role column of Objects and
// in the agent report.
enum Role : std::int8_t { kNotAnAgent = -1, kLone = 0, kFollower = 1, kLeader = 2 };

// Leadership counts only inside a swarm: isLeader is not looked at when inSwarm is false.
Role RoleOf(const Perception& p) {
    if (!p.inSwarm) return kLone;
    return p.isLeader ? kLeader : kFollower;
}

// A policy raised: its Python error is set again, to be raised once the lock is back.
struct PolicyFailed {};

}  // namespace

// Takes the world for one call, or throws without waiting. A read made by the policy during its
// own step is let through without owning the flag; a change from there is refused, since the tick
// is half done.
Simulation::Busy::Busy(const Simulation& simulation, Use use) : simulation_(simulation) {
    // The policy that a step calls runs on the step's thread, inside the step.
    if (use == Use::Read && simulation.busy_ &&
        simulation.policyThread_.load() == std::this_thread::get_id()) {
        return;
    }
    // Test and set are one atomic exchange, so of two threads arriving together only one gets the
    // world. The thread id then only chooses which message to raise.
    if (simulation.busy_.exchange(true)) {
        if (simulation.policyThread_.load() == std::this_thread::get_id()) {
            throw std::runtime_error("the world is in the step that called this policy: a "
                                     "policy gives its decision by returning it");
        }
        throw std::runtime_error("the world is running a step in another thread");
    }
    owned_ = true;
}

// A nested read did not set the flag and must not clear it, or the step around it would lose its
// protection.
Simulation::Busy::~Busy() {
    if (owned_) simulation_.busy_ = false;
}

// The settings are checked before StartRun, so a bad value raises before a run is begun. The
// manifest is written last, once the command and the records folder it reports are known.
Simulation::Simulation(const RunSettings& settings, const std::string& label,
                       const std::string& shell, long long ticks) {
    warnings_ = CheckedWarnings(settings);
    auto started = StartRun(settings);  // its records flushed at the end of every step
    if (const auto* problem = std::get_if<std::string>(&started)) throw py::value_error(*problem);
    ecosystem_ = std::move(std::get<std::unique_ptr<Ecosystem>>(started));
    // What its checkpoints keep, and its manifest tells, as the runner would make the run.
    command_ = ArgumentsOf(SettingsOf(*ecosystem_));
    if (auto warning = UnwritableFolderWarning(Records())) warnings_.push_back(*warning);
    // The manifest's command is the shell's name followed by the runner's arguments; command_
    // keeps the arguments alone, for checkpoints.
    std::vector<std::string> command = {shell};
    command.insert(command.end(), command_.begin(), command_.end());
    shell_ = {"python", label, command, ticks, UtcNow(), ""};
    WriteManifest(RunState::Running);
}

// The problem comes back as a text; setting OSError by hand and throwing error_already_set makes
// it an OSError in Python.
void Simulation::WriteManifest(RunState state) {
    if (auto problem = WriteRunManifest(*ecosystem_, shell_, state)) {
        PyErr_SetString(PyExc_OSError, problem->c_str());
        throw py::error_already_set();
    }
}

// Builds the object around a world read from a checkpoint, with the private default constructor
// instead of StartRun. The command comes from the checkpoint's header, so a later Save passes on
// the same one.
std::unique_ptr<Simulation> Simulation::Load(const std::string& path,
                                             const std::optional<std::string>& records,
                                             const PopulationChange& population,
                                             const std::string& label, bool discardLater) {
    ResumeOptions options;
    options.workingDirectory = records;
    options.population = population;
    options.discardLater = discardLater;
    // These two tell how each choice is spelt in Python, in place of the runner's own options.
    options.branchHow = "records=FOLDER, a folder without records";
    options.discardHow = "discard_later_records=True";
    auto loaded = LoadCheckpoint(path, options);
    if (const auto* problem = std::get_if<std::string>(&loaded)) throw py::value_error(*problem);
    ResumedWorld& resumed = std::get<ResumedWorld>(loaded);
    std::unique_ptr<Simulation> simulation(new Simulation());
    simulation->ecosystem_ = std::move(resumed.ecosystem);
    simulation->ecosystem_->SetFlushRecordsEveryTick(false);  // flushed at the end of every step
    simulation->command_ = std::move(resumed.header.command);
    simulation->discardedBytes_ = resumed.discardedBytes;
    if (auto warning = UnwritableFolderWarning(simulation->Records())) {
        simulation->warnings_.push_back(*warning);
    }
    // Going on in place it is the same run, as its manifest told it; a branch is a run of its own.
    simulation->shell_ = {"python", label, {"ecosim.World.load", path}, 0, UtcNow(), ""};
    // A run going on in place may still have no previous manifest; then the fresh entry above
    // stands.
    if (!resumed.branched && resumed.previous) {
        const RunManifest& before = *resumed.previous;
        // The earlier start time and command are kept, and the earlier label too unless a new one
        // is given.
        simulation->shell_ = {before.shell, label.empty() ? before.label : label, before.command,
                              0, before.started, before.experimentSha256};
    }
    simulation->WriteManifest(RunState::Running);
    return simulation;
}

int Simulation::Threads() const { return ecosystem_->GetWorld().Threads(); }

void Simulation::SetThreads(int threads) {
    const Busy busy(*this, Use::Change);
    // Checked here so that the caller gets a ValueError naming the argument before the pool is
    // touched.
    if (threads < 1 || threads > WorkerPool::kMaxThreads) {
        throw py::value_error("threads: '" + std::to_string(threads) + "' is not a whole number in 1.." +
                              std::to_string(WorkerPool::kMaxThreads));
    }
    ecosystem_->GetWorld().SetThreads(threads);
}

// Refused while a decision is pending, because the world is then in the middle of a tick. The
// problem is kept until the lock is back, since Python errors can only be set while holding it.
void Simulation::Save(const std::string& path) {
    const Busy busy(*this, Use::Change);
    RefuseWhenClosed();
    RefuseWhilePending("saving the world");
    std::optional<std::string> problem;
    {
        py::gil_scoped_release unlocked;
        problem = SaveCheckpoint(*ecosystem_, path, command_);
    }
    ThrowWhenRecordsLost();
    WriteManifest(RunState::Running);  // where the run got to
    if (problem) {
        PyErr_SetString(PyExc_OSError, problem->c_str());
        throw py::error_already_set();
    }
}

// After Close there is nothing left to do. Otherwise the run is ended here, and a manifest that
// cannot be written is ignored, as a destructor must not throw.
Simulation::~Simulation() {
    if (closed_) return;
    ecosystem_->EndRun();
    WriteRunManifest(*ecosystem_, shell_, RunState::Ended);  // nothing to raise to
}

void Simulation::Close() {
    const Busy busy(*this, Use::Change);
    if (closed_) return;
    // Set before the work, so that if a later line raises, neither a second Close nor the
    // destructor ends the run again.
    closed_ = true;
    ecosystem_->EndRun();
    // The manifest is written while the folder's lock is still held, and errors are raised only
    // after the release, so a failed write does not keep the folder locked.
    const auto manifestLost = WriteRunManifest(*ecosystem_, shell_, RunState::Ended);
    ecosystem_->GetWorld().Folder().Release();  // and its lock, for another run
    ThrowWhenRecordsLost();
    if (manifestLost) {
        PyErr_SetString(PyExc_OSError, manifestLost->c_str());
        throw py::error_already_set();
    }
}

void Simulation::Flush() {
    const Busy busy(*this, Use::Change);
    ecosystem_->FlushRecords();
    ThrowWhenRecordsLost();
}

void Simulation::RefuseWhenClosed() const {
    if (closed_) throw std::runtime_error("the world is closed: its run has ended");
}

// For calls that need a whole tick behind them. The pending agent's id is put in the message, so
// the caller knows which decision to give.
void Simulation::RefuseWhilePending(const char* what) const {
    if (const Agent* agent = ecosystem_->PendingDecision()) {
        throw std::runtime_error(std::string(what) + " waits until agent " +
                                 std::to_string(agent->objectId) +
                                 "'s pending decision is given (decide)");
    }
}

void Simulation::ThrowWhenRecordsLost() {
    RecordsReport report = ReportOfRecords(*ecosystem_);
    // An unchanged report was already raised and is passed over. It is stored before anything is
    // thrown, so the same loss does not make every later call fail.
    if (report == lastReport_) return;
    lastReport_ = std::move(report);
    std::string errors;
    for (const RecordsMessage& message : lastReport_.messages) {
        if (!message.warning) {
            errors += (errors.empty() ? "" : "\n") + message.text;
        } else if (PyErr_WarnEx(PyExc_RuntimeWarning, message.text.c_str(), 2) != 0) {
            throw py::error_already_set();
        }
    }
    if (errors.empty()) return;
    PyErr_SetString(PyExc_OSError, errors.c_str());
    throw py::error_already_set();
}

// Runs up to count ticks and returns how many were run. A policy is required for the external
// algorithm and refused for the built-in ones. Errors inside the unlocked part are only noted
// there and raised after the lock is back and the records are flushed.
long long Simulation::Step(long long count, const py::object& policy, bool perception) {
    const Busy busy(*this, Use::Change);
    RefuseWhenClosed();
    const bool external = !IsBuiltIn(ecosystem_->Algorithm());
    if (external && policy.is_none()) {
        throw py::value_error("the external algorithm's decisions need a policy: step(n, "
                              "policy=f), or drive the world through ecosim.Environment");
    }
    if (!external && !policy.is_none()) {
        throw py::value_error(Algorithm() + " makes its own decisions: a policy is for the "
                              "external algorithm");
    }
    bool interrupted = false, policyFailed = false;
    long long run = 0;
    {
        py::gil_scoped_release unlocked;
        using Clock = std::chrono::steady_clock;
        auto lastLook = Clock::now();
        TickLoopHooks hooks;
        // Asked during the run whether to stop. It takes the interpreter lock at most once in 100
        // milliseconds, as doing so at each call would slow the ticks; that is often enough for
        // Ctrl-C to be noticed.
        hooks.stop = [&] {
            const auto now = Clock::now();
            if (now - lastLook < std::chrono::milliseconds(100)) return false;
            lastLook = now;
            py::gil_scoped_acquire locked;
            interrupted = PyErr_CheckSignals() != 0;
            return interrupted;
        };
        if (external) {
            // Lets Busy recognise calls that the policy makes back into this world; it is cleared
            // again after the ticks.
            policyThread_ = std::this_thread::get_id();
            // Called from inside a tick with the lock released, so it is taken again for the
            // Python call. An answer that DecisionOfAnswer refuses fails in the same way as a
            // policy that raises.
            hooks.decide = [&](Agent& agent) {
                py::gil_scoped_acquire locked;
                try {
                    const py::object answer =
                        policy(agent.objectId, ObservationOf(ViewOf(agent), perception),
                               agent.StepReward(), DecisionInfo(agent, ecosystem_->Decisions() + 1));
                    return DecisionOfAnswer(agent, answer);
                } catch (py::error_already_set& error) {
                    // The Python error is put back in the interpreter and a plain C++ exception
                    // carries the failure out through the core, which needs no lock to unwind.
                    error.restore();
                    throw PolicyFailed{};
                } catch (const py::builtin_exception& error) {
                    error.set_error();
                    throw PolicyFailed{};
                }
            };
        }
        try {
            // A tick that a failed policy left waiting goes on first, as one of the count.
            if (count > 0 && ecosystem_->PendingDecision() != nullptr) {
                // One tick can wait for several agents: each answer resumes it until the next
                // agent waits or, with null, the tick is complete.
                for (Agent* agent = ecosystem_->PendingDecision(); agent != nullptr;) {
                    const ExternalDecision decision = hooks.decide(*agent);
                    agent = ecosystem_->ResumeMainTick(decision.behaviour, decision.report);
                }
                AfterMainTick(*ecosystem_, hooks);
                ++run;
            }
            // With count 5 and a tick left waiting, run is 1 by now and 4 more ticks are asked
            // for.
            run += RunTicks(*ecosystem_, count - run, hooks);
        } catch (const PolicyFailed&) {
            policyFailed = true;
        }
        policyThread_ = std::thread::id{};
        // Reached after a failed policy or an interrupt too, so the records of the ticks already
        // run are written out.
        ecosystem_->FlushRecords();
    }
    // Throws the Python error that the policy or the signal handler left set. Lost records are not
    // looked at then, so a later call still reports them.
    if (policyFailed || interrupted) throw py::error_already_set();
    ThrowWhenRecordsLost();
    return run;
}

// Begins a main tick and returns the id of the first agent that waits for a decision, or None when
// the tick ran through. Decide then carries it on. The work after a tick belongs to whichever of
// the two finishes it.
py::object Simulation::Advance() {
    const Busy busy(*this, Use::Change);
    RefuseWhenClosed();
    RefuseWhilePending("the next main tick");
    if (Agent* agent = ecosystem_->BeginMainTick()) return py::int_(agent->objectId);
    AfterMainTick(*ecosystem_, {});
    return py::none();
}

py::object Simulation::Decide(const py::object& action, const py::object& report) {
    const Busy busy(*this, Use::Change);
    RefuseWhenClosed();
    Agent* agent = ecosystem_->PendingDecision();
    if (agent == nullptr) throw std::runtime_error("no decision is pending");
    // The answer is checked before the tick is resumed, so a refused one raises with the decision
    // still pending and the caller can try again.
    const ExternalDecision decision = DecisionOf(*agent, action, report);
    if (Agent* next = ecosystem_->ResumeMainTick(decision.behaviour, decision.report)) {
        return py::int_(next->objectId);
    }
    AfterMainTick(*ecosystem_, {});
    return py::none();
}

py::object Simulation::Pending() const {
    const Busy busy(*this, Use::Read);
    const Agent* agent = ecosystem_->PendingDecision();
    return agent ? py::object(py::int_(agent->objectId)) : py::object(py::none());
}

// Gives the same four values that Step hands to a policy: id, observation, reward and info. The
// decision's number is one past those made so far, as this one is not counted yet.
py::tuple Simulation::PendingDecision(bool perception) const {
    const Busy busy(*this, Use::Read);
    const Agent* agent = ecosystem_->PendingDecision();
    if (agent == nullptr) throw std::runtime_error("no decision is pending");
    return py::make_tuple(agent->objectId, ObservationOf(ViewOf(*agent), perception),
                          agent->StepReward(), DecisionInfo(*agent, ecosystem_->Decisions() + 1));
}

long long Simulation::Decisions() const {
    const Busy busy(*this, Use::Read);
    return ecosystem_->Decisions();
}

// Collects one value per agent into a set, so agents in the same learning state count once. The
// kind is tested first, which is what makes the static_cast valid.
py::set Simulation::LearningStates() const {
    const Busy busy(*this, Use::Read);
    py::set held;
    for (const auto& object : ecosystem_->GetWorld().Objects()) {
        if (object->kind != ObjectKind::Agent) continue;
        const auto& agent = static_cast<const Agent&>(*object);
        held.add(py::int_(agent.controllers.Peek<External>().LearningState()));
    }
    return held;
}

std::vector<int> Simulation::AgentIds() const {
    const Busy busy(*this, Use::Read);
    std::vector<int> ids;
    for (const auto& object : ecosystem_->GetWorld().Objects()) {
        if (object->kind == ObjectKind::Agent) ids.push_back(object->objectId);
    }
    return ids;
}

// The pending agent is tried first, then the world's objects are searched one by one. An unknown
// id is a KeyError, unlike AgentReportOf, which returns None.
py::object Simulation::Observation(int objectId, bool perception) const {
    const Busy busy(*this, Use::Read);
    if (const Agent* pending = ecosystem_->PendingDecision(); pending && pending->objectId == objectId) {
        return ObservationOf(ViewOf(*pending), perception);
    }
    for (const auto& object : ecosystem_->GetWorld().Objects()) {
        const auto* agent = dynamic_cast<const Agent*>(object.get());
        if (agent != nullptr && agent->objectId == objectId) {
            return ObservationOf(ViewOf(*agent), perception);
        }
    }
    throw py::key_error("no agent with id " + std::to_string(objectId));
}

// Returns the agents removed since the last call and empties the list. Watching begins with the
// first call, which therefore returns nothing and misses earlier removals. It counts as a read, so
// a policy may call it during its step.
py::list Simulation::TakeDeparted(bool perception) {
    const Busy busy(*this, Use::Read);
    World& world = ecosystem_->GetWorld();
    if (!observingRemovals_) {  // from the first call on
        world.ObserveRemovals([this](const RLObject& object) {
            if (const auto* agent = dynamic_cast<const Agent*>(&object)) {
                // The view is copied at the moment of removal, so it can be turned into an
                // observation later without the agent itself.
                departed_.push_back(ViewOf(*agent));
            }
        });
        observingRemovals_ = true;
    }
    py::list departed;
    for (const AgentView& view : departed_) {
        departed.append(py::make_tuple(view.id, ObservationOf(view, perception)));
    }
    departed_.clear();
    return departed;
}

// Fills a numpy array with one row per object, in the world's order. Each row starts with filler
// values for what only some kinds have: an adversary then gets its heading, an agent the rest as
// well, and other objects keep role -1.
py::array_t<ObjectRow> Simulation::Objects() const {
    const Busy busy(*this, Use::Read);
    const auto& objects = ecosystem_->GetWorld().Objects();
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

// Searches for the agent and copies its report into a dict, the actions as (behaviour, value,
// probability) tuples. Role and leader come from the agent's perception instead of the report, by
// the same RoleOf as in Objects.
py::object Simulation::AgentReportOf(int objectId) const {
    const Busy busy(*this, Use::Read);
    for (const auto& object : ecosystem_->GetWorld().Objects()) {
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

long long Simulation::Tick() const {
    const Busy busy(*this, Use::Read);
    return ecosystem_->MainTicks();
}

long long Simulation::Episode() const {
    const Busy busy(*this, Use::Read);
    return ecosystem_->Episodes();
}

py::dict Simulation::Environment() const {
    const Busy busy(*this, Use::Read);
    // The flags are copied once, so the four entries describe the same moment.
    const EnvironmentFlags e = ecosystem_->Environment();
    py::dict flags;
    flags["emf"] = e.emf;
    flags["lightning"] = e.lightning;
    flags["sunny"] = e.sunny;
    flags["windy"] = e.windy;
    return flags;
}

// The keys are World's keywords, lambda_ with its underscore because lambda is reserved in Python,
// so the dict can be passed back as keyword arguments.
py::dict Simulation::Parameters() const {
    const AgentParameters& p = ecosystem_->Parameters();
    py::dict parameters;
    parameters["epsilon"] = p.epsilon;
    parameters["alpha"] = p.alpha;
    parameters["discount"] = p.discountRate;
    parameters["lambda_"] = p.lambda;
    parameters["beta"] = p.beta;
    return parameters;
}

// The folders of the record files and of the run's tables, or None with records off.
py::object Simulation::RecordsFolder() const {
    if (Records().Mode() == RecordMode::Off) return py::none();
    return py::str(Records().Path());
}

// The mode is tested first, as in RecordsFolder, so the two are None together.
py::object Simulation::TablesFolder() const {
    if (Records().Mode() == RecordMode::Off) return py::none();
    return py::str(ecosystem_->Tables().FolderPath());
}

}  // namespace ecosim::python
