/*
 * Runs one simulation as a job in its own folder and leaves a manifest there that tells later
 * calls whether the work is done. RunJobCommand checks the command line, asks StateOf whether a
 * run is needed, has StartJob launch a child process and lets FinishJob judge how it exited.
 * StartJob chooses between a fresh start, the run's own checkpoint and a branch from a saved
 * world, and notes the tick it resumes from in the Job passed along. The command that FinishJob
 * writes into the manifest is what StateOf compares next time, so both must use the job's own
 * arguments.
 */
#include "runner/RunJob.h"

#include <fcntl.h>

#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstring>
#include <sstream>
#include <fstream>
#include <iostream>
#include <string_view>

#include "storage/DataFolder.h"
#include "common/Descriptor.h"
#include "storage/FolderLock.h"
#include "common/Types.h"
#include "ecosystem/Checkpoint.h"
#include "runner/RunArguments.h"
#include "storage/RecordNames.h"
#include "ecosystem/RunManifest.h"
#include "ecosystem/RunTables.h"
#include "runner/StopSignals.h"
#include "runner/SweepOptions.h"
#include "runner/Subprocess.h"
#include "runner/CommandWords.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;

constexpr long kErrorReserve = 16 << 10;  // for what a failed run says of itself

// Blank lines are passed over, so a trailing newline does not hide the summary. A file that is
// missing or empty gives an empty string.
std::string LastLine(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string line, last;
    while (std::getline(in, line)) {
        if (!line.empty()) last = line;
    }
    return last;
}

// "key=value" pairs of a summary line; the value of one key, or nothing.
std::optional<long long> SummaryValue(const std::string& summary, const std::string& key) {
    const std::string needle = key + "=";
    std::size_t at = 0;
    while ((at = summary.find(needle, at)) != std::string::npos) {
        // A match counts only at the start of a word. Looking for "agents" in "max_agents=9
        // agents=4" skips the first hit, which follows an underscore, and yields 4.
        if (at == 0 || summary[at - 1] == ' ') break;
        ++at;
    }
    if (at == std::string::npos) return std::nullopt;
    const char* first = summary.data() + at + needle.size();
    const char* last = summary.data() + summary.size();
    long long value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // The number must fill the whole word: "12.5" stops at the point and gives nothing, as does a
    // value too large for long long.
    if (error != std::errc() || (end != last && *end != ' ')) return std::nullopt;
    return value;
}

// What a run started anew from the job's own arguments is, as the run itself reads them.
std::optional<RunManifest> DescribeRun(const Job& job) {
    const auto parsed = ParseRunArguments(job.arguments);
    const auto* options = std::get_if<RunOptions>(&parsed);
    // Arguments that do not parse, or that resume from a saved world, give no description; callers
    // must be ready for that.
    if (!options || !options->resumeFile.empty()) return std::nullopt;
    RunManifest m;
    DescribeSettings(m, options->settings);
    return m;
}

// Where a manifest and the run's own command disagree (an edited run.json), or nothing.
std::optional<std::string> Disagreement(const RunManifest& told, const RunManifest& run) {
    const auto differs = [](const std::string& key, const auto& a, const auto& b) -> std::optional<std::string> {
        if (a == b) return std::nullopt;
        std::ostringstream text;
        text << std::boolalpha << key << " " << a << " where its command says " << b;
        return text.str();
    };
    // All comparisons are made first and the earliest difference in this list is the one told.
    // Parameters are compared as a whole, so their message names no values.
    const std::optional<std::string> found[] = {
        differs("algorithm", told.algorithm, run.algorithm),
        told.parameters != run.parameters ? std::optional<std::string>("other learning parameters than its command's")
                                          : std::nullopt,
        differs("seed", told.seed, run.seed),
        differs("ticks", told.ticks, run.ticks),
        differs("width", told.width, run.width),
        differs("height", told.height, run.height),
        differs("scale", told.scale, run.scale),
        differs("generate_agents", told.generateAgents, run.generateAgents),
        differs("kill_agents", told.killAgents, run.killAgents),
        differs("generate_adversaries", told.generateAdversaries, run.generateAdversaries),
        differs("records", told.records, run.records),
        differs("no_records", told.noRecords, run.noRecords),
        differs("reference", told.reference, run.reference),
    };
    for (const auto& difference : found) {
        if (difference) return difference;
    }
    return std::nullopt;
}

// Why a run cannot start in the run folder: another run writes into its data folder
// (starting one more there would empty its output files under it), or its lock's name
// holds something else.
std::optional<std::string> LockProblem(const fs::path& runFolder) {
    const Descriptor data(open((runFolder / DataFolder::kFolderName).c_str(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // No data folder that can be opened means nobody can hold a lock in it, so a job's first start
    // passes here.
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

// Matches the three ways an option can be written. For "-d x" takesNext is set, since the value is
// the next word; "-dx" and "--data-dir=x" carry their value and leave it as it was. The caller
// must therefore set takesNext to false before each call.
bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> options, bool& takesNext) {
    for (const std::string_view option : options) {
        const bool isShort = option.size() == 2;
        if (word == option) {
            takesNext = true;
            return true;
        }
        if ((!isShort && word.starts_with(std::string(option) + "=")) ||
            (isShort && word.starts_with(option) && !word.starts_with("--"))) {
            return true;
        }
    }
    return false;
}

// The arguments without the options named, each with its value.
std::vector<std::string> Without(const std::vector<std::string>& arguments,
                                 std::initializer_list<std::string_view> options) {
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        bool takesNext = false;
        if (IsOneOf(arguments[i], options, takesNext)) {
            // Steps over the separate value too, so that it is not kept as a stray word. If the
            // option is the last word, the loop simply ends.
            i += takesNext ? 1 : 0;
            continue;
        }
        kept.push_back(arguments[i]);
    }
    return kept;
}

// Gives paths a common form for comparing: absolute from the current directory, with links
// resolved as far as the path exists. The folder itself need not exist yet, which matters because
// the job's folder is compared before it is made.
std::string RealFolder(const fs::path& folder) {
    std::error_code error;
    const fs::path real = fs::weakly_canonical(fs::absolute(folder, error), error);
    return real.string();
}

}  // namespace

// The checks go from the manifest's readability to its content: a problem reading it gives
// Unreadable, no ended run gives ToRun, other arguments give Other. Only when the arguments match
// are the recorded settings held against what those arguments mean.
JobState StateOf(const Job& job, std::string* problem) {
    ManifestRead read = ReadManifest(job.folder.string());
    const auto unreadable = [&](const std::string& why) {
        if (problem) *problem = why;
        return JobState::Unreadable;
    };
    if (read.problem) return unreadable(*read.problem + "; remove it, and the run is made again");
    if (!read.manifest || read.manifest->state != RunState::Ended) return JobState::ToRun;
    const RunManifest& marker = *read.manifest;
    // The first word is the program's path and is dropped, so the same job started through another
    // path still counts as the same. An empty command gives an empty list instead of stepping past
    // the end.
    const std::vector<std::string> arguments(
        marker.command.begin() + (marker.command.empty() ? 0 : 1), marker.command.end());
    if (arguments != job.arguments) return JobState::Other;
    // A job with --resume among its options gets no description, so it is judged by its arguments
    // alone.
    if (const auto run = DescribeRun(job)) {
        if (auto difference = Disagreement(marker, *run)) {
            return unreadable("'" + (job.folder / kManifestFile).string() + "' says " + *difference +
                              "; it was changed after the run: remove it, and the run is made again");
        }
    }
    return JobState::Finished;
}

namespace {

// Records and tables that an unfinished earlier branch left in the job's folder: a branch
// is made again into a folder without records.
void RemoveUnfinishedBranch(const fs::path& folder) {
    // The filter picks files whose names RecordCode recognises; other names are not selected for
    // removal.
    DataFolder(folder.string()).RemoveFiles([](std::string_view name) { return RecordCode(name).has_value(); });
    for (const std::string_view table :
         {RunTables::kLeaderRecordsFile, RunTables::kPopulationFile, RunTables::kResumptionsFile}) {
        const fs::path file = folder / RunTables::kFolderName / table;
        std::error_code error;
        // symlink_status looks at the name itself, so a link standing in a table's place is left
        // alone. Errors are ignored, and a table that cannot be removed stays.
        if (fs::is_regular_file(fs::symlink_status(file, error))) fs::remove(file, error);
    }
}

// The arguments the run is started with: its own, and its checkpoints'; or, when its folder
// holds a checkpoint of this very run, those that go on from there. A branch goes on from
// its saved world into the job's folder.
std::vector<std::string> StartArguments(Job& job) {
    // Cleared first, because the same Job may be started again and must not keep the tick of an
    // earlier start.
    job.resumedAt.reset();
    std::vector<std::string> checkpoints;
    if (job.checkpointEvery > 0) {
        checkpoints = {"--checkpoint", kJobCheckpointFile, "--checkpoint-every",
                       std::to_string(job.checkpointEvery)};
    }
    if (!job.progressFile.empty()) checkpoints.insert(checkpoints.end(), {"--progress-file", job.progressFile});
    const fs::path own = job.folder / kJobCheckpointFile;
    const auto ownHeader = fs::exists(own) ? ReadCheckpointHeader(own.string())
                                           : std::variant<CheckpointHeader, std::string>("none");
    const auto* saved = std::get_if<CheckpointHeader>(&ownHeader);
    const auto parsed = ParseRunArguments(job.arguments);
    const auto* options = std::get_if<RunOptions>(&parsed);
    if (!job.branchFrom.empty()) {
        // The run works from inside the job's folder, hence "." for its records. The file name
        // must stay the second word, since it is replaced below when the branch has a checkpoint
        // of its own.
        std::vector<std::string> arguments = {"--resume", job.branchFrom, "--data-dir", "."};
        const auto origin = ReadCheckpointHeader(job.branchFrom);
        const auto* from = std::get_if<CheckpointHeader>(&origin);
        // Cut off after it began, the branch goes on from its own checkpoint, in place.
        if (saved && from && saved->command == from->command && saved->tick >= from->tick &&
            saved->workingDirectory == RealFolder(job.folder)) {
            // Reached when the job's own checkpoint has the same command as the origin, was saved
            // in this folder and is no older than the branching point. For a branch from tick
            // 5000, a checkpoint at 8000 is used, while one at 3000 is not and the branch starts
            // over.
            job.resumedAt = saved->tick;
            arguments[1] = kJobCheckpointFile;
        } else {
            RemoveUnfinishedBranch(job.folder);
        }
        // The job's own --resume and --data-dir are taken out because both were already set above;
        // left in, the old file name would be given a second time and compete with the one chosen
        // here.
        const auto rest = Without(job.arguments, {"--resume", "--data-dir", "-d"});
        arguments.insert(arguments.end(), rest.begin(), rest.end());
        arguments.insert(arguments.end(), checkpoints.begin(), checkpoints.end());
        return arguments;
    }
    // This list is the fresh start, returned unless the checkpoint below proves to be of this very
    // run.
    std::vector<std::string> arguments = job.arguments;
    arguments.insert(arguments.end(), checkpoints.begin(), checkpoints.end());
    // Another run's checkpoint, or one this build cannot read: the run starts again.
    if (job.checkpointEvery <= 0 || !saved || !options || saved->command != job.arguments ||
        saved->tick > options->settings.ticks) {
        return arguments;
    }
    // The saved command equals the job's here, so the checkpoint is of the same run, and its tick
    // is not past the end asked for. One saved at exactly the last tick is still used.
    job.resumedAt = saved->tick;
    // A short list takes the place of the job's arguments: the total of ticks, the folder, a trace
    // file if there was one, and the checkpoint options again, so that the resumed run goes on
    // saving.
    std::vector<std::string> resume = {"--resume", kJobCheckpointFile, "--ticks",
                                       std::to_string(options->settings.ticks), "--data-dir", "."};
    if (!options->traceFile.empty()) resume.insert(resume.end(), {"--trace", options->traceFile});
    resume.insert(resume.end(), checkpoints.begin(), checkpoints.end());
    return resume;
}

// A failed run's last word, added to its run.err: its exit status, or the signal that
// ended it, which it could not say itself.
void TellFailure(const Job& job, int status) {
    std::ofstream err(job.folder / kJobErrorFile, std::ios::binary | std::ios::app);
    // Statuses from 129 to 192 stand for signals 1 to 64, so 137 is told as signal 9. Others, 128
    // included, are told as plain exit statuses.
    if (status > 128 && status < 128 + 65) {
        err << "ecosim-run job: the run was ended by signal " << status - 128 << " ("
            << strsignal(status - 128) << ")\n";
    } else {
        err << "ecosim-run job: the run exited with status " << status << '\n';
    }
}

// The room taken for run.err, let go once the run has ended.
void ReleaseReserve(const Job& job) {
    const fs::path err = job.folder / kJobErrorFile;
    std::error_code error;
    const auto size = fs::file_size(err, error);
    // Cutting the file to the size it already has leaves its text whole and gives up only what was
    // set aside beyond its end.
    if (!error) truncate(err.c_str(), static_cast<off_t>(size));
}

}  // namespace

std::optional<pid_t> StartJob(Job& job, std::string& problem) {
    std::error_code error;
    fs::create_directories(job.folder, error);
    if (error) {
        problem = "cannot make the folder '" + job.folder.string() + "': " + error.message();
        return std::nullopt;
    }
    // The lock is checked before StartArguments runs, because that may delete an unfinished
    // branch's records, which must not happen while another run is writing them. The folder has to
    // exist by now.
    if (auto locked = LockProblem(job.folder)) {
        problem = std::move(*locked);
        return std::nullopt;
    }
    // StartArguments also sets job.resumedAt, so the field is filled even if the process then
    // cannot be started.
    ChildLaunch launch{job.folder.string(), StartArguments(job), kJobOutputFile, kJobErrorFile, {}};
    launch.stderrReserve = kErrorReserve;
    const auto pid = StartChild(launch);
    if (!pid) problem = "cannot start a process for '" + job.folder.string() + "'";
    return pid;
}

int FinishJob(const Job& job, int status, std::string& summary) {
    summary = LastLine(job.folder / kJobOutputFile);
    // Status 130, by convention an interrupt (128 + 2), is passed back without a word in run.err.
    // The failure text is written before the reserve is released, so it can still use that room
    // when the disk is full.
    if (status != 0 && status != 130) TellFailure(job, status);
    ReleaseReserve(job);
    if (status != 0) return status;
    ManifestRead read = ReadManifest(job.folder.string());
    std::optional<RunManifest> manifest = std::move(read.manifest);
    if (!manifest && !read.problem) {
        // A run without records writes nothing: its manifest is the job's to make.
        manifest = DescribeRun(job);
        if (manifest) {
            manifest->version = ProgramVersion();
            manifest->state = RunState::Ended;
            // The run exited with 0, so it is taken to have reached the last of the ticks it was
            // asked for.
            manifest->tick = manifest->ticks;
            manifest->started = UtcNow();
        }
    }
    // An exit status of 0 is not enough: without a manifest that says the run ended, the job fails
    // with 1 and the reason goes into run.err.
    if (!manifest || manifest->state != RunState::Ended) {
        std::ofstream(job.folder / kJobErrorFile, std::ios::binary | std::ios::app)
            << "ecosim-run job: the run exited 0, but "
            << (read.problem ? *read.problem : "its " + std::string(kManifestFile) + " does not say it ended")
            << '\n';
        return 1;
    }
    manifest->shell = "ecosim-run job";
    // The job's own arguments are recorded, not those the child was started with. A resumed run
    // was started with --resume and the like; had these been written, StateOf would find other
    // arguments next time and refuse the folder.
    manifest->command = {SelfExecutablePath()};
    manifest->command.insert(manifest->command.end(), job.arguments.begin(), job.arguments.end());
    manifest->summary = summary;
    // A count that is absent from the summary or malformed there leaves the manifest's own figure
    // standing.
    manifest->agents = SummaryValue(summary, "agents").value_or(manifest->agents);
    manifest->episodes = SummaryValue(summary, "episodes").value_or(manifest->episodes);
    manifest->finished = UtcNow();
    manifest->experimentSha256 = job.experimentSha256;
    // If the manifest cannot be written the job fails although the run succeeded, since nothing
    // would mark it as finished.
    if (auto problem = WriteManifest(job.folder.string(), *manifest)) {
        std::ofstream(job.folder / kJobErrorFile, std::ios::binary | std::ios::app)
            << "ecosim-run job: " << *problem << '\n';
        return 1;
    }
    return 0;
}

// Returns 0 when the run is finished, now or earlier, 2 when the command line or the folder's
// contents are refused, and 1 when the child cannot be started; otherwise the result of FinishJob.
int RunJobCommand(int argc, char** argv) {
    constexpr std::string_view kUsage =
        "Usage: ecosim-run job DIR [--experiment-hash HASH] [--checkpoint-every N] -- RUN OPTIONS\n"
        "One run of a sweep, as a line of an emitted job list: a single run with the given\n"
        "options in the folder DIR (made when missing), whose manifest DIR/run.json marks it\n"
        "finished once it ended. A run already finished with the same options is not run\n"
        "again; one cut off goes on from DIR/checkpoint.ecosim, which it writes every N main\n"
        "ticks (10000 unless given; 0: never). With --resume FILE among the run options, the\n"
        "run branches from that saved world into DIR, whatever folder its records are in.\n"
        "Everything the run writes goes into DIR: --data-dir may name no other folder, and\n"
        "--checkpoint is the job's. HASH, the SHA-256 of the sweep's experiment file, goes\n"
        "into run.json.";
    if (argc >= 2 && (std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help")) {
        std::cout << kUsage << '\n';
        return 0;
    }
    Job job;
    job.checkpointEvery = kDefaultCheckpointEvery;
    // Word 1 is DIR, and from word 2 on options come in pairs up to "--". In "job DIR
    // --checkpoint-every 500 -- --ticks 10" this moves from 2 to 4, where the "--" is, and the
    // run's options begin at 5.
    int separator = 2;
    bool understood = argc > separator;
    while (understood && separator + 1 < argc && std::string_view(argv[separator]) != "--") {
        const std::string_view option = argv[separator];
        if (option == "--experiment-hash") {
            job.experimentSha256 = argv[separator + 1];
        } else if (option == "--checkpoint-every") {
            const auto every = ParseCheckpointEvery(argv[separator + 1]);
            understood = every.has_value();
            // The 0 put in for a bad number has no effect, because understood is false by then and
            // the command is refused below.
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
    const RunOptions& run = std::get<RunOptions>(parsed);
    // The job's folder is the run's, and all it writes goes there.
    if (!run.checkpointFile.empty()) {
        std::cerr << "ecosim-run job: the run options may not hold --checkpoint: the job saves "
                     "its run into DIR/"
                  << kJobCheckpointFile << " (--checkpoint-every N before '--')\n";
        return 2;
    }
    // Both sides are resolved before comparing, so "./runs/a" and "runs/a" pass as the same
    // folder. Nothing is checked when --data-dir was not given.
    if (run.dataDirGiven && RealFolder(run.settings.dataDir) != RealFolder(job.folder)) {
        std::cerr << "ecosim-run job: the run options may not hold --data-dir "
                  << Echo(run.settings.dataDir) << ": the job's run keeps its records in DIR, '"
                  << job.folder.string() << "'\n";
        return 2;
    }
    // Made absolute while this process is still in the caller's directory; the child works in the
    // job's folder, where a relative name would lead elsewhere.
    if (!run.resumeFile.empty()) job.branchFrom = RealFolder(run.resumeFile);
    const std::string name = job.folder.filename().string();
    std::string unreadable;
    switch (StateOf(job, &unreadable)) {
        case JobState::Finished:
            std::cout << name << ": already finished\n";
            return 0;
        case JobState::Other:
            std::cerr << "ecosim-run job: '" << job.folder.string()
                      << "' holds a finished run with other options; give the job its own folder\n";
            return 2;
        case JobState::Unreadable:
            std::cerr << "ecosim-run job: " << unreadable << '\n';
            return 2;
        case JobState::ToRun:
            break;
    }

    // Set up before the child exists, so that a stop signal arriving in between does not end this
    // process and leave the run behind on its own.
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
    // May differ from the child's status: a run that exited with 0 still gives 1 here when its
    // manifest is missing, unfinished or cannot be written.
    const int result = FinishJob(job, status, summary);
    if (result == 0) {
        std::cout << name << ": " << summary;
        // Set by StartJob when a checkpoint in the job's folder was used; a branch started from
        // its origin file shows no such note.
        if (job.resumedAt) std::cout << " (went on from main tick " << *job.resumedAt << ")";
        std::cout << '\n';
    } else {
        std::cerr << name << ": failed with status " << result << "; see "
                  << (job.folder / kJobErrorFile).string() << '\n';
    }
    return result;
}

}  // namespace ecosim
