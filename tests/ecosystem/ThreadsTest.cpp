// The passes a world splits among its threads change nothing: from one seed, one world run
// with one thread and the same world run with several must be in the same state after every
// tick (the trace) and leave byte-identical record files and run tables, for every
// algorithm, in a large world (8 x 8 tiles, about 3,400 objects, every pass split among the
// threads as a world of 50,000 objects would split them), crowded (four hundred agents
// placed on one spot) or not, and when the number of threads changes between ticks.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "ecosystem/Ecosystem.h"
#include "ecosystem/Trace.h"
#include "tests/common/AlgorithmNames.h"
#include "tests/common/TempDir.h"

namespace ecosim {
namespace {

struct World {
    const char* name;
    int scale;
    int ticks;
    int crowd;  // agents placed on one spot before the first tick
};

const World kWorlds[] = {
    {"8 x 8 tiles, crowded", 8, 40, 400},
    {"8 x 8 tiles", 8, 60, 0},
};

std::string TraceOf(const Ecosystem& e, long long tick) {
    std::ostringstream out;
    WriteTrace(out, e, "main", tick);
    return out.str();
}

class ThreadsTest : public ::testing::TestWithParam<int> {};

TEST_P(ThreadsTest, AnyNumberOfThreadsGivesTheSameWorldAndRecords) {
    const ControllerKind kind = static_cast<ControllerKind>(GetParam());
    for (const World& w : kWorlds) {
        SCOPED_TRACE(w.name);
        // One thread; three; eight, then one and five in turn from tick to tick.
        const std::vector<std::vector<int>> schedules = {{1}, {3}, {8, 1, 5}};
        std::vector<std::unique_ptr<test::TempDir>> dirs;
        std::vector<std::unique_ptr<Ecosystem>> runs;
        StartSettings settings;
        settings.controllerKind = kind;
        settings.seed = 23 + static_cast<std::uint32_t>(GetParam());
        settings.scale = w.scale;
        for (std::size_t i = 0; i < schedules.size(); ++i) {
            dirs.push_back(std::make_unique<test::TempDir>());
            runs.push_back(std::make_unique<Ecosystem>(dirs.back()->Str()));
            Ecosystem& e = *runs.back();
            e.SetFlushRecordsEveryTick(false);
            e.GetWorld().Workers().SplitEverySize(true);
            ASSERT_FALSE(e.Start(settings).has_value());
            for (int a = 0; a < w.crowd; ++a) {
                e.PlaceAgent({500 + (a % 13) * 3, 350 + (a / 13) * 3}, settings.parameters);
            }
        }
        for (int tick = 1; tick <= w.ticks; ++tick) {
            for (std::size_t i = 0; i < runs.size(); ++i) {
                const std::vector<int>& schedule = schedules[i];
                runs[i]->GetWorld().SetThreads(schedule[static_cast<std::size_t>(tick) % schedule.size()]);
                runs[i]->MainTick();
                if (tick % Ecosystem::kMainTicksPerEnvironmentTick == 0) runs[i]->EnvironmentTick();
            }
            const std::string expected = TraceOf(*runs[0], tick);
            for (std::size_t i = 1; i < runs.size(); ++i) {
                ASSERT_EQ(TraceOf(*runs[i], tick), expected) << "threads " << schedules[i][0]
                                                             << ", after main tick " << tick;
            }
        }
        for (auto& run : runs) run->EndRun();
        const auto records = test::FolderContents(*dirs[0] / "Program_Data");
        const auto tables = test::FolderContents(*dirs[0] / "Run_Tables");
        EXPECT_FALSE(records.empty());
        for (std::size_t i = 1; i < runs.size(); ++i) {
            EXPECT_EQ(test::FolderContents(*dirs[i] / "Program_Data"), records);
            EXPECT_EQ(test::FolderContents(*dirs[i] / "Run_Tables"), tables);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryAlgorithm, ThreadsTest, ::testing::ValuesIn(test::BuiltInKindIndices()),
                         [](const auto& info) { return test::AlgorithmTestName(info.param); });

}  // namespace
}  // namespace ecosim
