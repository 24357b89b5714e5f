// The numbers of the collected tables on hand-made runs.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "analysis/Csv.h"
#include "runner/CollectTables.h"

namespace ecosim {
namespace {

// A run of q-learning whose leader records are (tick, episode ends, swarm, episode reward).
struct Record {
    int tick, episodeEnds, swarm;
    const char* episodeReward;
};
CollectedRun RunWith(std::uint32_t seed, std::vector<Record> records, double alpha = 0.1) {
    CollectedRun run;
    run.name = "run" + std::to_string(seed) + "-" + std::to_string(alpha);
    run.marker.algorithm = "q-learning";
    run.algorithm = ControllerKind::QL;
    run.marker.parameters = {0.1, alpha, 0.1, 0.9, 0.1};
    run.marker.seed = seed;
    run.marker.ticks = 300;
    run.marker.width = 1000;
    run.marker.height = 700;
    for (const auto& r : records) {
        run.rows.push_back({std::to_string(r.tick), std::to_string(r.episodeEnds),
                            std::to_string(r.swarm), "24", "0", "0.5", r.episodeReward, ""});
    }
    return run;
}

// The data rows of a table, split into fields.
std::vector<std::vector<std::string>> Rows(const std::string& table) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(table);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("#")) rows.push_back(SplitCsvLine(line));
    }
    return rows;
}

// Three replicates of one point that end at different ticks: the curve goes on to the end of
// the longest, over the replicates still there, and a bin's value is the mean of a run's
// records in it, from every swarm. By hand at tick 100: the runs' means 1, 2 and 6; mean 3,
// sd sqrt(7), se sqrt(7/3), and t(0.975, 2) = 4.302652730.
TEST(CollectTables, CurvesRunToEachReplicatesEndAgainstTicksAndEpisodes) {
    const std::vector<CollectedRun> runs{
        RunWith(1, {{20, 1, 24, "0"}, {20, 1, 30, "2"}, {150, 8, 24, "1"}, {290, 15, 24, "-1"}}),
        RunWith(2, {{60, 3, 24, "2"}, {120, 6, 24, "3"}}),
        RunWith(3, {{100, 6, 24, "6"}}),
    };
    const auto points = GroupByPoint(runs);
    ASSERT_EQ(points.size(), 1u);
    CurveOptions options;
    options.bin = 100;
    const std::map<long long, double> first{{100, 1.0}, {200, 1.0}, {300, -1.0}};
    EXPECT_EQ(RunCurve(runs[0], options), first);

    std::ostringstream out;
    WriteCurveTable(out, {"ecosim-run test", "today", {}}, points, options);
    const auto rows = Rows(out.str());
    ASSERT_EQ(rows.size(), 1u + 3);
    const auto& columns = rows[0];
    const auto column = [&](const char* name) {
        return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), name) -
                                        columns.begin());
    };
    ASSERT_LT(column("ci95"), columns.size());
    EXPECT_EQ(column("tick"), column("measure") + 1);
    const struct {
        const char* tick;
        const char* replicates;
        double mean, ci95;
    } expected[] = {
        {"100", "3", 3.0, 4.302652730 * std::sqrt(7.0 / 3)},
        {"200", "2", 2.0, 12.70620474},  // 1 and 3: sd sqrt(2), se 1
        {"300", "1", -1.0, NAN},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& row = rows[i + 1];
        EXPECT_EQ(row[column("measure")], "episode_reward");
        EXPECT_EQ(row[column("tick")], expected[i].tick);
        EXPECT_EQ(row[column("replicates")], expected[i].replicates);
        EXPECT_NEAR(std::stod(row[column("mean")]), expected[i].mean, 1e-5);
        if (std::isnan(expected[i].ci95)) {
            EXPECT_EQ(row[column("ci95")], "");
        } else {
            EXPECT_NEAR(std::stod(row[column("ci95")]), expected[i].ci95, 1e-4 * expected[i].ci95);
        }
    }

    // Against episode ends the runs end at 15, 6 and 6 episode ends.
    options.axis = CurveAxis::EpisodeEnds;
    EXPECT_EQ(RunCurve(runs[0], options),
              (std::map<long long, double>{{1, 1.0}, {8, 1.0}, {15, -1.0}}));
    std::ostringstream byEpisodes;
    WriteCurveTable(byEpisodes, {"ecosim-run test", "today", {}}, points, options);
    const auto episodeRows = Rows(byEpisodes.str());
    EXPECT_EQ(episodeRows[0][column("tick")], "episode_end");
    ASSERT_EQ(episodeRows.size(), 1u + 5);  // 1, 3, 6, 8, 15
    EXPECT_EQ(episodeRows.back()[column("tick")], "15");
    EXPECT_EQ(episodeRows[3][column("replicates")], "2");  // episode end 6: seeds 2 and 3
}

TEST(CollectTables, ParametersAnAlgorithmDoesNotReadAreEmptyUnlessTheRunsVaryThem) {
    std::vector<CollectedRun> runs{RunWith(1, {}), RunWith(2, {})};
    for (auto& run : runs) {
        run.algorithm = ControllerKind::ActorCritic;
        run.marker.algorithm = "actor-critic";
    }
    const auto cellsOf = [](const std::vector<CollectedRun>& r) { return GroupByPoint(r).front().cells; };
    const auto names = PointColumnNames();
    EXPECT_EQ(names, (std::vector<std::string>{"algorithm", "epsilon", "alpha", "discount_rate",
                                               "lambda", "beta", "ticks", "width", "height", "scale",
                                               "generate_agents", "kill_agents",
                                               "generate_adversaries"}));
    EXPECT_EQ(cellsOf(runs), (std::vector<std::string>{"actor-critic", "", "", "0.1", "", "0.1", "300",
                                                       "1000", "700", "1", "on", "on", "on"}));
    // Swept with --cross-all over alpha: the runs are told apart by it.
    runs[1].marker.parameters[1] = 0.5;
    EXPECT_EQ(cellsOf(runs)[2], "0.1");
    EXPECT_EQ(GroupByPoint(runs).size(), 2u);
}

TEST(CollectTables, RunsThatDifferInAnOptionNoColumnHoldsAreNotPooled) {
    std::vector<CollectedRun> runs{RunWith(1, {}), RunWith(2, {})};
    EXPECT_FALSE(UntabledDifference(runs).has_value());
    runs[1].marker.reference = true;
    const auto refused = UntabledDifference(runs);
    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(refused->find("differ in --reference"), std::string::npos) << *refused;
    runs[1].marker.reference = false;
    runs[1].marker.records = "swarm";
    EXPECT_NE(UntabledDifference(runs)->find("--records"), std::string::npos);
}

TEST(CollectTables, NumbersThatAreNotFiniteAreMissingAndCounted) {
    long long notFinite = 0;
    EXPECT_EQ(TableNumber("0.5", &notFinite), 0.5);
    for (const char* text : {"nan", "-nan", "inf", "-inf", "1e999"}) {
        EXPECT_TRUE(std::isnan(TableNumber(text, &notFinite))) << text;
    }
    EXPECT_TRUE(std::isnan(TableNumber("", &notFinite)));  // empty: nothing to say, not counted
    EXPECT_EQ(notFinite, 5);
    const CollectedRun run = RunWith(1, {{10, 1, 24, "nan"}, {20, 1, 24, "2"}});
    CurveOptions options;
    options.bin = 100;
    EXPECT_EQ(RunCurve(run, options), (std::map<long long, double>{{100, 2.0}}));
}

}  // namespace
}  // namespace ecosim
