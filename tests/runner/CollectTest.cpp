// ecosim-run collect on small sweeps: the tables against the runs' own files, the columns
// of every option a sweep varies, the header block, what is refused, the picture.

#include <gtest/gtest.h>

#include <set>

#include "analysis/Csv.h"
#include "common/NumberText.h"
#include "tests/runner/SweepTestKit.h"

namespace ecosim::sweeptest {
namespace {

// The table's lines that are not comments, split into fields.
std::vector<std::vector<std::string>> Rows(const fs::path& table) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : Lines(ReadText(table))) {
        // The lines skipped are the header block collect writes above the table, so rows[0] is the
        // row of column names and the data starts at rows[1].
        if (!line.starts_with("#")) rows.push_back(SplitCsvLine(line));
    }
    return rows;
}

// The index of a column by name, so that a test does not depend on where the column stands. A name
// that is not there gives names.size(), which is past the row's end; comparing the result with the
// size is how a test asks whether a column exists.
std::size_t Column(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

// The lines of a record file without their CR LF.
std::vector<std::string> RecordLines(const fs::path& file) {
    std::vector<std::string> lines;
    for (auto line : Lines(ReadText(file))) {
        // Splitting at LF leaves the CR at the end of each line. The test for an empty line comes
        // first because back() may not be called on an empty string.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Made once: e-greedy crossed over two epsilons, actor-critic (which does not read epsilon)
// once; two seeds each.
class Collect : public ::testing::Test {
  protected:
    // gtest calls this once before the suite's first test, so the tests below share one sweep and
    // one set of collected tables. Whatever a test adds or collects again in Out() is seen by the
    // tests after it.
    static void SetUpTestSuite() {
        work_ = new TempFolder();
        const Outcome sweep =
            Runner("sweep -a e-greedy,actor-critic -s 4,5 --epsilon 0.1,0.2 -o " + Out().string() +
                   " -- --ticks 300");
        ASSERT_EQ(sweep.status, 0) << sweep.output;
        // Two algorithms, two epsilons and two seeds cross to 8 runs. Actor-critic would make the
        // same run for either epsilon, so its two seeds run once each: 6 runs are made and 2 are
        // saved.
        ASSERT_NE(sweep.output.find("2 runs saved"), std::string::npos) << sweep.output;
        const Outcome collect = Runner("collect " + Out().string());
        ASSERT_EQ(collect.status, 0) << collect.output;
    }
    static void TearDownTestSuite() { delete work_; }
    static fs::path Out() { return work_->path() / "sweep"; }

    static TempFolder* work_;
};
TempFolder* Collect::work_ = nullptr;

// Every row of episodes.csv is a row of a run's own leader table, and the leader tables
// agree with the record files: swarm by swarm, the same lines in the same order.
TEST_F(Collect, EpisodeRowsAreTheRunsLeaderRecordsAndAgreeWithTheRecordFiles) {
    const auto rows = Rows(Out() / "episodes.csv");
    ASSERT_FALSE(rows.empty());
    const std::vector<std::string> columns{
        "run",    "algorithm",       "epsilon",     "alpha",          "discount_rate",
        "lambda", "beta",            "ticks",       "width",          "height",
        "scale",  "generate_agents", "kill_agents", "generate_adversaries", "seed",
        "tick",   "episode_ends",    "swarm",       "leader",         "summary",
        "mean_reward", "episode_reward", "rms"};
    ASSERT_EQ(rows[0], columns);

    // A multiset, because the order of rows between runs is not part of the check, while a row
    // that is lost or written twice still makes the two sides differ.
    std::multiset<std::vector<std::string>> expected;
    for (const auto& name : RunFolders(Out())) {
        const bool greedy = name.starts_with("e-greedy");
        // What a run was made with is read back from its folder name, as in e-greedy_eps0.2_seed5,
        // so the expected cells do not come from the table under test. Actor-critic does not read
        // epsilon, and its cell must be empty.
        const std::string epsilon = !greedy ? "" : name.find("_eps0.2_") != std::string::npos ? "0.2" : "0.1";
        const std::string seed = name.substr(name.rfind("seed") + 4);
        const auto table = Rows(Out() / name / "Run_Tables" / "leader_records.csv");
        ASSERT_FALSE(table.empty()) << name;
        // Keyed by the swarm's number as text, since each swarm has its own record files. The
        // lines are gathered in table order, so the later comparison checks their order too.
        std::map<std::string, std::vector<std::string>> swarmLines, rmsLines;
        for (std::size_t i = 1; i < table.size(); ++i) {
            const auto& t = table[i];  // tick, episode_ends, swarm, leader, summary, mean_reward, episode_reward, rms
            ASSERT_EQ(t.size(), 8u);
            // A row of episodes.csv is the run's name, its 13 point columns and its seed, followed
            // by the eight fields of the leader table unchanged. Cells of parameters the algorithm
            // does not read are empty: alpha and lambda for both, discount_rate and beta for
            // e-greedy, epsilon for actor-critic.
            expected.insert({name, greedy ? "e-greedy" : "actor-critic", epsilon, "", greedy ? "" : "0.1",
                             "", greedy ? "" : "0.1", "300", "1000", "700", "1", "on", "on", "on", seed,
                             t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]});
            // A line of SwarmData holds the summary and the mean reward with one space between
            // them, so the two fields are joined the same way to be compared as text, digit for
            // digit.
            swarmLines[t[2]].push_back(t[4] + " " + t[5]);
            if (greedy) rmsLines[t[2]].push_back(t[7]);
            // The rms field is filled for e-greedy and empty for actor-critic, in every row.
            EXPECT_EQ(t[7].empty(), !greedy);
        }
        for (const auto& [swarm, lines] : swarmLines) {
            EXPECT_EQ(RecordLines(Out() / name / "Program_Data" / ("SwarmData_" + swarm + ".txt")), lines)
                << name << " swarm " << swarm;
        }
        for (const auto& [swarm, lines] : rmsLines) {
            EXPECT_EQ(RecordLines(Out() / name / "Program_Data" / ("RMS_" + swarm + ".txt")), lines);
        }
    }
    const std::multiset<std::vector<std::string>> actual(rows.begin() + 1, rows.end());
    // Without a least size, two nearly empty sets would compare equal and the test would show
    // nothing.
    EXPECT_GT(expected.size(), 8u);
    EXPECT_EQ(actual, expected);
}

TEST_F(Collect, HeaderBlockStatesTheVersionTheDateAndEveryRunsCommand) {
    const auto lines = Lines(ReadText(Out() / "episodes.csv"));
    const Outcome version = Runner("--version");
    ASSERT_EQ(version.status, 0);
    EXPECT_TRUE(version.output.starts_with("ecosim-run ")) << version.output;
    // The program's output ends in a newline and a split line does not, hence the one added here.
    EXPECT_EQ(lines.at(0) + "\n", "# " + version.output);
    EXPECT_TRUE(lines.at(1).starts_with("# collected 20")) << lines.at(1);

    const auto names = RunFolders(Out());
    ASSERT_EQ(names.size(), 6u);
    std::vector<std::string> commands;
    for (const auto& name : names) {
        // The colon closes the name, so a run whose name merely begins with this one is not taken
        // for it.
        const std::string prefix = "# run " + name + ": ";
        const auto found = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.starts_with(prefix);
        });
        ASSERT_NE(found, lines.end()) << name;
        commands.push_back(found->substr(prefix.size()));
        EXPECT_TRUE(commands.back().starts_with("cd " + name + " && ")) << commands.back();
    }
    // A command, run from a copy of the output folder's layout, makes the same records again.
    TempFolder again;
    // The command starts by changing into the run's folder, relative to the output folder, so that
    // folder has to exist before the command can run anywhere else.
    fs::create_directories(again.path() / names[0]);
    const Outcome rerun = Shell("cd " + again.path().string() + " && " + commands[0]);
    ASSERT_EQ(rerun.status, 0) << commands[0] << "\n" << rerun.output;
    EXPECT_EQ(ReadFolder(again.path() / names[0] / "Program_Data"),
              ReadFolder(Out() / names[0] / "Program_Data"));
}

TEST_F(Collect, SummaryHasARowPerPointOverItsSeeds) {
    const auto rows = Rows(Out() / "summary.csv");
    // One row of names and three points: the six runs pooled over their two seeds.
    ASSERT_EQ(rows.size(), 1u + 3);
    const auto& names = rows[0];
    EXPECT_EQ(names.back(), "agents_alive_ci95");
    const std::vector<std::pair<std::string, std::string>> points{
        {"e-greedy", "0.1"}, {"e-greedy", "0.2"}, {"actor-critic", ""}};
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& row = rows[i + 1];
        EXPECT_EQ(row[0], points[i].first);
        EXPECT_EQ(row[Column(names, "epsilon")], points[i].second);
        EXPECT_EQ(row[Column(names, "seeds")], "2");
        // Every cell after the seed count must be a number, the confidence intervals included. Two
        // seeds are the fewest that give an interval, as one value has no deviation.
        for (std::size_t cell = Column(names, "seeds") + 1; cell < row.size(); ++cell) {
            EXPECT_TRUE(ParseDecimal(row[cell]).has_value()) << names[cell] << " '" << row[cell] << "'";
        }
    }
    // The episodes of e-greedy at epsilon 0.1 over seeds 4 and 5, from the runs' own summaries.
    double episodes = 0;
    for (const char* seed : {"4", "5"}) {
        const std::string marker =
            ReadText(Out() / ("e-greedy_eps0.1_seed" + std::string(seed)) / "run.json");
        const auto at = marker.find("episodes=");
        ASSERT_NE(at, std::string::npos);
        episodes += std::stod(marker.substr(at + 9));
    }
    // Exact equality works because the mean of two whole counts is a multiple of one half, which a
    // double holds exactly: 7 and 8 give 7.5. Row 1 is e-greedy at epsilon 0.1, by the order
    // checked above.
    EXPECT_EQ(*ParseDecimal(rows[1][Column(names, "episodes_mean")]), episodes / 2);
}

TEST_F(Collect, CurvesHaveAColumnPerAxisAndGoToTheEndOfTheRuns) {
    const auto rows = Rows(Out() / "curves.csv");
    const auto& names = rows.at(0);
    std::set<std::pair<std::string, std::string>> curves;
    double lastTick = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // A curve has a row per bin; the set reduces them to the points they belong to.
        curves.insert({rows[i][0], rows[i][Column(names, "epsilon")]});
        lastTick = std::max(lastTick, std::stod(rows[i][Column(names, "tick")]));
    }
    EXPECT_EQ(curves, (std::set<std::pair<std::string, std::string>>{
                          {"e-greedy", "0.1"}, {"e-greedy", "0.2"}, {"actor-critic", ""}}));
    EXPECT_EQ(lastTick, 300);  // bins of 100 ticks, the shortest, up to the runs' end

    // Written with --into a folder of its own, so the shared curves.csv against ticks is not
    // replaced.
    const Outcome byEpisodes = Runner("collect " + Out().string() + " --against episodes --into " +
                                      (Out() / "by-episodes").string());
    ASSERT_EQ(byEpisodes.status, 0) << byEpisodes.output;
    const auto episodeRows = Rows(Out() / "by-episodes" / "curves.csv");
    ASSERT_LT(Column(episodeRows.at(0), "episode_end"), episodeRows[0].size());
}

TEST_F(Collect, LeavesTheRunsFilesAsTheyWere) {
    const auto name = RunFolders(Out()).front();
    // The set-up has collected once already, so this compares the folders before and after a
    // repeated collect.
    const auto before = ReadFolder(Out() / name / "Program_Data");
    const auto tables = ReadFolder(Out() / name / "Run_Tables");
    ASSERT_EQ(Runner("collect " + Out().string()).status, 0);
    EXPECT_EQ(ReadFolder(Out() / name / "Program_Data"), before);
    EXPECT_EQ(ReadFolder(Out() / name / "Run_Tables"), tables);
}

TEST_F(Collect, PlotDrawsAPngWithEcosimPlotBesideTheRunner) {
    if (!fs::exists(fs::path(ECOSIM_RUNNER).parent_path() / "ecosim-plot")) {
        GTEST_SKIP() << "ecosim-plot is not built (no Qt 6 Charts)";
    }
    TempFolder into;
    // The display variables and the Qt platform choice are removed, so the picture has to be drawn
    // without a screen and without help from the caller's environment.
    const Outcome plot =
        Shell("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + std::string(ECOSIM_RUNNER) +
              " collect " + Out().string() + " --plot --into " + into.path().string());
    ASSERT_EQ(plot.status, 0) << plot.output;
    const std::string png = ReadText(into.path() / "learning-curves.png");
    // The eight bytes every PNG file starts with.
    EXPECT_TRUE(png.starts_with("\x89PNG\r\n\x1a\n"));
    EXPECT_GT(png.size(), 10000u);  // a chart, not an empty picture
}

TEST_F(Collect, PlotWithoutEcosimPlotSaysSoAndStillWritesTheTables) {
    TempFolder alone;
    // The plot program is looked for beside the runner, so a copy of the runner alone in a folder
    // does not find it, whether or not it was built.
    fs::copy_file(ECOSIM_RUNNER, alone.path() / "ecosim-run");
    const Outcome plot = Shell((alone.path() / "ecosim-run").string() + " collect " +
                               Out().string() + " --plot --into " + alone.path().string());
    // Status 1, not the 2 of a refused command: the tables were written and just the picture
    // failed.
    EXPECT_EQ(plot.status, 1);
    EXPECT_NE(plot.output.find("needs the program ecosim-plot beside ecosim-run"),
              std::string::npos)
        << plot.output;
    EXPECT_TRUE(fs::exists(alone.path() / "curves.csv"));
    EXPECT_FALSE(fs::exists(alone.path() / "learning-curves.png"));
}

// The options a sweep can vary besides the parameters are columns of their own, so that
// runs of another world or other population rules are never one point.
TEST(CollectColumns, ASweepOverScaleAndAPopulationSwitchTablesBoth) {
    TempFolder work;
    const fs::path out = work.path() / "sweep";
    const Outcome sweep = Runner("sweep -a q-learning -s 1,2 --scale 1,2 --kill-agents on,off -q -o " +
                                 out.string() + " -- --ticks 100");
    ASSERT_EQ(sweep.status, 0) << sweep.output;
    // Two scales, two switch settings and two seeds make 8 runs, which the summary pools into 4
    // points of two seeds each.
    EXPECT_EQ(RunFolders(out).size(), 8u);
    EXPECT_TRUE(fs::exists(out / "q-learning_eps0.1_alpha0.1_discount0.1_scale2_kill-off_seed1" /
                           "run.json"));
    const Outcome collect = Runner("collect " + out.string());
    ASSERT_EQ(collect.status, 0) << collect.output;
    const auto rows = Rows(out / "summary.csv");
    ASSERT_EQ(rows.size(), 1u + 4);
    std::set<std::pair<std::string, std::string>> points;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        points.insert({rows[i][Column(rows[0], "scale")], rows[i][Column(rows[0], "kill_agents")]});
        EXPECT_EQ(rows[i][Column(rows[0], "seeds")], "2");
    }
    // With four rows and four different pairs, each combination has exactly one row.
    EXPECT_EQ(points, (std::set<std::pair<std::string, std::string>>{
                          {"1", "on"}, {"1", "off"}, {"2", "on"}, {"2", "off"}}));
    // A scaled world has four times the agents: its rows say so through their own column.
    const std::string marker = ReadText(out / "q-learning_eps0.1_alpha0.1_discount0.1_scale2_kill-off_seed1" / "run.json");
    EXPECT_NE(marker.find("\"scale\": 2"), std::string::npos) << marker;
    EXPECT_NE(marker.find("\"kill_agents\": false"), std::string::npos) << marker;
}

TEST(CollectRefusals, WhatCannotBeCollectedIsSaidAndFailsTheCommand) {
    TempFolder work;
    const fs::path out = work.path() / "sweep";
    // Runs with and without --reference: the same numbers, but no column would tell them apart.
    ASSERT_EQ(Runner("sweep -a 0 -s 1 -q -o " + out.string() + " -- --ticks 50").status, 0);
    // The second sweep goes into the same output folder with another seed, so collect finds both
    // runs together.
    ASSERT_EQ(Runner("sweep -a 0 -s 2 -q -o " + out.string() + " -- --ticks 50 --reference").status, 0);
    const Outcome unlike = Runner("collect " + out.string());
    EXPECT_EQ(unlike.status, 2);
    EXPECT_NE(unlike.output.find("differ in --reference"), std::string::npos) << unlike.output;
    // The refusal comes before any table is written, so no curves.csv is left behind.
    EXPECT_FALSE(fs::exists(out / "curves.csv"));

    // Runs without records: said, and no success.
    const fs::path bare = work.path() / "bare";
    ASSERT_EQ(Runner("sweep -a 0 -s 1,2 -q -o " + bare.string() + " -- --ticks 50 --no-records").status, 0);
    const Outcome none = Runner("collect " + bare.string());
    EXPECT_EQ(none.status, 2);
    // Two things are said: why the runs were left out, and that nothing remained to collect.
    EXPECT_NE(none.output.find("made with --no-records"), std::string::npos) << none.output;
    EXPECT_NE(none.output.find("no finished run with records"), std::string::npos) << none.output;

    TempFolder empty;
    // A run folder without a run.json, as a run that did not finish would leave, is named as left
    // out rather than passed over in silence.
    fs::create_directories(empty.path() / "stopped-run" / "Program_Data");
    const Outcome collect = Runner("collect " + empty.path().string());
    EXPECT_EQ(collect.status, 2);
    EXPECT_NE(collect.output.find("left out stopped-run"), std::string::npos) << collect.output;
    EXPECT_EQ(Runner("collect /nonexistent/ecosim").status, 2);
    EXPECT_EQ(Runner("collect " + out.string() + " --against years").status, 2);
}

}  // namespace
}  // namespace ecosim::sweeptest
