// ecosim-run: the headless runner. The same world, clock and environment cycle as the
// window, driven by a loop instead of timers, drawing nothing.

#include <unistd.h>

#include <csignal>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <locale>

#include "ecosystem/Ecosystem.h"
#include "ecosystem/Trace.h"
#include "runner/RunOptions.h"
#include "world/RLObject.h"

namespace {

using ecosim::ObjectKind;

volatile std::sig_atomic_t stopRequested = 0;
void RequestStop(int) { stopRequested = 1; }

class ProgressBar {
public:
    ProgressBar(long long total, bool shown) : total_(total), shown_(shown && total > 0) {}

    void Update(long long done) {
        if (!shown_) return;
        const int percent = static_cast<int>(done * 100 / total_);
        if (percent == lastPercent_) return;
        lastPercent_ = percent;
        constexpr int kWidth = 40;
        const int filled = percent * kWidth / 100;
        std::fprintf(stderr, "\r[%.*s%*s] %3d%% %lld/%lld ticks", filled,
                     "########################################", kWidth - filled, "", percent,
                     done, total_);
        if (done == total_) std::fputc('\n', stderr);
        std::fflush(stderr);
    }

private:
    long long total_;
    bool shown_;
    int lastPercent_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    std::locale::global(std::locale::classic());
    auto parsed = ecosim::ParseRunOptions(argc, argv);
    if (auto* exit = std::get_if<ecosim::ParseExit>(&parsed)) {
        (exit->status == 0 ? std::cout : std::cerr) << exit->text << '\n';
        return exit->status;
    }
    const ecosim::RunOptions& options = std::get<ecosim::RunOptions>(parsed);

    std::ofstream trace;
    if (!options.traceFile.empty()) {
        trace.open(options.traceFile, std::ios::binary);
        if (!trace) {
            std::cerr << "ecosim-run: --trace: cannot write '" << options.traceFile << "'\n";
            return 2;
        }
    }

    const ecosim::RecordMode recordMode = options.noRecords ? ecosim::RecordMode::Off
                                          : options.reference ? ecosim::RecordMode::Direct
                                                              : ecosim::RecordMode::Buffered;
    ecosim::Ecosystem ecosystem(options.dataDir, recordMode);
    ecosystem.population = options.population;
    ecosystem.flushRecordsEveryTick = false;  // flushed at the end, or when a budget fills
    if (auto problem = ecosystem.Start(options.start)) {
        std::cerr << "ecosim-run: " << *problem << '\n';
        return 2;
    }
    if (!options.start.seed && !options.quiet) std::cerr << "seed: " << ecosystem.seed << '\n';
    if (access(ecosystem.GetWorld().dataFolder.Path().c_str(), W_OK) != 0) {
        std::cerr << "ecosim-run: warning: cannot write into '"
                  << ecosystem.GetWorld().dataFolder.Path() << "'; no records are kept\n";
    }
    if (trace) ecosim::WriteTrace(trace, ecosystem, "start", 0);

    ProgressBar progress(options.ticks, !options.quiet && isatty(STDERR_FILENO));
    // An interrupted run still leaves every record it made on disk.
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    const auto began = std::chrono::steady_clock::now();
    long long ticksRun = 0;
    for (long long tick = 1; tick <= options.ticks && !stopRequested; ++tick) {
        ecosystem.MainTick();
        if (trace) ecosim::WriteTrace(trace, ecosystem, "main", tick);
        if (tick % ecosim::Ecosystem::kMainTicksPerEnvironmentTick == 0) {
            ecosystem.EnvironmentTick();
            if (trace) ecosim::WriteTrace(trace, ecosystem, "env", tick);
        }
        progress.Update(tick);
        ticksRun = tick;
    }
    ecosystem.GetWorld().dataFolder.Flush();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    if (!options.quiet) {
        long long agents = 0, adversaries = 0;
        for (const auto& object : ecosystem.GetWorld().objects) {
            agents += object->kind == ObjectKind::Agent;
            adversaries += object->kind == ObjectKind::Adversary;
        }
        std::printf("ticks=%lld objects=%zu agents=%lld adversaries=%lld episodes=%lld "
                    "seconds=%.3f ticks_per_second=%.0f\n",
                    ticksRun, ecosystem.GetWorld().objects.size(), agents, adversaries,
                    ecosystem.episodes, seconds, seconds > 0 ? ticksRun / seconds : 0.0);
    }
    if (stopRequested) {
        std::fprintf(stderr, "ecosim-run: stopped after %lld of %lld ticks; records are on disk\n",
                     ticksRun, options.ticks);
        return 130;
    }
    return 0;
}
