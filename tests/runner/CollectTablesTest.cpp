// The numbers of the collected tables on hand-made runs, and the CSV fields.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "runner/CollectTables.h"
#include "analysis/Csv.h"
#include "analysis/ReplicateStatistics.h"

namespace ecosim {
namespace {

CollectedRun RunWith(std::vector<SwarmRecords> swarms, std::uint32_t seed = 1, double alpha = 0.1) {
    CollectedRun run;
    run.name = "run" + std::to_string(seed);
    run.marker.algorithm = "q-learning";
    run.algorithm = ControllerKind::QL;
    run.marker.parameters = {0.1, alpha, 0.1, 0.9, 0.1};
    run.marker.seed = seed;
    run.swarms = std::move(swarms);
    return run;
}

SwarmRecords Swarm(int number, std::vector<std::string> meanRewards) {
    SwarmRecords swarm{number, {}, meanRewards, {}};
    swarm.summary.assign(meanRewards.size(), "0");
    return swarm;
}

TEST(CollectTables, FinalMeanRewardAndLearningCurveAverageOverSwarms) {
    // Swarm 3 recorded three episodes, swarm 8 one.
    const CollectedRun run = RunWith({Swarm(3, {"1", "0.5", "0.25"}), Swarm(8, {"-1"})});
    EXPECT_DOUBLE_EQ(FinalMeanReward(run), (0.25 + -1) / 2);
    const auto curve = LearningCurve(run);
    ASSERT_EQ(curve.size(), 3u);
    EXPECT_DOUBLE_EQ(curve[0], 0.0);  // both swarms
    EXPECT_DOUBLE_EQ(curve[1], 0.5);  // swarm 3 alone
    EXPECT_DOUBLE_EQ(curve[2], 0.25);
    EXPECT_TRUE(std::isnan(FinalMeanReward(RunWith({}))));
    EXPECT_TRUE(LearningCurve(RunWith({})).empty());
}

TEST(CollectTables, PointsGroupTheSeedsAndCurvesCountTheSeedsThatReachedAnEpisode) {
    const std::vector<CollectedRun> runs{RunWith({Swarm(1, {"1", "2"})}, 1),
                                         RunWith({Swarm(1, {"3"})}, 2),
                                         RunWith({Swarm(1, {"5"})}, 1, 0.2)};
    const auto points = GroupByPoint(runs);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].label, "q-learning alpha=0.1");
    EXPECT_EQ(points[0].runs.size(), 2u);
    EXPECT_EQ(points[1].label, "q-learning alpha=0.2");

    std::ostringstream out;
    WriteCurveTable(out, {"ecosim-run test", "today"}, points);
    EXPECT_EQ(out.str(),
              "# ecosim-run test\n"
              "# collected today: learning curves, mean and sample standard deviation over seeds\n"
              "curve,episode,seeds,mean_reward,sd\n"
              "q-learning alpha=0.1,1,2,2,1.41421\n"
              "q-learning alpha=0.1,2,1,2,\n"
              "q-learning alpha=0.2,1,1,5,\n");
}

}  // namespace
}  // namespace ecosim
