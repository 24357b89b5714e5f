// The fast forms of sensing, swarm forming, contacts, removals, controller copies, the
// ethogram measure and record writing against the straightforward forms: from one seed
// both must give the same world after every tick and byte-identical record files, for
// every algorithm, in the standard world, in small, crowded and tiled worlds, with repeated
// objectIds, and with agents of two algorithms.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "ecosystem/Ecosystem.h"
#include "ecosystem/Trace.h"
#include "tests/common/AlgorithmNames.h"
#include "tests/common/TempDir.h"
#include "world/Agent.h"
#include "world/ControllerKinds.h"

namespace ecosim {
namespace {

struct Scenario {
    const char* name;
    int width, height;
    int ticks;
    int extraAgents;      // placed in one crowd before the first tick
    bool secondStart;     // a second Start without Stop: objectIds repeat
    int scale = 1;        // tiles on each side
    // The second Start with the next built-in algorithm and other parameters: agents of two
    // kinds, whose followers take every kind's controller of their leaders, and with them
    // their leaders' parameters.
    bool secondKind = false;
};

ControllerKind NextBuiltIn(ControllerKind kind) {
    const auto at = std::find(kBuiltInKinds.begin(), kBuiltInKinds.end(), kind);
    return at + 1 == kBuiltInKinds.end() ? kBuiltInKinds.front() : *(at + 1);
}

class Pair {
public:
    Pair() : reference(referenceDir.Str(), PathMode::Reference), fast(fastDir.Str()) {
        fast.SetFlushRecordsEveryTick(false);
    }

    void Start(const StartSettings& settings) {
        ASSERT_FALSE(reference.Start(settings).has_value());
        ASSERT_FALSE(fast.Start(settings).has_value());
    }
    void ForBoth(const std::function<void(Ecosystem&)>& f) {
        f(reference);
        f(fast);
    }
    std::string Trace(Ecosystem& e, const char* phase, long long tick) {
        std::ostringstream out;
        WriteTrace(out, e, phase, tick);
        return out.str();
    }

    test::TempDir referenceDir, fastDir;
    Ecosystem reference, fast;
};

void RunScenario(const Scenario& s, ControllerKind kind, std::uint32_t seed) {
    SCOPED_TRACE(std::string(s.name) + ", algorithm " + std::string(InfoOf(kind).name) +
                 ", seed " + std::to_string(seed));
    Pair pair;
    StartSettings settings;
    settings.controllerKind = kind;
    settings.width = s.width;
    settings.height = s.height;
    settings.seed = seed;
    settings.scale = s.scale;
    pair.Start(settings);
    if (s.secondStart) {
        if (s.secondKind) {
            settings.controllerKind = NextBuiltIn(kind);
            settings.seed = seed + 1;  // placed elsewhere, so that the two kinds mix
            settings.parameters = {0.3, 0.2, 0.7, 0.5, 0.4};
        }
        pair.Start(settings);
    }
    for (int i = 0; i < s.extraAgents; ++i) {
        const Vector2D at{s.width / 2 + (i % 13) * 4, s.height / 2 + (i / 13) * 4};
        pair.ForBoth([&](Ecosystem& e) { e.PlaceAgent(at, settings.parameters); });
    }
    for (int tick = 1; tick <= s.ticks; ++tick) {
        pair.ForBoth([](Ecosystem& e) { e.MainTick(); });
        const std::string expected = pair.Trace(pair.reference, "main", tick);
        ASSERT_EQ(pair.Trace(pair.fast, "main", tick), expected) << "after main tick " << tick;
        if (tick % Ecosystem::kMainTicksPerEnvironmentTick == 0) {
            pair.ForBoth([](Ecosystem& e) { e.EnvironmentTick(); });
        }
    }
    pair.fast.GetWorld().Folder().Flush();
    const auto expected = test::FolderContents(pair.referenceDir / "Program_Data");
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(test::FolderContents(pair.fastDir / "Program_Data"), expected);
}

// The path mode given when the world is made selects every form at once: the index of the
// tick, the follower's copy of its leader's controllers, and the writing of the records.
TEST(PathModeTest, TheWorldsModeSelectsEveryForm) {
    for (const PathMode paths : {PathMode::Fast, PathMode::Reference}) {
        const bool reference = paths == PathMode::Reference;
        SCOPED_TRACE(reference ? "reference" : "fast");
        test::TempDir dir;
        Ecosystem e(dir.Str(), paths);
        e.SetFlushRecordsEveryTick(false);
        StartSettings settings;
        settings.controllerKind = ControllerKind::QL;
        settings.seed = 5;
        ASSERT_FALSE(e.Start(settings).has_value());
        World& world = e.GetWorld();
        EXPECT_EQ(world.Paths(), paths);
        world.BeginTick();
        EXPECT_EQ(world.Index().Indexed(), !reference);
        world.EndTick();

        for (int tick = 0; tick < 40; ++tick) e.MainTick();
        int followers = 0, sharing = 0;
        for (const auto& o : world.Objects()) {
            const Perception& p = o->perception;
            if (o->kind != ObjectKind::Agent || !p.inSwarm || p.isLeader) continue;
            for (const auto& leader : world.Objects()) {
                if (leader->objectId != p.leaderId) continue;
                ++followers;
                sharing += static_cast<const Agent&>(*o).controllers.Shares<QL>(
                    static_cast<const Agent&>(*leader).controllers);
            }
        }
        EXPECT_GT(followers, 0);
        EXPECT_EQ(sharing > 0, !reference) << sharing << " of " << followers << " share";
        // Unflushed, the buffered records are still waiting; the direct ones are on disk.
        EXPECT_EQ(test::FolderContents(dir / "Program_Data").empty(), !reference);
    }
}

class FastPathTest : public ::testing::TestWithParam<int> {};

TEST_P(FastPathTest, SameWorldAndRecordsAsTheStraightforwardForms) {
    const ControllerKind kind = static_cast<ControllerKind>(GetParam());
    const Scenario scenarios[] = {
        {"standard world", 1000, 700, 600, 0, false},
        {"small world", 420, 522, 400, 0, false},
        {"crowded world", 1000, 700, 150, 160, false},
        {"repeated objectIds", 800, 600, 200, 0, true},
        {"2 x 2 tiles", 1000, 700, 150, 0, false, 2},
        {"two algorithms", 800, 600, 400, 0, true, 1, true},
    };
    for (const Scenario& s : scenarios) RunScenario(s, kind, 11 + GetParam());
}

INSTANTIATE_TEST_SUITE_P(EveryAlgorithm, FastPathTest,
                         ::testing::ValuesIn(test::BuiltInKindIndices()),
                         [](const auto& info) { return test::AlgorithmTestName(info.param); });

}  // namespace
}  // namespace ecosim
