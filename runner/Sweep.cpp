/*
 * Makes a plan's unfinished runs as child processes on this machine, or writes the plan as a job
 * list. RunSweep settles the seeds, expands the plan into jobs, sorts them by the state of their
 * folders, checks the disk and records the plan; then it emits the list or hands the pending jobs
 * to RunPending. RunPending keeps the job slots filled and tells Followed of starts and ends, from
 * which the progress display is drawn. A Tally carries the outcomes to Report and the exit status.
 * The refusals that return 2 come before the first child starts.
 */
#include "runner/Sweep.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <fstream>
#include <iostream>
#include <map>

#include "common/ByteSize.h"
#include "common/NumberText.h"
#include "common/EntropySeed.h"
#include "runner/DiskEstimate.h"
#include "runner/PlannedRuns.h"
#include "runner/RunArguments.h"
#include "runner/JobList.h"
#include "runner/ProgressFile.h"
#include "runner/RunJob.h"
#include "runner/StopSignals.h"
#include "runner/Subprocess.h"
#include "runner/SweepProgress.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;

// Job i is made from run i. RunSweep marks the pending runs by that index and EstimatedBytes reads
// the marks against sweep.runs, so the order must stay the same.
std::vector<Job> JobsOf(const ExpandedSweep& sweep, const fs::path& outputFolder,
                        const std::string& experimentSha256, long long checkpointEvery) {
    std::vector<Job> jobs;
    for (const auto& run : sweep.runs) {
        jobs.push_back({outputFolder / run.name, run.arguments, experimentSha256, checkpointEvery, {}, {}, {}});
    }
    return jobs;
}

// About the bytes the runs will leave; runs that differ only in their seed or learning
// parameters take about the same, so each kind of run is read once.
std::uint64_t EstimatedBytes(const ExpandedSweep& sweep, const std::vector<bool>& pending) {
    std::map<std::pair<ControllerKind, RunAxisPoint>, std::uint64_t> perRun;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < sweep.runs.size(); ++i) {
        if (!pending[i]) continue;
        const PlannedRun& run = sweep.runs[i];
        // With 2 algorithms, one set of run options and 8 seeds, 16 pending runs lead to 2
        // estimates, each added 8 times. A run whose arguments do not parse counts as 0 bytes.
        auto [at, added] = perRun.try_emplace({run.algorithm, run.runAxes}, 0);
        if (added) {
            const auto parsed = ParseRunArguments(run.arguments);
            if (const auto* options = std::get_if<RunOptions>(&parsed)) at->second = EstimatedRunBytes(options->settings);
        }
        total += at->second;
    }
    return total;
}

// The experiment file beside the runs it planned: written whole or not at all.
bool CopyExperiment(const Experiment& experiment, const fs::path& outputFolder) {
    const fs::path copy = outputFolder / kExperimentCopy;
    const fs::path temporary = outputFolder / (std::string(kExperimentCopy) + ".partial");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << experiment.text;
        // Flushed here so that a failed write is seen before the rename; the end of the block
        // closes the stream before the file takes its final name.
        if (!out.flush()) return false;
    }
    std::error_code error;
    fs::rename(temporary, copy, error);
    return !error;
}

// The outcomes of one sweep, each run counted at most once. Runs never started are in none of the
// counts; Report finds them by subtraction.
struct Tally {
    std::size_t before = 0;  // finished by an earlier sweep
    std::size_t now = 0;
    std::size_t stopped = 0;          // cut short by a stop: run again on resume
    std::vector<std::string> failed;  // folder names
};

long long TicksOf(const Job& job) {
    const auto parsed = ParseRunArguments(job.arguments);
    const auto* options = std::get_if<RunOptions>(&parsed);
    return options ? options->settings.ticks : 0;
}

// How far the sweep has come, in runs and in main ticks, for its display.
class Followed {
  public:
    // Whatever is not pending counts as done: with 4 runs of 3000 ticks and 3 of them pending,
    // ticks is 12000, ticksLeft 9000 and ticksDone 3000.
    Followed(const std::vector<Job>& all, const std::vector<Job*>& pending, std::size_t finishedBefore)
        : began_(std::chrono::steady_clock::now()) {
        state_.runs = all.size();
        state_.done = finishedBefore;
        for (const Job& job : all) state_.ticks += TicksOf(job);
        for (const Job* job : pending) state_.ticksLeft += TicksOf(*job);
        state_.ticksDone = state_.ticks - state_.ticksLeft;
    }
    void Started(pid_t pid, const Job& job) {
        // from stays at the tick where this sweep took the run up while tick moves on, so their
        // difference is the work done in this sweep.
        const long long from = job.resumedAt.value_or(0);
        running_[pid] = {&job, from, from, TicksOf(job)};
        Move(from);  // what its checkpoint holds is made
    }
    // Take a run of 3000 ticks resumed at 1000 and last seen at 1800. If it finished, the 1200
    // ticks not yet told move to done and made_ grows by 2000, its work in this sweep. If not,
    // 1800 leave ticksDone, 1200 leave ticksLeft, and made_ grows by 800.
    void Ended(pid_t pid, bool finished) {
        const auto found = running_.find(pid);
        if (found == running_.end()) return;
        const Run run = found->second;
        running_.erase(found);
        const long long rest = run.total - run.tick;
        if (finished) {
            Move(rest);
            made_ += run.tick + rest - run.from;
            ++state_.done;
            return;
        }
        // Not made in this sweep: neither done nor left, but its time was spent.
        state_.ticksDone -= run.tick;
        state_.ticksLeft -= rest;
        made_ += run.tick - run.from;
    }
    void Failed() { ++state_.failed; }
    // The running runs' ticks, read from their files.
    void Look() {
        for (auto& [pid, run] : running_) {
            const auto told = ReadProgressFile(run.job->folder / kJobProgressFile);
            // Without a reading, or with a tick behind the last one or past the run's end, the run
            // keeps its last tick until the next look, so the done count does not go backwards
            // here.
            if (!told || told->tick < run.tick || told->tick > run.total) continue;
            Move(told->tick - run.tick);
            run.tick = told->tick;
        }
    }
    // Works on a copy, so drawing changes no count. The time left is reckoned from the ticks made
    // since this sweep began, those of runs still going included; ticks taken over from a
    // checkpoint would make the pace look too fast.
    SweepProgressState State() const {
        SweepProgressState state = state_;
        long long made = made_;
        for (const auto& [pid, run] : running_) {
            state.running.push_back({run.job->folder.filename().string(), run.tick, run.total});
            made += run.tick - run.from;
        }
        std::sort(state.running.begin(), state.running.end(),
                  [](const RunningRun& a, const RunningRun& b) { return a.name < b.name; });
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
        state.secondsLeft = SecondsLeft(made, state.ticksLeft, seconds);
        return state;
    }

  private:
    // Leaves the sum of ticksDone and ticksLeft as it was; only a run that ends unfinished lowers
    // it.
    void Move(long long ticks) {
        state_.ticksDone += ticks;
        state_.ticksLeft -= ticks;
    }
    struct Run {
        const Job* job;
        long long from;  // the tick it started at
        long long tick;  // the last it told
        long long total;
    };
    std::chrono::steady_clock::time_point began_;
    SweepProgressState state_;
    std::map<pid_t, Run> running_;
    long long made_ = 0;  // ticks of the runs that ended, since this sweep began
};

// Keeps up to `jobs` runs going until every pending one has run or a stop is asked; on a
// terminal, redraws how far they have come a few times a second.
void RunPending(const std::vector<Job>& all, const std::vector<Job*>& pending, int jobs,
                bool showProgress, Tally& tally) {
    ProgressBlock block(showProgress);
    Followed followed(all, pending, tally.before);
    const auto draw = [&] { block.Draw(SweepProgressLines(followed.State(), TerminalWidth() - 1)); };
    std::map<pid_t, Job*> running;
    auto next = pending.begin();
    // Called when a signal interrupts the wait: each child still running is asked to end, and the
    // loop goes on waiting for them so that their ends are tallied.
    const auto passOnStop = [&] {
        for (const auto& [pid, job] : running) kill(pid, SIGTERM);
    };
    draw();
    while (true) {
        // A stop closes only this inner loop: no new run starts, and the outer loop goes on until
        // the running ones have ended.
        while (!StopSignal() && next != pending.end() && static_cast<int>(running.size()) < jobs) {
            std::string problem;
            if (showProgress) {
                // A file left by a sweep cut off would tell the old run's tick.
                std::error_code ignored;
                fs::remove((*next)->folder / kJobProgressFile, ignored);
                (*next)->progressFile = kJobProgressFile;
            }
            if (const auto pid = StartJob(**next, problem)) {
                running[*pid] = *next;
                followed.Started(*pid, **next);
            } else {
                block.Clear();
                std::cerr << "ecosim-run sweep: " << problem << '\n';
                tally.failed.push_back((*next)->folder.filename().string());
                followed.Failed();
            }
            // Moves on after a failed start too, so that job is tallied once and not tried again.
            ++next;
        }
        if (running.empty()) break;
        // With progress shown, the wait gives up after 0.25 s with process id 0, which matches no
        // running job below and so leads only to a redraw. Without it, the loop sleeps until a
        // child ends.
        const auto exited = showProgress ? WaitForAnyChildFor(0.25, passOnStop) : WaitForAnyChild(passOnStop);
        if (!exited) break;
        // Comes before Ended, so that the last tick told by a run that did not finish still counts
        // as work made.
        followed.Look();
        const auto found = running.find(exited->pid);
        if (found == running.end()) {
            draw();
            continue;
        }
        Job& job = *found->second;
        running.erase(found);
        std::string summary;
        // FinishJob's result decides, not the exit status alone. A run that did not finish counts
        // as stopped when a stop was asked and as failed otherwise.
        const bool finished = FinishJob(job, exited->status, summary) == 0;
        followed.Ended(exited->pid, finished);
        if (finished) {
            ++tally.now;
        } else if (StopSignal()) {
            ++tally.stopped;
        } else {
            tally.failed.push_back(job.folder.filename().string());
            followed.Failed();
        }
        std::error_code ignored;
        fs::remove(job.folder / kJobProgressFile, ignored);
        draw();
    }
    block.End();
}

std::string NotMadeText(std::size_t notMade) {
    return "sweep: " + std::to_string(notMade) + " runs saved: they would repeat others, differing "
           "only in parameters their algorithms do not read (--cross-all makes them)";
}

void Report(const Tally& tally, std::size_t total, std::size_t notMade,
            const fs::path& outputFolder, double seconds) {
    std::cerr << "sweep: " << total << " runs in " << outputFolder.string() << ": " << tally.now
              << " run now, " << tally.before << " finished before";
    if (!tally.failed.empty()) std::cerr << ", " << tally.failed.size() << " failed";
    // Of 16 runs with 4 finished before, 6 now and 1 failed, 5 remain: those cut short by a stop
    // and those never started. The subtraction cannot pass below 0, as no run is in two of these
    // counts.
    const std::size_t notRun = total - tally.before - tally.now - tally.failed.size();
    if (notRun > 0) std::cerr << ", " << notRun << " not run or stopped";
    std::cerr << "; " << FormatOneDecimal(seconds) << " s\n";
    if (notMade > 0) std::cerr << NotMadeText(notMade) << '\n';
    for (const auto& name : tally.failed) {
        std::cerr << "  failed: " << name << " (see "
                  << (outputFolder / name / kJobErrorFile).string() << ")\n";
    }
}

}  // namespace

int RunSweep(const SweepOptions& options) {
    std::error_code error;
    fs::create_directories(options.outputFolder, error);
    const fs::path outputFolder = fs::absolute(options.outputFolder, error).lexically_normal();
    if (error || !fs::is_directory(outputFolder)) {
        std::cerr << "ecosim-run sweep: cannot make the output folder '"
                  << options.outputFolder.string() << "'\n";
        return 2;
    }
    SweepPlan plan = options.plan;
    std::optional<std::uint32_t> drawn;
    if (plan.seedDrawn) {
        // Drawn once for the folder: the same command there makes the same runs again.
        std::string problem;
        const auto record = ReadPlannedRuns(outputFolder, problem);
        drawn = record && record->drawnSeed ? *record->drawnSeed : EntropySeed();
        plan.seeds = {*drawn};
        std::cerr << "sweep: seed " << *drawn
                  << (record && record->drawnSeed ? " (drawn before for this folder)" : " (drawn)") << '\n';
    }
    const ExpandedSweep sweep = ExpandSweep(plan);
    std::vector<Job> jobs = JobsOf(sweep, outputFolder,
                                   options.experiment ? options.experiment->sha256 : "",
                                   options.checkpointEvery);

    Tally tally;
    // Points into jobs, which must not grow or be moved from here on.
    std::vector<Job*> pending;
    std::vector<bool> toRun(jobs.size(), false);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        Job& job = jobs[i];
        std::string unreadable;
        switch (StateOf(job, &unreadable)) {
            case JobState::ToRun:
                pending.push_back(&job);
                toRun[i] = true;
                break;
            case JobState::Finished:
                ++tally.before;
                break;
            case JobState::Other:
                std::cerr << "ecosim-run sweep: '" << job.folder.string()
                          << "' holds a finished run with other run options; sweep into another "
                             "output folder, or remove that run\n";
                return 2;
            case JobState::Unreadable:
                std::cerr << "ecosim-run sweep: " << unreadable << '\n';
                // Counts as failed without being run: the other runs still go on, and the sweep
                // ends with 1 unless it is stopped.
                tally.failed.push_back(job.folder.filename().string());
                break;
        }
    }

    // The disk first: a sweep that fills it would leave its last runs cut short.
    const std::uint64_t needed = EstimatedBytes(sweep, toRun);
    const auto free = FreeBytes(outputFolder);
    // ByteSizeText is given a signed number, so larger sums are capped at LLONG_MAX instead of
    // turning negative in the cast.
    const auto sizeText = [](std::uint64_t bytes) {
        return ByteSizeText(static_cast<long long>(std::min<std::uint64_t>(bytes, LLONG_MAX)));
    };
    if (!options.quiet) {
        std::cerr << "sweep: " << pending.size() << " of " << jobs.size() << " runs to make, about "
                  << sizeText(needed) << " on disk";
        if (free) std::cerr << " (" << sizeText(*free) << " free)";
        std::cerr << '\n';
    }
    // Left out when the free space cannot be read. It stands before the emit branch, so a job list
    // is refused for lack of room as well.
    if (free && needed > *free && !options.ignoreDiskSpace) {
        std::cerr << "ecosim-run sweep: the runs will take about " << sizeText(needed) << " in '"
                  << outputFolder.string() << "', but its disk has " << sizeText(*free)
                  << " free; keep fewer kinds of record (--records swarm), or start anyway with "
                     "--ignore-disk-space\n";
        return 2;
    }
    // What collect checks the folder against: the runs it holds are the ones planned.
    {
        std::vector<std::string> names;
        for (const PlannedRun& run : sweep.runs) names.push_back(run.name);
        // Comes after the refusals above, so that they leave an earlier record alone, and before
        // the first run, so that a drawn seed is found again when a stopped sweep is resumed.
        if (auto problem = RecordPlannedRuns(outputFolder, names, drawn)) {
            std::cerr << "ecosim-run sweep: " << *problem << '\n';
            return 2;
        }
    }
    if (options.experiment && !CopyExperiment(*options.experiment, outputFolder)) {
        std::cerr << "ecosim-run sweep: cannot write '" << (outputFolder / kExperimentCopy).string()
                  << "'\n";
        return 2;
    }

    if (options.emit) {
        // The list gets every job, also the finished ones, whereas RunPending below gets only the
        // pending ones.
        const std::string problem = EmitJobList(outputFolder, SelfExecutablePath(), jobs);
        if (!problem.empty()) {
            std::cerr << "ecosim-run sweep: " << problem << '\n';
            return 2;
        }
        if (!options.quiet) {
            std::cerr << "sweep: " << jobs.size() << " runs written to "
                      << (outputFolder / kJobListFile).string() << " and "
                      << (outputFolder / kSlurmScriptFile).string() << '\n';
            if (sweep.notMade > 0) std::cerr << NotMadeText(sweep.notMade) << '\n';
        }
        return 0;
    }

    // From here a stop is only noted, so that RunPending can wait for its children and the report
    // still comes.
    CatchStopSignals();
    const auto began = std::chrono::steady_clock::now();
    RunPending(jobs, pending, options.jobs, !options.quiet && isatty(STDERR_FILENO), tally);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // Quiet silences the report of a sweep that went well, not that of a stopped or failing one.
    if (!options.quiet || StopSignal() || !tally.failed.empty()) {
        Report(tally, jobs.size(), sweep.notMade, outputFolder, seconds);
    }
    if (StopSignal()) {
        std::cerr << "sweep stopped; the same command resumes it\n";
        return 130;
    }
    return tally.failed.empty() ? 0 : 1;
}

int RunSweepCommand(int argc, char** argv) {
    auto parsed = ParseSweepOptions(argc, argv);
    if (auto* exit = std::get_if<ParseExit>(&parsed)) return PrintExit(*exit);
    const SweepOptions& options = std::get<SweepOptions>(parsed);
    for (const auto& warning : options.warnings) {
        std::cerr << "ecosim-run sweep: warning: " << warning << '\n';
    }
    return RunSweep(options);
}

}  // namespace ecosim
