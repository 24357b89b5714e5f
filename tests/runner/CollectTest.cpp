// ecosim-run collect on a small sweep: the tables' columns and rows against the record
// files, the header block, the picture, and a clear word when ecosim-plot is missing.

#include <gtest/gtest.h>

#include <set>

#include "common/NumberText.h"
#include "analysis/Csv.h"
#include "tests/runner/SweepTestKit.h"

namespace ecosim::sweeptest {
namespace {

// Made once: two algorithms, one with RMS records and one without, two seeds each.
class Collect : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        work_ = new TempFolder();
        const Outcome sweep =
            Runner("sweep -a e-greedy,actor-critic -s 4,5 --alpha 0.1,0.2 -q -o " + Out().string() +
                   " -- --ticks 300");
        ASSERT_EQ(sweep.status, 0) << sweep.output;
        const Outcome collect = Runner("collect " + Out().string());
        ASSERT_EQ(collect.status, 0) << collect.output;
    }
    static void TearDownTestSuite() { delete work_; }
    static fs::path Out() { return work_->path() / "sweep"; }

    // The table's lines that are not comments, split into fields.
    static std::vector<std::vector<std::string>> Rows(const std::string& table) {
        std::vector<std::vector<std::string>> rows;
        for (const auto& line : Lines(ReadText(Out() / table))) {
            if (!line.starts_with("#")) rows.push_back(SplitCsvLine(line));
        }
        return rows;
    }

    static TempFolder* work_;
};
TempFolder* Collect::work_ = nullptr;

TEST_F(Collect, EpisodeTableHasARowPerRunSwarmAndRecordWithTheRecordTexts) {
    const auto rows = Rows("episodes.csv");
    ASSERT_FALSE(rows.empty());
    const std::vector<std::string> columns{
        "run",   "algorithm", "epsilon", "alpha", "discount_rate", "lambda",  "beta",        "seed",
        "width", "height",    "ticks",   "swarm", "episode",       "summary", "mean_reward", "rms"};
    ASSERT_EQ(rows[0], columns);

    // Rebuild every row from the record files themselves.
    std::multiset<std::vector<std::string>> expected;
    for (const auto& name : RunFolders(Out())) {
        const bool hasRms = name.starts_with("e-greedy");
        const std::string alpha = name.find("_alpha0.2_") != std::string::npos ? "0.2" : "0.1";
        const std::string seed = name.substr(name.rfind("seed") + 4);
        for (const auto& [file, content] : ReadFolder(Out() / name / "Program_Data")) {
            if (!file.starts_with("SwarmData_")) continue;
            const std::string swarm = file.substr(10, file.size() - 14);
            const auto rms =
                Lines(ReadText(Out() / name / "Program_Data" / ("RMS_" + swarm + ".txt")));
            EXPECT_EQ(fs::exists(Out() / name / "Program_Data" / ("RMS_" + swarm + ".txt")), hasRms)
                << name;
            const auto lines = Lines(content);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                ASSERT_TRUE(lines[i].ends_with("\r"));
                const std::string line = lines[i].substr(0, lines[i].size() - 1);
                const auto space = line.find(' ');
                std::string rmsText = hasRms ? rms.at(i) : "";
                if (!rmsText.empty()) rmsText.pop_back();  // its CR
                expected.insert({name, name.substr(0, name.find('_')), "0.1", alpha, "0.1", "0.9",
                                 "0.1", seed, "1000", "700", "300", swarm, std::to_string(i + 1),
                                 line.substr(0, space), line.substr(space + 1), rmsText});
            }
        }
    }
    const std::multiset<std::vector<std::string>> actual(rows.begin() + 1, rows.end());
    EXPECT_GT(expected.size(), 8u);
    EXPECT_EQ(actual, expected);
}

TEST_F(Collect, HeaderBlockStatesTheVersionTheDateAndEveryRunsCommand) {
    const auto lines = Lines(ReadText(Out() / "episodes.csv"));
    const Outcome version = Runner("--version");
    ASSERT_EQ(version.status, 0);
    EXPECT_TRUE(version.output.starts_with("ecosim-run ")) << version.output;
    EXPECT_NE(version.output.find(" (commit "), std::string::npos) << version.output;
    EXPECT_EQ(lines.at(0) + "\n", "# " + version.output);
    EXPECT_TRUE(lines.at(1).starts_with("# collected 20")) << lines.at(1);

    const auto names = RunFolders(Out());
    ASSERT_EQ(names.size(), 8u);
    std::vector<std::string> commands;
    for (const auto& name : names) {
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
    fs::create_directories(again.path() / names[0]);
    const Outcome rerun = Shell("cd " + again.path().string() + " && " + commands[0]);
    ASSERT_EQ(rerun.status, 0) << commands[0] << "\n" << rerun.output;
    EXPECT_EQ(ReadFolder(again.path() / names[0] / "Program_Data"),
              ReadFolder(Out() / names[0] / "Program_Data"));
}

TEST_F(Collect, SummaryHasARowPerPointOverItsSeeds) {
    const auto rows = Rows("summary.csv");
    ASSERT_EQ(rows.size(), 1u + 4);
    const std::vector<std::string> columns{"algorithm",
                                           "epsilon",
                                           "alpha",
                                           "discount_rate",
                                           "lambda",
                                           "beta",
                                           "width",
                                           "height",
                                           "ticks",
                                           "seeds",
                                           "final_mean_reward_mean",
                                           "final_mean_reward_sd",
                                           "episodes_mean",
                                           "episodes_sd",
                                           "agents_alive_mean",
                                           "agents_alive_sd"};
    EXPECT_EQ(rows[0], columns);
    const std::vector<std::pair<std::string, std::string>> points{
        {"e-greedy", "0.1"}, {"e-greedy", "0.2"}, {"actor-critic", "0.1"}, {"actor-critic", "0.2"}};
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& row = rows[i + 1];
        EXPECT_EQ(row[0], points[i].first);
        EXPECT_EQ(row[2], points[i].second);
        EXPECT_EQ(row[9], "2");
        for (std::size_t cell = 10; cell < row.size(); ++cell) {
            EXPECT_TRUE(ParseDecimal(row[cell]).has_value())
                << columns[cell] << " '" << row[cell] << "'";
        }
    }
    // The episodes of e-greedy at alpha 0.1 over seeds 4 and 5, from the runs' own summaries.
    double episodes = 0;
    for (const char* seed : {"4", "5"}) {
        const std::string marker = ReadText(
            Out() /
            ("e-greedy_eps0.1_alpha0.1_discount0.1_lambda0.9_beta0.1_seed" + std::string(seed)) /
            "run.json");
        const auto at = marker.find("episodes=");
        ASSERT_NE(at, std::string::npos);
        episodes += std::stod(marker.substr(at + 9));
    }
    EXPECT_EQ(*ParseDecimal(rows[1][12]), episodes / 2);
}

TEST_F(Collect, CurvesHaveALinePerPointLabelledByWhatVaries) {
    std::set<std::string> labels;
    for (const auto& row : Rows("curves.csv")) labels.insert(row.at(0));
    EXPECT_EQ(labels, (std::set<std::string>{"curve", "e-greedy alpha=0.1", "e-greedy alpha=0.2",
                                             "actor-critic alpha=0.1", "actor-critic alpha=0.2"}));
}

TEST_F(Collect, LeavesTheRecordFilesAsTheyWere) {
    const auto name = RunFolders(Out()).front();
    const auto before = ReadFolder(Out() / name / "Program_Data");
    ASSERT_EQ(Runner("collect " + Out().string()).status, 0);
    EXPECT_EQ(ReadFolder(Out() / name / "Program_Data"), before);
}

TEST_F(Collect, PlotDrawsAPngWithEcosimPlotBesideTheRunner) {
    if (!fs::exists(fs::path(ECOSIM_RUNNER).parent_path() / "ecosim-plot")) {
        GTEST_SKIP() << "ecosim-plot is not built (no Qt 6 Charts)";
    }
    TempFolder into;
    const Outcome plot =
        Shell("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + std::string(ECOSIM_RUNNER) +
              " collect " + Out().string() + " --plot --into " + into.path().string());
    ASSERT_EQ(plot.status, 0) << plot.output;
    const std::string png = ReadText(into.path() / "learning-curves.png");
    EXPECT_TRUE(png.starts_with("\x89PNG\r\n\x1a\n"));
    EXPECT_GT(png.size(), 10000u);  // a chart, not an empty picture
}

TEST_F(Collect, PlotWithoutEcosimPlotSaysSoAndStillWritesTheTables) {
    TempFolder alone;
    fs::copy_file(ECOSIM_RUNNER, alone.path() / "ecosim-run");
    const Outcome plot = Shell((alone.path() / "ecosim-run").string() + " collect " +
                               Out().string() + " --plot --into " + alone.path().string());
    EXPECT_EQ(plot.status, 1);
    EXPECT_NE(plot.output.find("needs the program ecosim-plot beside ecosim-run"),
              std::string::npos)
        << plot.output;
    EXPECT_TRUE(fs::exists(alone.path() / "curves.csv"));
    EXPECT_FALSE(fs::exists(alone.path() / "learning-curves.png"));
}

TEST(CollectRefusals, NothingToCollect) {
    TempFolder empty;
    fs::create_directories(empty.path() / "stopped-run" / "Program_Data");
    const Outcome collect = Runner("collect " + empty.path().string());
    EXPECT_EQ(collect.status, 2);
    EXPECT_NE(collect.output.find("left out stopped-run"), std::string::npos) << collect.output;
    EXPECT_NE(collect.output.find("no finished run"), std::string::npos) << collect.output;
    EXPECT_EQ(Runner("collect /nonexistent/ecosim").status, 2);
}

}  // namespace
}  // namespace ecosim::sweeptest
