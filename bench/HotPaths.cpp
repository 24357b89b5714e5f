// The hot paths, each on its own: the main tick of every algorithm in the standard world
// (fast paths, records written to a temporary folder), the same on the reference paths for
// one algorithm, and a follower taking its leader's controllers in both forms.
//   build/bench/ecosim-bench-hot-paths --benchmark_filter=MainTick

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ecosystem/Ecosystem.h"
#include "world/ControllerKinds.h"
#include "world/ControllerSet.h"
#include "world/World.h"

namespace ecosim {
namespace {

// A folder of its own under the system's temporary one, removed at the end.
class Scratch {
public:
    Scratch() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ecosim-bench-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~Scratch() { std::filesystem::remove_all(path_); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

void MainTicks(benchmark::State& state, ControllerKind kind, PathMode paths) {
    Scratch folder;
    Ecosystem ecosystem(folder.Path(), paths);
    ecosystem.SetFlushRecordsEveryTick(false);  // as the runner writes
    StartSettings settings;
    settings.controllerKind = kind;
    settings.seed = 1;
    if (auto problem = ecosystem.Start(settings)) {
        state.SkipWithError(problem->c_str());
        return;
    }
    // Past the start, when swarms have formed and learn.
    for (int tick = 1; tick <= 300; ++tick) {
        ecosystem.MainTick();
        if (tick % Ecosystem::kMainTicksPerEnvironmentTick == 0) ecosystem.EnvironmentTick();
    }
    long long tick = 300;
    for (auto _ : state) {
        ecosystem.MainTick();
        if (++tick % Ecosystem::kMainTicksPerEnvironmentTick == 0) ecosystem.EnvironmentTick();
    }
    ecosystem.EndRun();
    state.SetItemsProcessed(state.iterations());  // main ticks
}

void FollowerTakesLeader(benchmark::State& state, ControllerSet::Holding holding) {
    World world;
    const FreshControllers& fresh = world.FreshFor({});
    ControllerSet leader(fresh, holding), follower(fresh, holding);
    leader.Mutable<QL>().Update(12, 3, 1.0, 12, 3);
    for (auto _ : state) {
        if (holding == ControllerSet::Holding::Own) {
            follower.DeepCopyFrom(leader);
        } else {
            follower = leader;
        }
        benchmark::DoNotOptimize(follower.Peek<QL>());
    }
}

void Register() {
    for (const ControllerKind kind : kBuiltInKinds) {
        benchmark::RegisterBenchmark(("MainTick/" + std::string(InfoOf(kind).name)).c_str(),
                                     MainTicks, kind, PathMode::Fast);
    }
    benchmark::RegisterBenchmark("MainTickReferencePaths/q-learning", MainTicks, ControllerKind::QL,
                                 PathMode::Reference);
    benchmark::RegisterBenchmark("FollowerTakesLeader/shared", FollowerTakesLeader,
                                 ControllerSet::Holding::Shared);
    benchmark::RegisterBenchmark("FollowerTakesLeader/every-kind-copied", FollowerTakesLeader,
                                 ControllerSet::Holding::Own);
}

}  // namespace
}  // namespace ecosim

int main(int argc, char** argv) {
    ecosim::Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
