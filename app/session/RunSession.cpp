/*
 * Carries one run from its start or opening to its end, around an ecosystem that opening a saved
 * world replaces. Start and OpenWorld both finish in Begin, which marks the run active, clears the
 * caveats and writes the manifest; End writes the records out and then the manifest again. While
 * the run is active, placements and population changes become caveats. Whether origin_ is set
 * decides if the repeat command is built from the typed texts or from the saved file.
 */
#include "app/session/RunSession.h"

#include <sstream>

#include "app/session/RunnerCommand.h"
#include "common/ByteSize.h"
#include "ecosystem/Checkpoint.h"
#include "ecosystem/RunManifest.h"

namespace ecosim {
namespace {

// The words of a command line without its program: the window's runs have no quoting.
std::vector<std::string> ArgumentsOf(const std::string& command) {
    std::vector<std::string> words;
    std::istringstream in(command);
    for (std::string word; in >> word;) words.push_back(word);
    // Drops the program's name: "ecosim-run --a 5" leaves "--a" and "5".
    if (!words.empty()) words.erase(words.begin());
    return words;
}

}  // namespace

RunSession::RunSession(std::string workingDirectory)
    : ecosystem_(std::make_unique<Ecosystem>(std::move(workingDirectory))) {}

RunSession::~RunSession() { ecosystem_->Teardown(); }

std::optional<std::string> RunSession::Start(const RunSettings& settings,
                                             const ParameterTexts& texts) {
    // Read before the start, which may change what the world holds.
    const bool objectsBefore = !ecosystem_->GetWorld().Objects().empty();
    // A refusal returns here, before the texts, origin and caveats of the session are touched.
    if (auto problem = StartWithSettings(*ecosystem_, settings)) return problem;
    texts_ = texts;
    // Without this, RunnerCommandLine and SaveWorld would go on describing the saved world opened
    // earlier.
    origin_.reset();
    Begin();
    // Has to follow Begin, which would wipe the caveat.
    if (objectsBefore) caveats_.ObjectsBeforeStart();
    return std::nullopt;
}

void RunSession::Begin() {
    active_ = true;
    caveats_ = {};
    // Kept in a member so that End writes the same start time into the final manifest.
    started_ = UtcNow();
    WriteRunManifest(*ecosystem_, {"ecosim", "", {"ecosim"}, 0, started_, ""}, RunState::Running);
}

void RunSession::PlaceAgent(Vector2D position, const AgentParameters& parameters) {
    ecosystem_->PlaceAgent(position, parameters);
    // Objects placed without a run are not noted here; Start finds them in the world instead.
    if (active_) caveats_.ObjectsPlaced();
}

void RunSession::PlaceAdversary(Vector2D position) {
    ecosystem_->PlaceAdversary(position);
    if (active_) caveats_.ObjectsPlaced();
}

void RunSession::PopulationChanged() {
    if (active_) caveats_.PopulationChanged();
}

void RunSession::BeforeEnvironmentTick(const PopulationOptions& population) {
    // The cadence is checked first, while the ecosystem still stands as it did before the tick.
    caveats_.BeforeEnvironmentTick(*ecosystem_);
    ecosystem_->SetPopulation(population);
}

void RunSession::AtTickEnd() { caveats_.AtTickEnd(*ecosystem_); }

void RunSession::End() {
    if (!active_) return;
    // Cleared first, so a second End, such as the one in Teardown after a stop, does nothing.
    active_ = false;
    // The records go out before the manifest declares the run ended.
    ecosystem_->FlushRecords();
    WriteRunManifest(*ecosystem_, {"ecosim", "", {"ecosim"}, 0, started_, ""}, RunState::Ended);
}

void RunSession::Teardown() {
    End();
    ecosystem_->Teardown();
}

std::optional<std::string> RunSession::SaveWorld(const std::string& file) {
    if (!active_) return "There is no running world to save: start one, or open one, first.";
    // A world that was itself opened from a file passes on its stored command, so the first
    // start's arguments survive repeated saving and opening.
    const std::vector<std::string> command =
        origin_ ? origin_->command : ArgumentsOf(RunnerCommand(*ecosystem_, texts_));
    if (auto problem = SaveCheckpoint(*ecosystem_, file, command)) {
        return "The world cannot be saved: " + *problem + ".";
    }
    return std::nullopt;
}

std::variant<RunSession::Opened, std::string> RunSession::OpenWorld(
    const std::string& file, const std::function<bool(ControllerKind)>& offered) {
    if (active_) return std::string("Stop the running world before opening a saved one.");
    // The header alone gives the algorithm, so an unsuitable world is turned down before the full
    // load.
    auto header = ReadCheckpointHeader(file);
    if (auto* problem = std::get_if<std::string>(&header)) {
        return "The world cannot be opened: " + *problem + ".";
    }
    const ControllerKind kind = std::get<CheckpointHeader>(header).controllerKind;
    if (!offered(kind)) {
        return "The world in '" + file + "' learns with " + std::string(InfoOf(kind).name) +
               ", which this window has no button for.";
    }
    // The records go on in this session's data folder, as its own runs' do.
    ResumeOptions options;
    options.workingDirectory = ecosystem_->WorkingDirectory();
    options.branchHow = "open it in a window started in a folder without records";
    options.discardHow = "ecosim-run --resume FILE --discard-later-records";
    auto loaded = LoadCheckpoint(file, options);
    if (auto* problem = std::get_if<std::string>(&loaded)) {
        return "The world cannot be opened: " + *problem + ".";
    }
    ResumedWorld& resumed = std::get<ResumedWorld>(loaded);
    // Every refusal lies above this line, so a failed opening leaves the present ecosystem in
    // place. References from GetEcosystem taken earlier do not survive the replacement below.
    ecosystem_->Teardown();  // what was placed while no run was active
    ecosystem_ = std::move(resumed.ecosystem);
    // Population is read from the new ecosystem before any environment tick sets the window's
    // switches, so ResumeCommand can tell which ones differ from the file's.
    origin_ = SavedOrigin{file, resumed.header.workingDirectory, resumed.header.command,
                          ecosystem_->Population()};
    // Comes after the exchange, since the manifest is written for the ecosystem held at that
    // moment.
    Begin();
    return Opened{resumed.branched};
}

std::string RunSession::RunnerCommandLine() const {
    if (origin_) {
        return ResumeCommand(*ecosystem_, origin_->file, origin_->directory, origin_->population);
    }
    return RunnerCommand(*ecosystem_, texts_);
}

// Must be asked for before End, which clears active_ and so makes the report empty.
std::string RunSession::ClosingReport() const {
    if (!active_) return "";
    const RecordFacts records = Records();
    std::string where = "records were off";
    if (records.on) {
        where = "its records are in " + ecosystem_->GetWorld().Folder().Path();
        if (records.unwrittenBytes > 0) {
            where += ", but " + ByteSizeText(records.unwrittenBytes) + " could not be written";
        }
    }
    std::string report = "ecosim: the run stopped after main tick " +
                         std::to_string(ecosystem_->MainTicks()) + "; " + where + ".\n" +
                         "ecosim: the same run without a window: " + RunnerCommandLine() + "\n";
    if (!caveats_.None()) report += "ecosim: " + caveats_.Text() + "\n";
    return report;
}

}  // namespace ecosim
