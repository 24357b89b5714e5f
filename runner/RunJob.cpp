#include "runner/RunJob.h"

#include <fcntl.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <string_view>

#include "common/DataFolder.h"
#include "common/Descriptor.h"
#include "common/FolderLock.h"
#include "common/Types.h"
#include "ecosystem/Checkpoint.h"
#include "runner/RunArguments.h"
#include "runner/RunMarker.h"
#include "runner/StopSignals.h"
#include "runner/SweepOptions.h"
#include "runner/Subprocess.h"
#include "runner/VersionLine.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;

std::string LastLine(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string line, last;
    while (std::getline(in, line)) {
        if (!line.empty()) last = line;
    }
    return last;
}

// What the marker says besides the command and the summary, read from the run's own
// arguments as the run itself read them.
bool DescribeRun(const Job& job, RunMarker& marker) {
    const auto parsed = ParseRunArguments(job.arguments);
    const auto* options = std::get_if<RunOptions>(&parsed);
    if (!options) return false;
    const AgentParameters& p = options->start.parameters;
    marker.algorithm = InfoOf(options->start.controllerKind).name;
    marker.parameters = {p.epsilon, p.alpha, p.discountRate, p.lambda, p.beta};
    marker.seed = options->start.seed.value_or(0);
    marker.width = options->start.width;
    marker.height = options->start.height;
    marker.ticks = options->ticks;
    marker.scale = options->start.scale;
    marker.generateAgents = options->population.generateAgents;
    marker.killAgents = options->population.killAgents;
    marker.generateAdversaries = options->population.generateAdversaries;
    marker.records = RecordKindsText(options->records);
    marker.noRecords = options->noRecords;
    marker.reference = options->reference;
    marker.experimentSha256 = job.experimentSha256;
    return true;
}

// Why a run cannot start in the run folder: another run writes into its data folder
// (starting one more there would empty its output files under it), or its lock's name
// holds something else.
std::optional<std::string> LockProblem(const fs::path& runFolder) {
    const Descriptor data(open((runFolder / DataFolder::kFolderName).c_str(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!data) return std::nullopt;
    const FolderLock::Attempt attempt = FolderLock::Take(data.Get());  // let go at once
    if (attempt.notALock) {
        return "'" + (runFolder / DataFolder::kFolderName / FolderLock::kFileName).string() +
               "' is " + *attempt.notALock + ", not a lock file; not started";
    }
    if (attempt.heldBy) {
        return "'" + runFolder.string() + "' is in use by another run (" + *attempt.heldBy +
               "); not started";
    }
    return std::nullopt;
}

}  // namespace

JobState StateOf(const Job& job) {
    if (!fs::exists(job.folder / kRunMarkerFile)) return JobState::ToRun;
    const auto marker = ReadRunMarker(job.folder);
    if (!marker) return JobState::ToRun;  // cut short while written: not finished
    const std::vector<std::string> arguments(
        marker->command.begin() + (marker->command.empty() ? 0 : 1), marker->command.end());
    return arguments == job.arguments ? JobState::Finished : JobState::Other;
}

namespace {

// The arguments the run is started with: its own, and its checkpoints'; or, when its folder
// holds a checkpoint of this very run, those that go on from there.
std::vector<std::string> StartArguments(Job& job) {
    job.resumedAt.reset();
    std::vector<std::string> followed;
    if (!job.progressFile.empty()) followed = {"--progress-file", job.progressFile};
    if (job.checkpointEvery <= 0) {
        std::vector<std::string> arguments = job.arguments;
        arguments.insert(arguments.end(), followed.begin(), followed.end());
        return arguments;
    }
    std::vector<std::string> checkpoints = {"--checkpoint", kJobCheckpointFile, "--checkpoint-every",
                                            std::to_string(job.checkpointEvery)};
    checkpoints.insert(checkpoints.end(), followed.begin(), followed.end());
    std::vector<std::string> arguments = job.arguments;
    arguments.insert(arguments.end(), checkpoints.begin(), checkpoints.end());
    if (!fs::exists(job.folder / kJobCheckpointFile)) return arguments;
    const auto header = ReadCheckpointHeader((job.folder / kJobCheckpointFile).string());
    const auto* saved = std::get_if<CheckpointHeader>(&header);
    const auto parsed = ParseRunArguments(job.arguments);
    const auto* options = std::get_if<RunOptions>(&parsed);
    // Another run's checkpoint, or one this build cannot read: the run starts again.
    if (!saved || !options || saved->command != job.arguments || saved->tick > options->ticks) {
        return arguments;
    }
    job.resumedAt = saved->tick;
    std::vector<std::string> resume = {"--resume", kJobCheckpointFile, "--ticks",
                                       std::to_string(options->ticks), "--data-dir", "."};
    if (!options->traceFile.empty()) resume.insert(resume.end(), {"--trace", options->traceFile});
    resume.insert(resume.end(), checkpoints.begin(), checkpoints.end());
    return resume;
}

}  // namespace

std::optional<pid_t> StartJob(Job& job, std::string& problem) {
    std::error_code error;
    fs::create_directories(job.folder, error);
    if (error) {
        problem = "cannot make the folder '" + job.folder.string() + "': " + error.message();
        return std::nullopt;
    }
    if (auto locked = LockProblem(job.folder)) {
        problem = std::move(*locked);
        return std::nullopt;
    }
    fs::remove(job.folder / kRunMarkerFile, error);
    const auto pid =
        StartChild({job.folder.string(), StartArguments(job), kJobOutputFile, kJobErrorFile, {}});
    if (!pid) problem = "cannot start a process for '" + job.folder.string() + "'";
    return pid;
}

int FinishJob(const Job& job, int status, std::string& summary) {
    summary = LastLine(job.folder / kJobOutputFile);
    if (status != 0) return status;
    RunMarker marker;
    marker.version = VersionLine();
    marker.command = {SelfExecutablePath()};
    marker.command.insert(marker.command.end(), job.arguments.begin(), job.arguments.end());
    marker.summary = summary;
    marker.agents = SummaryValue(summary, "agents").value_or(0);
    marker.episodes = SummaryValue(summary, "episodes").value_or(0);
    marker.finished = UtcNow();
    marker.resumedAt = job.resumedAt;
    if (!DescribeRun(job, marker) || !WriteRunMarker(job.folder, marker)) return 1;
    return 0;
}

int RunJobCommand(int argc, char** argv) {
    constexpr std::string_view kUsage =
        "Usage: ecosim-run job DIR [--experiment-hash HASH] [--checkpoint-every N] -- RUN OPTIONS\n"
        "One run of a sweep, as a line of an emitted job list: a single run with the given\n"
        "options in the folder DIR (made when missing), then DIR/run.json, which marks the\n"
        "run as finished. A run already finished with the same options is not run again; one\n"
        "cut off goes on from DIR/checkpoint.ecosim, which it writes every N main ticks\n"
        "(10000 unless given; 0: never). HASH, the SHA-256 of the sweep's experiment file,\n"
        "goes into run.json.";
    if (argc >= 2 && (std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help")) {
        std::cout << kUsage << '\n';
        return 0;
    }
    Job job;
    job.checkpointEvery = kDefaultCheckpointEvery;
    int separator = 2;
    bool understood = argc > separator;
    while (understood && separator + 1 < argc && std::string_view(argv[separator]) != "--") {
        const std::string_view option = argv[separator];
        if (option == "--experiment-hash") {
            job.experimentSha256 = argv[separator + 1];
        } else if (option == "--checkpoint-every") {
            const auto every = ParseCheckpointEvery(argv[separator + 1]);
            understood = every.has_value();
            job.checkpointEvery = every.value_or(0);
        } else {
            understood = false;
        }
        separator += 2;
    }
    if (!understood || argc <= separator || std::string_view(argv[separator]) != "--") {
        std::cerr << "ecosim-run job: expected DIR [--experiment-hash HASH] [--checkpoint-every N] "
                     "-- RUN OPTIONS (see 'ecosim-run job --help')\n";
        return 2;
    }
    job.folder = argv[1];
    job.arguments.assign(argv + separator + 1, argv + argc);
    // Refused before anything is made: a bad list leaves no folder behind.
    const auto parsed = ParseRunArguments(job.arguments);
    if (const auto* exit = std::get_if<ParseExit>(&parsed)) {
        std::cerr << "ecosim-run job: the run options are refused: " << ReasonOf(*exit)
                  << " (see 'ecosim-run --help')\n";
        return 2;
    }
    const std::string name = job.folder.filename().string();
    switch (StateOf(job)) {
        case JobState::Finished:
            std::cout << name << ": already finished\n";
            return 0;
        case JobState::Other:
            std::cerr << "ecosim-run job: '" << job.folder.string()
                      << "' holds a finished run with other options; give the job its own folder\n";
            return 2;
        case JobState::ToRun:
            break;
    }

    CatchStopSignals();
    std::string problem;
    const auto pid = StartJob(job, problem);
    if (!pid) {
        std::cerr << "ecosim-run job: " << problem << '\n';
        return 1;
    }
    // A scheduler that cancels the job signals this process; the run stops cleanly too.
    const int status = WaitForChild(*pid, [&] { kill(*pid, SIGTERM); });
    std::string summary;
    const int result = FinishJob(job, status, summary);
    if (result == 0) {
        std::cout << name << ": " << summary;
        if (job.resumedAt) std::cout << " (went on from main tick " << *job.resumedAt << ")";
        std::cout << '\n';
    } else {
        std::cerr << name << ": failed with status " << result << "; see "
                  << (job.folder / kJobErrorFile).string() << '\n';
    }
    return result;
}

}  // namespace ecosim
