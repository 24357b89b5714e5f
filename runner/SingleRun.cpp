#include "runner/SingleRun.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "ecosystem/Ecosystem.h"
#include "ecosystem/TickLoop.h"
#include "ecosystem/Trace.h"
#include "runner/ProgressBar.h"
#include "runner/RecordsReport.h"
#include "runner/StopSignals.h"
#include "world/Population.h"

namespace ecosim {
namespace {

void PrintSummary(const Ecosystem& ecosystem, long long ticksRun, double seconds) {
    const PopulationCount population = CountPopulation(ecosystem.GetWorld());
    // The forms the world computed in, as the world itself was made: the proof that
    // --reference reached it.
    const char* paths = ecosystem.GetWorld().OnReferencePaths() ? "reference" : "fast";
    std::printf(
        "ticks=%lld objects=%zu agents=%lld adversaries=%lld episodes=%lld paths=%s "
        "seconds=%.3f ticks_per_second=%.0f\n",
        ticksRun, ecosystem.GetWorld().objects.size(), population.agents, population.adversaries,
        ecosystem.episodes, paths, seconds, seconds > 0 ? ticksRun / seconds : 0.0);
}

}  // namespace

std::variant<std::unique_ptr<Ecosystem>, std::string> StartRun(const RunOptions& options) {
    auto ecosystem = std::make_unique<Ecosystem>(
        options.dataDir, options.reference ? PathMode::Reference : PathMode::Fast,
        options.noRecords ? RecordKeeping::Off : RecordKeeping::On);
    ecosystem->population = options.population;
    ecosystem->GetWorld().keptRecords = options.records;
    ecosystem->flushRecordsEveryTick = false;  // flushed at the end, or when a budget fills
    if (auto problem = ecosystem->Start(options.start)) return *problem;
    return ecosystem;
}

int RunSingle(const RunOptions& options) {
    if (!IsBuiltIn(options.start.controllerKind)) {
        std::cerr << "ecosim-run: --algorithm: " << ExternalRefusal() << '\n';
        return 2;
    }
    // Past a file size limit a write then fails, and is counted, instead of ending the run.
    std::signal(SIGXFSZ, SIG_IGN);
    std::ofstream trace;
    if (!options.traceFile.empty()) {
        trace.open(options.traceFile, std::ios::binary);
        if (!trace) {
            std::cerr << "ecosim-run: --trace: cannot write '" << options.traceFile << "'\n";
            return 2;
        }
    }

    auto started = StartRun(options);
    if (const auto* problem = std::get_if<std::string>(&started)) {
        std::cerr << "ecosim-run: " << *problem << '\n';
        return 2;
    }
    Ecosystem& ecosystem = *std::get<std::unique_ptr<Ecosystem>>(started);
    if (!options.start.seed && !options.quiet) std::cerr << "seed: " << ecosystem.seed << '\n';
    const DataFolder& records = ecosystem.GetWorld().dataFolder;
    if (!options.quiet) ReportFolderAtStart(records, std::cerr);
    if (const auto warning = UnwritableFolderWarning(records)) {
        std::cerr << "ecosim-run: warning: " << *warning << '\n';
    }
    if (trace) WriteTrace(trace, ecosystem, "start", 0);

    ProgressBar progress(options.ticks, !options.quiet && isatty(STDERR_FILENO), "ticks");
    // An interrupted run still leaves every record it made on disk.
    CatchStopSignals();
    const auto began = std::chrono::steady_clock::now();
    TickLoopHooks hooks;
    hooks.afterMainTick = [&](long long tick) {
        if (trace) WriteTrace(trace, ecosystem, "main", tick);
        progress.Update(tick);
    };
    if (trace) {
        hooks.afterEnvironmentTick = [&](long long tick) { WriteTrace(trace, ecosystem, "env", tick); };
    }
    hooks.stop = [] { return StopSignal() != 0; };
    const long long ticksRun = RunTicks(ecosystem, options.ticks, hooks);
    ecosystem.EndRun();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    if (!options.quiet) PrintSummary(ecosystem, ticksRun, seconds);
    // A run whose records are incomplete has not done its work, whatever it printed.
    const bool recordsLost = ReportRecordsAtEnd(ecosystem, std::cerr);
    bool traceLost = false;
    if (trace.is_open()) {
        trace.flush();
        traceLost = !trace;
        if (traceLost) {
            std::cerr << "ecosim-run: --trace: could not write all of '" << options.traceFile
                      << "'\n";
        }
    }
    if (StopSignal()) {
        std::fprintf(stderr, "ecosim-run: stopped after %lld of %lld ticks; records are on disk\n",
                     ticksRun, options.ticks);
        return 130;
    }
    return recordsLost || traceLost ? 1 : 0;
}

int RunSingleCommand(int argc, char** argv) {
    auto parsed = ParseRunOptions(argc, argv);
    if (auto* exit = std::get_if<ParseExit>(&parsed)) {
        (exit->status == 0 ? std::cout : std::cerr) << exit->text << '\n';
        return exit->status;
    }
    const RunOptions& options = std::get<RunOptions>(parsed);
    for (const auto& warning : options.warnings) std::cerr << "ecosim-run: warning: " << warning << '\n';
    return RunSingle(options);
}

}  // namespace ecosim
