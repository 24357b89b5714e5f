/*
 * Runs many external worlds side by side and presents their waiting agents as one batch of arrays.
 * Each world has a slot that holds its current run, its place in the seed sequence and the row it
 * shows next. Reset starts the first runs; Step hands each waiting world its answer, starts a
 * follow-up run where one has ended, and Batch gathers the rows. World work is done on the pool
 * with the interpreter lock let go, so errors and record messages are stored in the slots as text
 * and told to Python afterwards, with the lock held. The order of waiting_ ties the rows of one
 * batch to the actions of the next Step.
 */
#include "python/binding/VectorWorlds.h"

#include <filesystem>

#include "learning/algorithms/External.h"
#include "python/binding/PythonSettings.h"
#include "runner/RecordsReport.h"
#include "runner/RunArguments.h"
#include "runner/SingleRun.h"
#include "world/Agent.h"

namespace ecosim::python {
namespace {

// Codes run from 0 to kLeaveTower inclusive, hence the one more. It is the width of the action
// mask and of the rows in which Step reads probabilities and action values.
constexpr int kBehaviourCodes = behaviour::kLeaveTower + 1;

// Lists the codes a state offers, such as 1, 4, 7, for the message that refuses an action.
std::string ActionsText(int state) {
    std::string text;
    for (const int code : Agent::ActionsOf(state)) {
        text += (text.empty() ? "" : ", ") + std::to_string(code);
    }
    return text;
}

// A fresh array of the rows' values of one field.
template <class T, class Get>
py::array_t<T> Column(const std::vector<int>& rows, Get get) {
    py::array_t<T> column(static_cast<py::ssize_t>(rows.size()));
    T* out = column.mutable_data();
    // What get receives is the world's index taken from rows, not the row's position in the batch.
    for (const int row : rows) *out++ = get(row);
    return column;
}

// What a run tells at its end of the records it could not keep, each message a
// RuntimeWarning that names the world and the seed: the other worlds go on.
void WarnOfRecords(std::size_t world,
                   const std::vector<std::pair<std::uint32_t, std::string>>& reports) {
    for (const auto& [seed, message] : reports) {
        const std::string text =
            "world " + std::to_string(world) + ", seed " + std::to_string(seed) + ": " + message;
        // A nonzero result means that a warning filter turned the warning into an exception.
        // Python's error is set by then, and error_already_set carries it to the caller.
        if (PyErr_WarnEx(PyExc_RuntimeWarning, text.c_str(), 2) != 0) throw py::error_already_set();
    }
}

}  // namespace

// Without a list the seeds count up and never run out: first 4294967295 gives 4294967295 at index
// 0 and 0 at index 1. With a list, an index past its end gives nothing, which is how a world
// learns that it has no more runs.
std::optional<std::uint32_t> SeedSequence::At(std::uint64_t index) const {
    if (!list) return static_cast<std::uint32_t>(first + index);  // modulo 2^32
    if (index >= list->size()) return std::nullopt;
    return (*list)[index];
}

VectorWorlds::VectorWorlds(int worlds, long long ticks, SeedSequence seeds,
                           const RunSettings& settings, std::optional<std::string> records,
                           std::string label, int threads, bool perception)
    : settings_(settings), ticks_(ticks), seeds_(std::move(seeds)), records_(std::move(records)),
      label_(std::move(label)), perception_(perception), slots_(static_cast<std::size_t>(worlds)),
      pool_(threads) {
    // Set before the settings are checked, so that the warnings concern the settings the runs will
    // really use. The slots stay empty until Reset.
    settings_.noRecords = !records_.has_value();
    warnings_ = CheckedWarnings(settings_);
}

// Ends the runs still open, unless Close has done so. What they report of their records is not
// told here, as a destructor has no caller to raise a warning to.
VectorWorlds::~VectorWorlds() {
    if (closed_) return;
    py::gil_scoped_release unlocked;
    pool_.Run(Worlds(), [this](int world) { EndRun(slots_[static_cast<std::size_t>(world)]); });
}

void VectorWorlds::RefuseWhenClosed() const {
    if (closed_) throw std::runtime_error("the vector environment is closed");
}

// Puts the world's next run into its slot. True means that the slot has a cycle with something
// selected, ready for Fill; false means that the seeds are used up or that slot.error holds the
// reason. Called on pool threads without the interpreter lock, so it must not touch Python
// objects.
bool VectorWorlds::StartNext(int world) {
    Slot& slot = slots_[static_cast<std::size_t>(world)];
    for (;;) {
        // The worlds take turns through the sequence, so a world's seeds do not depend on how fast
        // the others run. With 4 worlds, world 1 takes indices 1, 5, 9 for its runs 0, 1, 2.
        const auto seed = seeds_.At(static_cast<std::uint64_t>(world) + slot.run * slots_.size());
        // Set first, so that each early return below leaves the world out of the next batch; it is
        // taken back once a run has started.
        slot.finished = true;
        if (!seed) return false;
        // A copy for this run, since the seed and the folder differ from run to run.
        RunSettings settings = settings_;
        settings.start.seed = *seed;
        if (records_) {
            const std::filesystem::path folder = RunFolder(*seed);
            std::error_code error;
            // Made, or taken when it is empty: never another run's.
            if (!std::filesystem::create_directory(folder, error) && !error &&
                !std::filesystem::is_empty(folder, error)) {
                slot.error = "records: '" + folder.string() + "' holds a run already; remove it, "
                             "or give the VectorEnvironment another records folder or label";
                return false;
            }
            // create_directory makes one level only, so a records folder that does not exist ends
            // up here.
            if (error) {
                slot.error = "records: cannot make the folder '" + folder.string() + "': " +
                             error.message();
                return false;
            }
            settings.dataDir = folder.string();
        }
        // The run's command as its manifest tells it, as an Environment's run has it: its
        // seed and its folder with the others.
        std::vector<std::string> command = {"ecosim.VectorEnvironment"};
        const std::vector<std::string> arguments = ArgumentsOf(settings);
        command.insert(command.end(), arguments.begin(), arguments.end());
        auto started = StartRun(settings);
        if (const auto* problem = std::get_if<std::string>(&started)) {
            slot.error = *problem;
            return false;
        }
        // Counted only after the start succeeded. From here on slot.run is the number of runs
        // started, one more than the index of the current run.
        slot.seed = *seed;
        ++slot.run;
        slot.finished = false;
        slot.shell = {"python", label_, command, ticks_, UtcNow(), ""};
        // A manifest that cannot be written does not stop the run; the message waits for Batch.
        // This has to come before the ecosystem is moved into the cycle below.
        if (auto problem = WriteRunManifest(*std::get<std::unique_ptr<Ecosystem>>(started),
                                            slot.shell, RunState::Running)) {
            slot.recordsReports.emplace_back(*seed, *problem);
        }
        slot.cycle = std::make_unique<AgentCycle>(
            std::move(std::get<std::unique_ptr<Ecosystem>>(started)), ticks_);
        // When the run is over already, the loop goes on with the world's next seed, for which
        // slot.run has moved up.
        if (!slot.cycle->Ended()) return true;
        EndRun(slot);  // a run without an agent has nothing to say
    }
}

// Closes the slot's run and keeps its messages under the run's seed, because the slot may hold
// another run by the time Batch or Close tells them.
void VectorWorlds::EndRun(Slot& slot) {
    // No cycle means no open run. That lets Reset, Close and the destructor call this for every
    // slot without asking.
    if (!slot.cycle) return;
    Ecosystem& ecosystem = slot.cycle->GetEcosystem();
    ecosystem.EndRun();
    for (const RecordsMessage& message : ReportOfRecords(ecosystem).messages) {
        slot.recordsReports.emplace_back(slot.seed, message.text);
    }
    // Ended at its budget, or where a reset or close() ended it, as a closed World's run.
    if (auto problem = WriteRunManifest(ecosystem, slot.shell, RunState::Ended)) {
        slot.recordsReports.emplace_back(slot.seed, *problem);
    }
    ecosystem.GetWorld().Folder().Release();
    // Last, because the cycle owns the ecosystem that the reference above points to.
    slot.cycle.reset();
}

// Copies what the batch shows of the selected agent into the slot, so that Batch need not look
// into the worlds. Needs an open cycle that has not ended, and runs on pool threads.
void VectorWorlds::Fill(Slot& slot) {
    Entry& entry = slot.entry;
    // Starts from a blank entry, so that no mask bit or flag of the previous row survives.
    entry = Entry{};
    const AgentCycle& cycle = *slot.cycle;
    entry.agent = cycle.AgentId();
    // An agent that is done has no decision to make: its row carries the agent, its last view and
    // one of the two flags, and the other fields keep their defaults. Step answers such a row with
    // Pass.
    if (cycle.Kind() != AgentCycle::Selected::Decision) {
        const AgentView& view = cycle.DoneView();
        entry.state = view.state;
        if (perception_) entry.perception = view.perception;
        entry.terminated = cycle.Kind() == AgentCycle::Selected::Terminated;
        entry.truncated = !entry.terminated;
        return;
    }
    const Agent& agent = *cycle.Deciding();
    entry.state = agent.state;
    if (perception_) entry.perception = ViewOf(agent).perception;
    // The mask is indexed by behaviour code, not by position in the state's list: a state offering
    // 1 and 4 sets entries 1 and 4.
    for (const int code : Agent::ActionsOf(agent.state)) entry.mask[static_cast<std::size_t>(code)] = 1;
    entry.reward = agent.StepReward();
    const External& held = agent.controllers.Peek<External>();
    entry.previousOwn = agent.previousLearned;
    entry.episodeEnded = held.EpisodeEnded();
    entry.previousState = agent.previousState;
    entry.previousBehaviour = agent.previousBehaviour;
    entry.learningState = held.LearningState();
    // The number this decision will have once it is made: with 41 decided so far, the row says 42.
    entry.decision = cycle.GetEcosystem().Decisions() + 1;
    entry.swarmSize = static_cast<std::int64_t>(agent.sensor.members.size());
    entry.swarmNumber = agent.perception.swarmNumber;
    entry.learningFrom = agent.learningFrom;
}

// Label trial and seed 7 give trial_seed7, and without a label external_seed7. The world is not
// part of the name, so a seed maps to one folder whichever world runs it. To be called only when
// records are kept.
std::filesystem::path VectorWorlds::RunFolder(std::uint32_t seed) const {
    return std::filesystem::path(*records_) /
           ((label_.empty() ? std::string("external") : label_) + "_seed" + std::to_string(seed));
}

// Ends whatever runs are open and starts each world at its run 0 with the new seeds, then returns
// the first batch.
py::dict VectorWorlds::Reset(SeedSequence seeds) {
    RefuseWhenClosed();
    // Refused before any world changes: a first run whose folder holds a run already.
    for (std::size_t world = 0; records_ && world < slots_.size(); ++world) {
        // Asks the new sequence, not seeds_, which still belongs to the runs in progress. At run 0
        // a world's index is its own number.
        const auto seed = seeds.At(world);
        if (!seed) continue;
        std::error_code error;
        const std::filesystem::path folder = RunFolder(*seed);
        if (std::filesystem::exists(folder, error) && !std::filesystem::is_empty(folder, error)) {
            throw py::value_error("world " + std::to_string(world) + ": records: '" + folder.string() +
                                  "' holds a run already; remove it, or give the "
                                  "VectorEnvironment another records folder or label");
        }
    }
    // Only after the check of the folders, so a reset refused there leaves the old runs and their
    // seeds as they were.
    seeds_ = std::move(seeds);
    {
        py::gil_scoped_release unlocked;
        pool_.Run(Worlds(), [this](int world) {
            Slot& slot = slots_[static_cast<std::size_t>(world)];
            // The old run is closed before the slot is reused, while slot.seed still names it for
            // its messages.
            EndRun(slot);
            slot.run = 0;
            slot.error.clear();
            if (StartNext(world)) Fill(slot);
        });
    }
    // A world that cannot start is refused here, before anything is lost.
    waiting_.clear();
    for (std::size_t world = 0; world < slots_.size(); ++world) {
        // waiting_ is empty at this point, so after this exception Step refuses until a later
        // Reset succeeds.
        if (!slots_[world].error.empty()) {
            throw py::value_error("world " + std::to_string(world) + ": " + slots_[world].error);
        }
    }
    return Batch();
}

// Answers row i of the last batch with actions[i], moves those worlds on and returns the next
// batch. The arguments are read in the order of waiting_, which stays unchanged while the pool
// runs.
py::dict VectorWorlds::Step(const py::array_t<std::int64_t, py::array::c_style>& actions,
                            const std::optional<py::array_t<double, py::array::c_style>>& value,
                            const std::optional<py::array_t<double, py::array::c_style>>& probabilities,
                            const std::optional<py::array_t<double, py::array::c_style>>& actionValues) {
    RefuseWhenClosed();
    // Also the case before the first Reset.
    if (waiting_.empty()) {
        throw std::runtime_error("no world waits for a decision: every world has run all its "
                                 "seeds (reset() starts them again)");
    }
    const auto rows = static_cast<py::ssize_t>(waiting_.size());
    if (actions.ndim() != 1 || actions.shape(0) != rows) {
        std::string shape;
        for (py::ssize_t axis = 0; axis < actions.ndim(); ++axis) {
            shape += (axis ? ", " : "") + std::to_string(actions.shape(axis));
        }
        throw py::value_error("actions: one per row of the batch, " + std::to_string(rows) +
                              ", not an array of shape (" + shape + ")");
    }
    const std::int64_t* given = actions.data();
    // The actions are all checked before a world moves, so a refused one leaves the batch pending
    // and the call can be repeated with a corrected array.
    for (py::ssize_t row = 0; row < rows; ++row) {
        const int world = waiting_[static_cast<std::size_t>(row)];
        const Entry& entry = slots_[static_cast<std::size_t>(world)].entry;
        // A row whose agent is done needs a placeholder in the array, but its value is not looked
        // at.
        if (entry.terminated || entry.truncated) continue;
        const std::int64_t action = given[row];
        // The range is tested first because the action then serves as an index into the mask.
        if (action < 0 || action >= kBehaviourCodes || entry.mask[static_cast<std::size_t>(action)] == 0) {
            throw py::value_error("world " + std::to_string(world) + ": behaviour " +
                                  std::to_string(action) + " is not one that agent " +
                                  std::to_string(entry.agent) + "'s state " +
                                  std::to_string(entry.state) + " offers: " +
                                  ActionsText(static_cast<int>(entry.state)));
        }
    }
    // Plain pointers are taken while the lock is held; the pool threads then read the numbers
    // without touching a Python object.
    const double* values = value ? value->data() : nullptr;
    const double* chances = probabilities ? probabilities->data() : nullptr;
    const double* actionValueRows = actionValues ? actionValues->data() : nullptr;
    {
        py::gil_scoped_release unlocked;
        pool_.Run(static_cast<int>(rows), [&](int row) {
            const int world = waiting_[static_cast<std::size_t>(row)];
            Slot& slot = slots_[static_cast<std::size_t>(world)];
            // A failure stays with its world: it is kept as text and takes the world out of the
            // batch, while the other rows carry on.
            try {
                if (slot.entry.terminated || slot.entry.truncated) {
                    slot.cycle->Pass();
                } else {
                    ExternalDecision decision;
                    decision.behaviour = static_cast<std::uint8_t>(given[row]);
                    if (values) decision.report.summary = values[row];
                    for (const int code : Agent::ActionsOf(static_cast<int>(slot.entry.state))) {
                        // The rows lie one after another, each kBehaviourCodes wide. If there were
                        // 10 codes, row 2 and code 3 would be at 23. Only offered codes are
                        // picked, so the report follows the order of ActionsOf.
                        const std::size_t at = static_cast<std::size_t>(row) * kBehaviourCodes +
                                               static_cast<std::size_t>(code);
                        if (chances) decision.report.probabilities.push_back(chances[at]);
                        if (actionValueRows) decision.report.values.push_back(actionValueRows[at]);
                    }
                    slot.cycle->Decide(decision);
                }
                // The ended run is closed before the next starts. With no further run the slot
                // stays finished and its old entry is not shown again.
                if (slot.cycle->Ended()) {
                    EndRun(slot);
                    if (!StartNext(world)) return;
                }
                Fill(slot);
            } catch (const std::exception& error) {
                slot.error = error.what();
                slot.finished = true;
            }
        });
    }
    return Batch();
}

// Tells the stored messages, chooses the worlds that wait and lays their entries out as columns
// with the same row order. Needs the interpreter lock.
py::dict VectorWorlds::Batch() {
    for (std::size_t world = 0; world < slots_.size(); ++world) {
        Slot& slot = slots_[world];
        WarnOfRecords(world, slot.recordsReports);
        slot.recordsReports.clear();
        if (slot.error.empty()) continue;
        const std::string text = "world " + std::to_string(world) + ": " + slot.error +
                                 "; it takes no more runs";
        // Cleared before the warning, so that it is told once even when a filter makes the warning
        // an exception.
        slot.error.clear();
        if (PyErr_WarnEx(PyExc_RuntimeWarning, text.c_str(), 2) != 0) throw py::error_already_set();
    }
    waiting_.clear();
    for (std::size_t world = 0; world < slots_.size(); ++world) {
        // Rows go by rising world number without the finished ones: if world 1 of 4 is finished,
        // waiting_ is 0, 2, 3 and row 1 belongs to world 2.
        if (!slots_[world].finished) waiting_.push_back(static_cast<int>(world));
    }
    auto entry = [this](int world) -> const Entry& {
        return slots_[static_cast<std::size_t>(world)].entry;
    };
    const auto rows = static_cast<py::ssize_t>(waiting_.size());
    py::dict batch;
    batch["world"] = Column<std::int64_t>(waiting_, [](int world) { return world; });
    batch["agent"] = Column<std::int64_t>(waiting_, [&](int w) { return entry(w).agent; });
    batch["state"] = Column<std::int64_t>(waiting_, [&](int w) { return entry(w).state; });
    if (perception_) {
        py::array_t<double> perception({rows, static_cast<py::ssize_t>(kPerceptionSize)});
        double* out = perception.mutable_data();
        // copy returns the place after the last value written, so each world's values fill the
        // next row of the array.
        for (const int w : waiting_) out = std::copy(entry(w).perception.begin(), entry(w).perception.end(), out);
        batch["perception"] = perception;
    }
    py::array_t<std::int8_t> mask({rows, static_cast<py::ssize_t>(kBehaviourCodes)});
    std::int8_t* out = mask.mutable_data();
    for (const int w : waiting_) out = std::copy(entry(w).mask.begin(), entry(w).mask.end(), out);
    batch["action_mask"] = mask;
    batch["reward"] = Column<double>(waiting_, [&](int w) { return entry(w).reward; });
    batch["terminated"] = Column<bool>(waiting_, [&](int w) { return entry(w).terminated; });
    batch["truncated"] = Column<bool>(waiting_, [&](int w) { return entry(w).truncated; });
    batch["previous_state"] = Column<std::int64_t>(waiting_, [&](int w) { return entry(w).previousState; });
    batch["previous_behaviour"] =
        Column<std::int64_t>(waiting_, [&](int w) { return entry(w).previousBehaviour; });
    batch["previous_own"] = Column<bool>(waiting_, [&](int w) { return entry(w).previousOwn; });
    batch["episode_ended"] = Column<bool>(waiting_, [&](int w) { return entry(w).episodeEnded; });
    batch["learning_state"] = Column<std::int64_t>(waiting_, [&](int w) { return entry(w).learningState; });
    batch["learning_from"] = Column<std::int64_t>(waiting_, [&](int w) { return entry(w).learningFrom; });
    batch["decision"] = Column<std::int64_t>(waiting_, [&](int w) { return entry(w).decision; });
    batch["swarm_size"] = Column<std::int64_t>(waiting_, [&](int w) { return entry(w).swarmSize; });
    batch["swarm_number"] = Column<std::int64_t>(waiting_, [&](int w) { return entry(w).swarmNumber; });
    batch["seed"] = Column<std::int64_t>(waiting_, [this](int w) {
        return static_cast<std::int64_t>(slots_[static_cast<std::size_t>(w)].seed);
    });
    batch["run"] = Column<std::int64_t>(waiting_, [this](int w) {
        // slot.run counts the runs started, so the current one has the index one below.
        return static_cast<std::int64_t>(slots_[static_cast<std::size_t>(w)].run) - 1;
    });
    return batch;
}

void VectorWorlds::Close() {
    if (closed_) return;
    // Set before the work, so that a second Close or the destructor returns at once.
    closed_ = true;
    {
        py::gil_scoped_release unlocked;
        pool_.Run(Worlds(), [this](int world) { EndRun(slots_[static_cast<std::size_t>(world)]); });
    }
    waiting_.clear();
    // Told only after every run has ended, so a warning raised as an exception cannot keep a world
    // open.
    for (std::size_t world = 0; world < slots_.size(); ++world) {
        WarnOfRecords(world, slots_[world].recordsReports);
        slots_[world].recordsReports.clear();
    }
}

py::object VectorWorlds::RecordsOf(int world) const {
    if (world < 0 || world >= Worlds()) throw py::index_error("no world " + std::to_string(world));
    const Slot& slot = slots_[static_cast<std::size_t>(world)];
    // None when no records are kept, and also when the world has no open run.
    if (!slot.cycle || !records_) return py::none();
    return py::str(slot.cycle->GetEcosystem().GetWorld().Folder().Path());
}

}  // namespace ecosim::python
