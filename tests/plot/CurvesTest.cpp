// The curves ecosim-plot reads from collect's table and what of them a picture shows.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "plot/CurveDisplay.h"
#include "plot/CurveFile.h"

namespace ecosim {
namespace {

TEST(CurveFile, ReadsCurvesInTheirOrderPastTheHeaderBlock) {
    const auto path = std::filesystem::temp_directory_path() / "ecosim-curves-test.csv";
    std::ofstream(path) << "# ecosim-run 0.1.0 (commit x)\n"
                           "# collected today: learning curves\n"
                           "curve,episode,seeds,mean_reward,sd\n"
                           "sarsa,1,2,0.5,0.1\n"
                           "\"q,odd\",1,1,-1,\n"
                           "sarsa,2,2,0.25,0.2\n";
    std::vector<Curve> curves;
    std::string problem;
    ASSERT_TRUE(ReadCurveFile(path.string(), curves, problem)) << problem;
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0].label, "sarsa");
    ASSERT_EQ(curves[0].points.size(), 2u);
    EXPECT_EQ(curves[0].points[1].episode, 2);
    EXPECT_EQ(curves[0].points[1].mean, 0.25);
    EXPECT_EQ(curves[0].points[1].seeds, 2);
    EXPECT_EQ(curves[1].label, "q,odd");
    EXPECT_TRUE(std::isnan(curves[1].points[0].sd));

    std::ofstream(path) << "label,x\nsarsa,1\n";
    EXPECT_FALSE(ReadCurveFile(path.string(), curves, problem));
    EXPECT_NE(problem.find("columns"), std::string::npos) << problem;
    std::filesystem::remove(path);
}

TEST(CurveDisplay, EndsWhereASeedEndsAndAveragesRunsOfEpisodes) {
    Curve curve{"e-greedy", {}};
    for (int episode = 1; episode <= 1200; ++episode) {
        curve.points.push_back(
            {double(episode), double(episode % 2), 0.5, episode <= 1000 ? 3 : 1});
    }
    const Curve shown = CurveForDisplay(curve, 400);
    // 1000 episodes reached by all three seeds, in runs of three: 333 whole runs and one of one.
    ASSERT_EQ(shown.points.size(), 334u);
    EXPECT_DOUBLE_EQ(shown.points[0].episode, 2);
    EXPECT_DOUBLE_EQ(shown.points[0].mean, 2.0 / 3);
    EXPECT_DOUBLE_EQ(shown.points[0].sd, 0.5);
    EXPECT_DOUBLE_EQ(shown.points.back().episode, 1000);

    const Curve few = CurveForDisplay({"sarsa", {{1, 0.5, NAN, 1}, {2, 0.7, NAN, 1}}}, 400);
    EXPECT_EQ(few.points.size(), 2u);
    EXPECT_TRUE(std::isnan(few.points[0].sd));
}

}  // namespace
}  // namespace ecosim
