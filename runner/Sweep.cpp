#include "runner/Sweep.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <map>

#include "common/NumberText.h"
#include "runner/JobList.h"
#include "runner/ProgressBar.h"
#include "runner/RunJob.h"
#include "runner/StopSignals.h"
#include "runner/Subprocess.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;

std::vector<Job> JobsOf(const SweepOptions& options, const fs::path& outputFolder) {
    std::vector<Job> jobs;
    for (auto& run : ExpandSweep(options.spec)) {
        jobs.push_back({outputFolder / run.name, std::move(run.arguments)});
    }
    return jobs;
}

struct Tally {
    std::size_t before = 0;  // finished by an earlier sweep
    std::size_t now = 0;
    std::size_t stopped = 0;          // cut short by a stop: run again on resume
    std::vector<std::string> failed;  // folder names
};

std::string TallyText(const Tally& tally) {
    return tally.failed.empty() ? "" : ", " + std::to_string(tally.failed.size()) + " failed";
}

// Keeps up to `jobs` runs going until every pending one has run or a stop is asked.
void RunPending(const std::vector<const Job*>& pending, int jobs, std::size_t total,
                bool showProgress, Tally& tally) {
    ProgressBar progress(static_cast<long long>(total), showProgress, "runs");
    std::map<pid_t, const Job*> running;
    auto next = pending.begin();
    auto finishedCount = [&] {
        return static_cast<long long>(tally.before + tally.now + tally.failed.size());
    };
    progress.Update(finishedCount());
    const auto passOnStop = [&] {
        for (const auto& [pid, job] : running) kill(pid, SIGTERM);
    };
    while (true) {
        while (!StopSignal() && next != pending.end() && static_cast<int>(running.size()) < jobs) {
            std::string problem;
            if (const auto pid = StartJob(**next, problem)) {
                running[*pid] = *next;
            } else {
                std::cerr << "\necosim-run sweep: " << problem << '\n';
                tally.failed.push_back((*next)->folder.filename().string());
            }
            ++next;
        }
        if (running.empty()) break;
        const auto exited = WaitForAnyChild(passOnStop);
        if (!exited) break;
        const auto found = running.find(exited->pid);
        if (found == running.end()) continue;
        const Job& job = *found->second;
        running.erase(found);
        std::string summary;
        if (FinishJob(job, exited->status, summary) == 0) {
            ++tally.now;
        } else if (StopSignal()) {
            ++tally.stopped;
        } else {
            tally.failed.push_back(job.folder.filename().string());
        }
        progress.Update(finishedCount(), TallyText(tally));
    }
    progress.End();
}

void Report(const Tally& tally, std::size_t total, const fs::path& outputFolder, double seconds) {
    std::cerr << "sweep: " << total << " runs in " << outputFolder.string() << ": " << tally.now
              << " run now, " << tally.before << " finished before";
    if (!tally.failed.empty()) std::cerr << ", " << tally.failed.size() << " failed";
    const std::size_t notRun = total - tally.before - tally.now - tally.failed.size();
    if (notRun > 0) std::cerr << ", " << notRun << " not run or stopped";
    std::cerr << "; " << FormatOneDecimal(seconds) << " s\n";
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
    const std::vector<Job> jobs = JobsOf(options, outputFolder);

    if (options.emit) {
        const std::string problem = EmitJobList(outputFolder, SelfExecutablePath(), jobs);
        if (!problem.empty()) {
            std::cerr << "ecosim-run sweep: " << problem << '\n';
            return 2;
        }
        if (!options.quiet) {
            std::cerr << "sweep: " << jobs.size() << " runs written to "
                      << (outputFolder / kJobListFile).string() << " and "
                      << (outputFolder / kSlurmScriptFile).string() << '\n';
        }
        return 0;
    }

    Tally tally;
    std::vector<const Job*> pending;
    for (const auto& job : jobs) {
        switch (StateOf(job)) {
            case JobState::ToRun:
                pending.push_back(&job);
                break;
            case JobState::Finished:
                ++tally.before;
                break;
            case JobState::Other:
                std::cerr << "ecosim-run sweep: '" << job.folder.string()
                          << "' holds a finished run with other run options; sweep into another "
                             "output folder, or remove that run\n";
                return 2;
        }
    }

    CatchStopSignals();
    const auto began = std::chrono::steady_clock::now();
    RunPending(pending, options.jobs, jobs.size(), !options.quiet && isatty(STDERR_FILENO), tally);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (!options.quiet || StopSignal() || !tally.failed.empty()) {
        Report(tally, jobs.size(), outputFolder, seconds);
    }
    if (StopSignal()) {
        std::cerr << "sweep stopped; the same command resumes it\n";
        return 130;
    }
    return tally.failed.empty() ? 0 : 1;
}

int RunSweepCommand(int argc, char** argv) {
    auto parsed = ParseSweepOptions(argc, argv);
    if (auto* exit = std::get_if<ParseExit>(&parsed)) {
        (exit->status == 0 ? std::cout : std::cerr) << exit->text << '\n';
        return exit->status;
    }
    return RunSweep(std::get<SweepOptions>(parsed));
}

}  // namespace ecosim
