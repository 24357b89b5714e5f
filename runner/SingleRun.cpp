/*
 * Carries out one run from its command line to its exit code. RunSingleCommand parses the words
 * and RunSingle does the rest: MakeWorld starts a fresh world through StartRun or loads a
 * checkpoint, then RunTicks drives it while hooks write the trace, progress and periodic
 * checkpoints. Afterwards the final checkpoint is saved before EndRun, and the summary, manifest
 * and loss reports follow. Failures to write during the run do not stop it; they are remembered in
 * flags that decide the exit code: 0 for a complete run, 1 when something was lost, 2 for a
 * refusal, 130 after a stop signal.
 */
#include "runner/SingleRun.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <variant>

#include "common/EntropySeed.h"
#include "ecosystem/Checkpoint.h"
#include "ecosystem/CheckpointTarget.h"
#include "ecosystem/Ecosystem.h"
#include "ecosystem/RunManifest.h"
#include "ecosystem/TickLoop.h"
#include "ecosystem/Trace.h"
#include "runner/CheckpointWriter.h"
#include "runner/ProgressBar.h"
#include "runner/ProgressFile.h"
#include "runner/RecordsReport.h"
#include "runner/RunArguments.h"
#include "runner/StopSignals.h"
#include "runner/Subprocess.h"
#include "world/ControllerKinds.h"
#include "world/Population.h"

namespace ecosim {
namespace {

// The line mixes two counts: ticks= is the main tick the world has reached, while the speed uses
// only the ticks made by this process. A run resumed at 1000 that reaches 3000 in 4 seconds prints
// ticks=3000 and ticks_per_second=500. With no measured time the speed is given as 0 instead of
// dividing by zero.
std::string SummaryLine(const Ecosystem& ecosystem, long long ticksRun, double seconds) {
    const PopulationCount population = CountPopulation(ecosystem.GetWorld());
    // The forms the world computed in, as the world itself was made: the proof that
    // --reference reached it.
    const char* paths = ecosystem.GetWorld().OnReferencePaths() ? "reference" : "fast";
    char line[512];
    std::snprintf(line, sizeof line,
                  "ticks=%lld objects=%zu agents=%lld adversaries=%lld episodes=%lld paths=%s "
                  "threads=%d seconds=%.3f ticks_per_second=%.0f",
                  ecosystem.MainTicks(), ecosystem.GetWorld().Objects().size(), population.agents,
                  population.adversaries, ecosystem.Episodes(), paths,
                  ecosystem.GetWorld().Threads(), seconds, seconds > 0 ? ticksRun / seconds : 0.0);
    return line;
}

// Uses the steady clock, so setting the system's time during a run does not distort the durations.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The world of the run: started anew, or loaded from its checkpoint and going on from it.
struct RunWorld {
    // Sole owner of the world; RunSingle works through a reference to it, so the RunWorld has to
    // last until the run has been reported.
    std::unique_ptr<Ecosystem> ecosystem;
    long long total = 0;                // the main ticks the run goes to
    // Kept without the program's path, unlike the command inside the shell, because MakeWorld
    // feeds it back to ParseRunArguments on a later resume.
    std::vector<std::string> command;  // what its checkpoints keep
    ManifestShell shell;                // what its manifest says of how it was run
    long long discardedBytes = 0;       // of records written after its checkpoint
};

std::vector<std::string> WithProgram(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {SelfExecutablePath()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

// The string alternative is a refusal that already names the option at fault; RunSingle puts the
// program's name in front. With --resume, the header is judged before the whole checkpoint is
// loaded, so a wrong --ticks is told without that work.
std::variant<RunWorld, std::string> MakeWorld(const RunOptions& options) {
    RunWorld made;
    if (options.resumeFile.empty()) {
        auto started = StartRun(options.settings);
        if (auto* problem = std::get_if<std::string>(&started)) return *problem;
        made.ecosystem = std::move(std::get<std::unique_ptr<Ecosystem>>(started));
        made.ecosystem->GetWorld().SetThreads(options.threads);
        made.total = options.settings.ticks;
        made.command = options.arguments;
        made.shell = {"ecosim-run", "", WithProgram(options.arguments), made.total, UtcNow(), ""};
        return made;
    }
    auto header = ReadCheckpointHeader(options.resumeFile);
    if (auto* problem = std::get_if<std::string>(&header)) return "--resume: " + *problem;
    const CheckpointHeader& saved = std::get<CheckpointHeader>(header);
    // RunSingle makes this test itself only for fresh runs, since the kind of a resumed one is
    // known only from its checkpoint.
    if (!IsBuiltIn(saved.controllerKind)) return "--resume: " + ExternalRefusal();
    // The first command is passed on unchanged through every resume, so later checkpoints still
    // say what the run was started as, not how it was last resumed.
    made.command = saved.command;
    made.total = options.settings.ticks;
    // Without --ticks the total comes from parsing the saved command again. If a run started with
    // 3000 ticks was extended to 5000 and saved at 4000, its command still says 3000, which is
    // less than 4000, so the user is asked for --ticks.
    if (!options.ticksGiven) {
        const auto original = ParseRunArguments(saved.command);
        const auto* originalOptions = std::get_if<RunOptions>(&original);
        // A command that does not parse, or that itself resumes another checkpoint, gives no total
        // to rely on.
        if (!originalOptions || !originalOptions->resumeFile.empty()) {
            return "--resume: the checkpoint's command does not say how many ticks the run makes; "
                   "give --ticks";
        }
        made.total = originalOptions->settings.ticks;
        if (made.total < saved.tick) {  // as a world saved from Python is: it ran as stepped
            return "--resume: the checkpoint '" + options.resumeFile + "' is at main tick " +
                   std::to_string(saved.tick) + ", past the " + std::to_string(made.total) +
                   " ticks of its command; give --ticks";
        }
    }
    // Can only be true for a total given with --ticks, as the other case was refused above. At
    // tick 800 a total of 500 is refused, while 800 is accepted and leaves no ticks to run.
    if (made.total < saved.tick) {
        return "--ticks " + std::to_string(made.total) + ": the checkpoint '" + options.resumeFile +
               "' is at main tick " + std::to_string(saved.tick) + " already";
    }
    ResumeOptions resume;
    // Set only when typed: otherwise the default folder in the settings would take the place of
    // the checkpoint's own.
    if (options.dataDirGiven) resume.workingDirectory = options.settings.dataDir;
    resume.population = options.populationChange;
    resume.discardLater = options.discardLater;
    resume.branchHow = "--data-dir FOLDER, a folder without records";
    resume.discardHow = "--discard-later-records";
    const auto loading = std::chrono::steady_clock::now();
    auto loaded = LoadCheckpoint(options.resumeFile, resume);
    if (auto* problem = std::get_if<std::string>(&loaded)) return "--resume: " + *problem;
    ResumedWorld& resumed = std::get<ResumedWorld>(loaded);
    if (!options.quiet) {
        std::cerr << (resumed.branched ? "branched" : "resumed") << " from '" << options.resumeFile
                  << "' at main tick " << saved.tick;
        if (resumed.branched) {
            std::cerr << ", its records copied from '" << saved.workingDirectory << "' into '"
                      << resumed.ecosystem->WorkingDirectory() << "'";
        }
        std::fprintf(stderr, " (read and its records checked in %.3f s)\n", Seconds(loading));
    }
    if (resumed.discardedBytes > 0 && !options.quiet) {
        std::cerr << "discarded " << resumed.discardedBytes
                  << " bytes of records and tables written after main tick " << saved.tick << '\n';
    }
    // Going on in place it is the same run, as its manifest told it; a branch is a run of its own.
    made.shell = {"ecosim-run", "", WithProgram(options.arguments), made.total, UtcNow(), ""};
    if (!resumed.branched) {
        made.shell.command = WithProgram(saved.command);
        // The earlier manifest, where there is one, supplies how and when the run was first
        // started. Without it the saved command and the present time remain. The total set above
        // stays the new one in both cases.
        if (const auto& before = resumed.previous) {
            made.shell.shell = before->shell;
            made.shell.label = before->label;
            made.shell.command = before->command;
            made.shell.started = before->started;
            made.shell.experimentSha256 = before->experimentSha256;
        }
    }
    made.discardedBytes = resumed.discardedBytes;
    // Moved out last, because the messages above still read the world's folder through resumed.
    made.ecosystem = std::move(resumed.ecosystem);
    made.ecosystem->SetFlushRecordsEveryTick(false);  // flushed at the end, or when a budget fills
    made.ecosystem->GetWorld().SetThreads(options.threads);
    return made;
}

}  // namespace

// The caller's settings stay untouched, and RunSingle depends on that: a seed still missing there
// tells it that one was drawn and should be printed.
std::variant<std::unique_ptr<Ecosystem>, std::string> StartRun(const RunSettings& settings) {
    auto ecosystem = MakeEcosystem(settings);
    ecosystem->SetFlushRecordsEveryTick(false);  // flushed at the end, or when a budget fills
    RunSettings run = settings;
    // Drawn only when none was given, so a given seed is used as it is.
    if (!run.start.seed) run.start.seed = EntropySeed();
    if (auto problem = StartWithSettings(*ecosystem, run)) return *problem;
    return ecosystem;
}

int RunSingle(const RunOptions& options) {
    // Refused before the trace file is opened, so an existing trace is not emptied for a run that
    // cannot start.
    if (options.resumeFile.empty() && !IsBuiltIn(options.settings.start.controllerKind)) {
        std::cerr << "ecosim-run: --algorithm: " << ExternalRefusal() << '\n';
        return 2;
    }
    // Past a file size limit a write then fails, and is counted, instead of ending the run.
    std::signal(SIGXFSZ, SIG_IGN);
    std::ofstream trace;
    // Opened before the world is made, so a path that cannot be written is refused early. Opening
    // empties an existing file, even if making the world then fails.
    if (!options.traceFile.empty()) {
        trace.open(options.traceFile, std::ios::binary);
        if (!trace) {
            std::cerr << "ecosim-run: --trace: cannot write '" << options.traceFile << "'\n";
            return 2;
        }
    }

    auto made = MakeWorld(options);
    if (auto* problem = std::get_if<std::string>(&made)) {
        std::cerr << "ecosim-run: " << *problem << '\n';
        return 2;
    }
    RunWorld& run = std::get<RunWorld>(made);
    Ecosystem& ecosystem = *run.ecosystem;
    const bool resumed = !options.resumeFile.empty();
    // A drawn seed is told so that the run can be repeated with --seed. On a resume the missing
    // seed means nothing, because the world brings its own.
    if (!resumed && !options.settings.start.seed && !options.quiet) {
        std::cerr << "seed: " << ecosystem.Seed() << '\n';
    }
    const DataFolder& records = ecosystem.GetWorld().Folder();
    if (!options.quiet) ReportFolderAtStart(records, std::cerr);
    // Printed even with --quiet, which silences progress and summaries but not warnings.
    if (const auto warning = UnwritableFolderWarning(records)) {
        std::cerr << "ecosim-run: warning: " << *warning << '\n';
    }
    if (trace) WriteTrace(trace, ecosystem, resumed ? "resume" : "start", ecosystem.MainTicks());

    if (!options.checkpointFile.empty()) {
        // Asked before the first tick, so a target that cannot serve ends the run with status 2
        // before any time is spent on it.
        if (auto problem = CheckpointTargetProblem(ecosystem, options.checkpointFile)) {
            std::cerr << "ecosim-run: --checkpoint: " << *problem << '\n';
            return 2;
        }
    }
    // The manifest says the run is on; what cannot be written of it is told once.
    bool manifestLost = false;
    // Called at the start, after each periodic checkpoint and at the end. Only the first problem
    // is printed, but any one sets manifestLost for good, so a later success does not bring the
    // exit code back to 0.
    auto manifest = [&](RunState state, const std::string& summary = "") {
        auto problem = WriteRunManifest(ecosystem, run.shell, state, summary);
        if (problem && !manifestLost) std::cerr << "ecosim-run: " << *problem << '\n';
        manifestLost = manifestLost || problem;
    };
    manifest(RunState::Running);
    // A checkpoint that cannot be written is told once; the run goes on.
    CheckpointWriter checkpoints(options.checkpointFile);
    bool checkpointLost = false;
    // Works like the manifest's flag: one message at most, and a single failed save keeps
    // checkpointLost set even if the final checkpoint succeeds.
    auto told = [&](const std::optional<std::string>& problem) {
        if (problem && !checkpointLost) std::cerr << "ecosim-run: --checkpoint: " << *problem << '\n';
        checkpointLost = checkpointLost || problem;
    };

    // The run makes only the ticks between here and the total: a checkpoint at 1000 with a total
    // of 3000 leaves 2000, and the bar starts at 1000.
    const long long first = ecosystem.MainTicks();
    // The bar is asked for only when standard error is a terminal, so a redirected log is not
    // filled with its redraws.
    ProgressBar progress(run.total, !options.quiet && isatty(STDERR_FILENO), "ticks");
    progress.Update(first);
    ProgressFile followed(options.progressFile);
    followed.Tell(first, run.total);
    // An interrupted run still leaves every record it made on disk, and its checkpoint.
    CatchStopSignals();
    const auto began = std::chrono::steady_clock::now();
    TickLoopHooks hooks;
    // The hooks capture the locals of this function by reference; they are used by RunTicks below,
    // while all of these are still alive.
    hooks.afterMainTick = [&](long long tick) {
        if (trace) WriteTrace(trace, ecosystem, "main", tick);
        progress.Update(tick);
        followed.Tell(tick, run.total);
    };
    if (trace) {
        hooks.afterEnvironmentTick = [&](long long tick) { WriteTrace(trace, ecosystem, "env", tick); };
    }
    // What the periodic checkpoints cost the run: the time its ticks waited for them.
    long long periodic = 0;
    double heldUp = 0.0;
    if (options.checkpointEvery > 0) {
        hooks.atTickEnd = [&](long long tick) {
            // Counts the world's ticks, not those since the start: with 1000, a run resumed at
            // 1500 saves next at 2000. The last tick is left out because the final save below
            // covers it, so a total of 3000 saves at 1000 and 2000 here.
            if (tick % options.checkpointEvery == 0 && tick < run.total) {
                const auto saving = std::chrono::steady_clock::now();
                told(checkpoints.Save(ecosystem, run.command, /*inBackground=*/true));
                manifest(RunState::Running);  // where a run killed from now on got to
                // Measures how long the ticks waited for the save call and the manifest;
                // background writing that goes on after the call is not part of it.
                heldUp += Seconds(saving);
                ++periodic;
            }
        };
    }
    // A caught signal only makes this true; the loop ends through it, so that everything below,
    // from the final checkpoint to the reports, still runs.
    hooks.stop = [] { return StopSignal() != 0; };
    const long long ticksRun = RunTicks(ecosystem, run.total - first, hooks);
    // A save may still be under way in the background. Waiting for it first lets its outcome be
    // told and the counts below include it.
    told(checkpoints.Wait());
    // Read before the final save, so that the line about periodic checkpoints speaks of those
    // alone.
    const long long periodicWritten = checkpoints.Written(), periodicFailed = checkpoints.Failed();
    // The world as it ends, before the files it only read back are removed.
    if (!options.checkpointFile.empty()) {
        const auto saving = std::chrono::steady_clock::now();
        const std::optional<std::string> problem =
            checkpoints.Save(ecosystem, run.command, /*inBackground=*/false);
        told(problem);
        if (!problem && !options.quiet) {
            // The overload taking an error code does not throw, so a failure to read the size
            // cannot end the run before its summary.
            std::error_code error;
            std::fprintf(stderr, "checkpoint: '%s' at main tick %lld, %llu bytes, written in %.3f s\n",
                         options.checkpointFile.c_str(), ecosystem.MainTicks(),
                         static_cast<unsigned long long>(std::filesystem::file_size(options.checkpointFile, error)),
                         Seconds(saving));
        }
    }
    ecosystem.EndRun();
    // Taken after the final checkpoint and EndRun, so the reported time and speed include both,
    // not just the ticks.
    const double seconds = Seconds(began);
    const std::string summary = SummaryLine(ecosystem, ticksRun, seconds);
    // A signal alone does not make the run a stopped one. With a total of 3000, a stop at 2400 is
    // recorded as Stopped, but a signal that comes once 3000 is reached leaves it Ended.
    manifest(StopSignal() && ecosystem.MainTicks() < run.total ? RunState::Stopped : RunState::Ended, summary);

    // The summary goes to standard output while the notes around it go to standard error, so a
    // script can read the one without the other.
    if (!options.quiet) std::printf("%s\n", summary.c_str());
    if (!options.quiet && periodic > 0) {
        // The share is of the whole time: 0.6 s held up in a run of 40 s is printed as 1.5 %.
        std::fprintf(stderr,
                     "checkpoints: %lld written and %lld failed while the run went on; they held "
                     "it up %.3f s, %.1f %% of its %.3f s\n",
                     periodicWritten, periodicFailed, heldUp,
                     seconds > 0 ? 100.0 * heldUp / seconds : 0.0, seconds);
    }
    // A run whose records are incomplete has not done its work, whatever it printed.
    const bool recordsLost = ReportRecordsAtEnd(ecosystem, std::cerr);
    bool traceLost = false;
    // Tests is_open and not the stream's state, since a trace that failed midway is still open and
    // is just the case to report. The flush forces out what is buffered, and because error bits
    // stay set, the test after it also catches earlier failures.
    if (trace.is_open()) {
        trace.flush();
        traceLost = !trace;
        if (traceLost) {
            std::cerr << "ecosim-run: --trace: could not write all of '" << options.traceFile
                      << "'\n";
        }
    }
    // Comes before the check for losses, so an interrupted run returns 130 even when something was
    // lost. That is the shell's usual code for an interrupt, 128 + 2. The hint about --resume is
    // left out if any checkpoint failed.
    if (StopSignal()) {
        std::fprintf(stderr, "ecosim-run: stopped after %lld of %lld ticks; records are on disk%s\n",
                     ecosystem.MainTicks(), run.total,
                     options.checkpointFile.empty() || checkpointLost
                         ? ""
                         : ", and --resume goes on from the checkpoint");
        return 130;
    }
    return recordsLost || traceLost || checkpointLost || manifestLost ? 1 : 0;
}

// Warnings are printed here rather than in RunSingle, so a caller that goes to RunSingle directly
// has to print them itself.
int RunSingleCommand(int argc, char** argv) {
    auto parsed = ParseRunOptions(argc, argv);
    if (auto* exit = std::get_if<ParseExit>(&parsed)) return PrintExit(*exit);
    const RunOptions& options = std::get<RunOptions>(parsed);
    for (const auto& warning : options.warnings) std::cerr << "ecosim-run: warning: " << warning << '\n';
    return RunSingle(options);
}

}  // namespace ecosim
