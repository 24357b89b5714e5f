// The start sequence: the data folder, the towers, the agent clusters and the adversaries.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "tests/ecosystem/EcosystemTestKit.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Each learning parameter gets a different value, so a mix-up between epsilon and lambda on the
// way to the controllers is noticed. The kind is fixed to TabQL because ExpectFreshWorld reads the
// controllers as that class.
StartSettings Settings(std::uint32_t seed, int width = 1000, int height = 700) {
    StartSettings settings;
    settings.controllerKind = ControllerKind::TabQL;
    settings.parameters = {0.2, 0.3, 0.4, 0.5, 0.6};
    settings.width = width;
    settings.height = height;
    settings.seed = seed;
    return settings;
}

// Checks a world just started from the settings, before any tick. The objects stand in a fixed
// order that the index sums below rely on: 24 towers, 27 agents and 2 adversaries. A failed ASSERT
// here leaves only this helper, and the calling test goes on.
void ExpectFreshWorld(const Ecosystem& e, const StartSettings& settings) {
    const World& w = e.GetWorld();
    const int width = settings.width;
    const int height = settings.height;
    ASSERT_EQ(w.Objects().size(), 53u);
    // The ids 0 to 52 are taken, so the counter stands at the next free one.
    EXPECT_EQ(w.ObjectCounter(), 53);
    for (int i = 0; i < 53; ++i) {
        const RLObject& o = *w.Objects()[i];
        EXPECT_EQ(o.ObjectId(), i);
        const ObjectKind kind = i < 24 ? ObjectKind::Tower : i < 51 ? ObjectKind::Agent : ObjectKind::Adversary;
        EXPECT_EQ(o.Kind(), kind) << "object " << i;
        EXPECT_EQ(o.Radius(), kind == ObjectKind::Agent ? 2 : 4) << "object " << i;
    }

    // Six columns, pairwise at least 75 apart, each of four towers: the top edge, three below
    // the bottom bound, then two rows; the four rows pairwise at least 175 apart.
    std::vector<int> columns;
    for (int c = 0; c < 6; ++c) {
        // The towers are stored column by column, four in a row: column 2 is objects 8 to 11. The
        // first tower's x is the one the other three must share.
        const int x = w.Objects()[4 * c]->position.x;
        EXPECT_GE(x, 0);
        EXPECT_LT(x, width);
        std::vector<int> rows;
        for (int r = 0; r < 4; ++r) {
            const RLObject& tower = *w.Objects()[4 * c + r];
            EXPECT_EQ(tower.position.x, x) << "column " << c;
            rows.push_back(tower.position.y);
        }
        EXPECT_EQ(rows[0], 0);
        // Lies outside the world's height, so this row is left out of the range check below but
        // still counts for the distances between rows.
        EXPECT_EQ(rows[1], height + 3);
        for (int r = 2; r < 4; ++r) {
            EXPECT_GE(rows[r], 0);
            EXPECT_LT(rows[r], height);
        }
        for (int i = 0; i < 4; ++i) {
            for (int j = i + 1; j < 4; ++j) {
                EXPECT_GE(std::abs(rows[i] - rows[j]), 175) << "column " << c;
            }
        }
        // Compares only with the columns stored so far, which covers each pair once when the loop
        // is done.
        for (const int other : columns) EXPECT_GE(std::abs(x - other), 75);
        columns.push_back(x);
    }

    // Three clusters of nine, each agent within 39 pixels of its centre on each axis.
    for (int cluster = 0; cluster < 3; ++cluster) {
        // The minima start above and the maxima below any valid position, so the first agent sets
        // all four.
        int minX = width, maxX = -1, minY = height, maxY = -1;
        for (int i = 0; i < 9; ++i) {
            const auto& agent = static_cast<const Agent&>(*w.Objects()[24 + 9 * cluster + i]);
            EXPECT_GE(agent.position.x, 0);
            EXPECT_LT(agent.position.x, width);
            EXPECT_GE(agent.position.y, 0);
            EXPECT_LT(agent.position.y, height);
            EXPECT_EQ(agent.controllerKind, settings.controllerKind);
            // Every agent begins as a swarm of its own, numbered by its object id.
            EXPECT_EQ(agent.perception.swarmNumber, agent.ObjectId());
            EXPECT_EQ(test::ControllerOf<TabQL>(agent).Epsilon(), settings.parameters.epsilon);
            EXPECT_EQ(test::ControllerOf<TabQL>(agent).Lambda(), settings.parameters.lambda);
            minX = std::min(minX, agent.position.x);
            maxX = std::max(maxX, agent.position.x);
            minY = std::min(minY, agent.position.y);
            maxY = std::max(maxY, agent.position.y);
        }
        // The centre is not stored, so the spread stands in for it: two agents at most 39 on
        // either side of it are at most 78 apart.
        EXPECT_LE(maxX - minX, 78) << "cluster " << cluster;
        EXPECT_LE(maxY - minY, 78) << "cluster " << cluster;
    }
    for (int i = 51; i < 53; ++i) {
        const Vector2D p = w.Objects()[i]->position;
        EXPECT_TRUE(p.x >= 0 && p.x < width && p.y >= 0 && p.y < height) << "adversary " << i;
    }

    EXPECT_EQ(e.Environment(), (EnvironmentFlags{false, false, true, false}));
    EXPECT_EQ(e.Lamps().sunny, clLime);
    EXPECT_EQ(e.EpisodeTick(), 0);
    EXPECT_GE(e.EpisodeLength(), 10);
    EXPECT_LE(e.EpisodeLength(), 19);
    EXPECT_EQ(e.Algorithm(), settings.controllerKind);
    EXPECT_TRUE(fs::is_directory(w.Folder().Path()));
}

TEST(StartTest, AFreshWorldFollowsThePlacementRules) {
    // The seed 4000000000 does not fit a signed 32-bit number. A width of 420 is tight: six
    // columns 75 apart already span 375 pixels.
    for (const auto& [seed, width, height] :
         {std::tuple{1u, 1000, 700}, std::tuple{7u, 1000, 700}, std::tuple{4000000000u, 1000, 700},
          std::tuple{8u, 800, 600}, std::tuple{99u, 420, 900}}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << width << " x " << height);
        TempDir dir;
        Ecosystem e(dir.Str());
        const StartSettings settings = Settings(seed, width, height);
        ASSERT_EQ(e.Start(settings), std::nullopt);
        EXPECT_EQ(e.Seed(), seed);
        ExpectFreshWorld(e, settings);
    }
}

// At the least height the two free rows of every column can only be 175 and 350.
TEST(StartTest, AtTheLeastHeightTheRowsAreFixed) {
    TempDir dir;
    Ecosystem e(dir.Str());
    // The edge rows lie at 0 and 522 + 3 = 525. With both free rows at least 175 from these and
    // from each other, the three gaps use up the whole 525, so nothing is left to chance.
    ASSERT_EQ(e.Start(Settings(3, 1000, 522)), std::nullopt);
    for (int c = 0; c < 6; ++c) {
        std::vector<int> rows{e.GetWorld().Objects()[4 * c + 2]->position.y,
                              e.GetWorld().Objects()[4 * c + 3]->position.y};
        // Either of the two rows may have been placed first, so they are sorted before the
        // comparison.
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, (std::vector<int>{175, 350})) << "column " << c;
    }
}

TEST(StartTest, OneSeedGivesOneWorld) {
    TempDir dirA, dirB;
    // Separate folders keep the two runs from touching each other's record files.
    Ecosystem a(dirA.Str()), b(dirB.Str());
    ASSERT_EQ(a.Start(Settings(42)), std::nullopt);
    ASSERT_EQ(b.Start(Settings(42)), std::nullopt);
    ASSERT_EQ(a.GetWorld().Objects().size(), b.GetWorld().Objects().size());
    for (std::size_t i = 0; i < a.GetWorld().Objects().size(); ++i) {
        EXPECT_EQ(a.GetWorld().Objects()[i]->position, b.GetWorld().Objects()[i]->position) << i;
    }
    // Equal states show that both starts also made the same draws, so whatever is drawn next
    // agrees as well.
    EXPECT_EQ(a.GetWorld().Rng().State(), b.GetWorld().Rng().State());
    EXPECT_EQ(a.EpisodeLength(), b.EpisodeLength());
}

TEST(StartTest, StartClearsTheRecordsOfTheLastRun) {
    TempDir dir;
    fs::create_directory(dir / "Program_Data");
    // A record file that is there before the start must go, while run.m.txt, in the same folder,
    // must stay: the start removes selected files and does not empty the folder.
    test::WriteBytes(dir / "Program_Data" / "SwarmData_30.txt", "0 0\r\n");
    test::WriteBytes(dir / "Program_Data" / "run.m.txt", "kept\r\n");
    Ecosystem e(dir.Str());
    ASSERT_EQ(e.Start(Settings(5)), std::nullopt);
    EXPECT_FALSE(fs::exists(dir / "Program_Data" / "SwarmData_30.txt"));
    EXPECT_TRUE(fs::exists(dir / "Program_Data" / "run.m.txt"));
}

TEST(StartTest, AWorldTooSmallIsRefusedAndNothingChanges) {
    // The first two pairs miss the least size by a single pixel on one side, 375 against 376 and
    // 521 against 522; the others are zero and negative.
    for (const auto& [width, height] : {std::pair{375, 700}, std::pair{1000, 521},
                                        std::pair{0, 0}, std::pair{-5, 800}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        EXPECT_TRUE(Ecosystem::WorldSizeProblem(width, height).has_value());

        TempDir dir;
        fs::create_directory(dir / "Program_Data");
        test::WriteBytes(dir / "Program_Data" / "SwarmData_3.txt", "0 0\r\n");
        Ecosystem e(dir.Str());
        // The countdown and the generator get recognisable values first, so a refused start that
        // had already reset either of them would be caught.
        e.SetEpisodeCountdown(0, 17);
        e.GetWorld().Rng().Seed(1234);
        const auto problem = e.Start(Settings(5, width, height));
        ASSERT_TRUE(problem.has_value());
        // The message gives both least sides, whichever of them was missed.
        EXPECT_NE(problem->find("376"), std::string::npos) << *problem;
        EXPECT_NE(problem->find("522"), std::string::npos) << *problem;
        EXPECT_TRUE(e.GetWorld().Objects().empty());
        EXPECT_EQ(e.GetWorld().Width(), 0);
        EXPECT_EQ(e.GetWorld().Rng().State(), 1234u);
        EXPECT_EQ(e.Environment(), EnvironmentFlags{});
        EXPECT_EQ(e.EpisodeLength(), 17);
        EXPECT_EQ(e.Lamps().sunny, clRed);
        // The size must be checked before the old records are cleared; otherwise a refused start
        // would cost the user the last run's files.
        EXPECT_TRUE(fs::exists(dir / "Program_Data" / "SwarmData_3.txt"));
    }
    // The least size itself is allowed.
    EXPECT_FALSE(Ecosystem::WorldSizeProblem(376, 522).has_value());

    // A running world is left as it is.
    TempDir dir;
    Ecosystem e(dir.Str());
    const StartSettings settings = Settings(11);
    ASSERT_EQ(e.Start(settings), std::nullopt);
    const std::uint32_t state = e.GetWorld().Rng().State();
    // Differs from the running world in seed and width, so any part of it taken over before the
    // refusal would show in the checks that follow.
    ASSERT_TRUE(e.Start(Settings(12, 300, 700)).has_value());
    EXPECT_EQ(e.GetWorld().Rng().State(), state);
    EXPECT_EQ(e.Seed(), 11u);
    ExpectFreshWorld(e, settings);
}

}  // namespace
}  // namespace ecosim
