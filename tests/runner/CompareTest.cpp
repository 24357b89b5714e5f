// collect's per_seed.csv and ecosim-run compare on a small sweep: the late window as asked,
// the three tables, and what is refused. The statistics themselves are checked by hand in
// tests/analysis and against SciPy in tests/python/test_compare.py.

#include <gtest/gtest.h>

#include "analysis/Csv.h"
#include "common/NumberText.h"
#include "tests/runner/SweepTestKit.h"

namespace ecosim::test {
namespace {

// Drives the built runner through sweep, collect and compare on one temporary folder, in that
// order, since each command reads what the one before it wrote there. The tables are read back
// from disk, and fields are looked up by column name. The refusals come last and reuse the sweep's
// tables, partly through a second folder whose per_seed.csv is replaced.
std::vector<std::vector<std::string>> Rows(const fs::path& table) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : Lines(ReadText(table))) {
        if (!line.starts_with("#")) rows.push_back(SplitCsvLine(line));
    }
    return rows;
}

// A name that is absent gives names.size(), one past the last field, so ask only for columns the
// table has.
std::size_t Column(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

TEST(Compare, PerSeedRowsAndEveryPairOfPoints) {
    TempFolder work;
    const fs::path out = work.path() / "sweep";
    ASSERT_EQ(Runner("sweep -a q-learning,actor-critic -s 1-3 --epsilon 0.1,0.3 -q -o " + out.string() +
                     " -- --ticks 200 --records swarm").status, 0);
    ASSERT_EQ(Runner("collect " + out.string()).status, 0);
    auto rows = Rows(out / "per_seed.csv");
    // Three points times three seeds: q-learning at epsilon 0.1 and at 0.3, and actor-critic once,
    // because it does not read epsilon.
    ASSERT_EQ(rows.size(), 1u + 9);
    const auto names = rows[0];
    // Counted from the end, as the columns that describe the point stand before these seven.
    EXPECT_EQ(std::vector<std::string>(names.end() - 7, names.end()),
              (std::vector<std::string>{"seed", "late_from", "late_records", "late_mean_reward", "auc",
                                        "final_episode_reward", "episode_ends"}));
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][Column(names, "late_from")], "150") << "the last quarter of 200 ticks";
        EXPECT_TRUE(ParseDecimal(rows[i][Column(names, "auc")]).has_value()) << rows[i][0];
    }
    // Actor-critic's epsilon cell is empty, which pandas reads as NaN, and its groupby drops NaN
    // keys by default.
    EXPECT_NE(ReadText(out / "per_seed.csv").find("dropna=False"), std::string::npos)
        << "the header says how pandas keeps actor-critic's rows";

    // --into keeps the sweep's own per_seed.csv as it was, for the comparison of windows below and
    // for compare.
    ASSERT_EQ(Runner("collect " + out.string() + " --late 20 --into " + (work / "late20")).status, 0);
    rows = Rows(work.path() / "late20" / "per_seed.csv");
    EXPECT_EQ(rows[1][Column(names, "late_from")], "20");
    // Row 1 is the same run in both tables; the window from tick 20 contains the one from 150, so
    // it must hold more records.
    EXPECT_GT(std::stoi(rows[1][Column(names, "late_records")]),
              std::stoi(Rows(out / "per_seed.csv")[1][Column(names, "late_records")]));

    const Outcome compare = Runner("compare " + out.string() + " --measure auc");
    ASSERT_EQ(compare.status, 0) << compare.output;
    const auto pairs = Rows(out / "compare.csv");
    // Three points make 3 * 2 / 2 = 3 unordered pairs.
    ASSERT_EQ(pairs.size(), 1u + 3);
    EXPECT_EQ(pairs[1][Column(pairs[0], "a")], "q-learning epsilon=0.1");
    EXPECT_EQ(pairs[1][Column(pairs[0], "b")], "q-learning epsilon=0.3");
    EXPECT_EQ(pairs[3][Column(pairs[0], "b")], "actor-critic");
    EXPECT_EQ(pairs[3][Column(pairs[0], "measure")], "auc");
    EXPECT_NE(compare.output.find("| q-learning epsilon=0.1 | actor-critic |"), std::string::npos)
        << compare.output;
    EXPECT_NE(ReadText(out / "compare.md").find("| A | B |"), std::string::npos);
    EXPECT_NE(ReadText(out / "compare.tex").find("\\bottomrule"), std::string::npos);
    EXPECT_NE(ReadText(out / "compare.csv").find("# compared from "), std::string::npos);

    const struct {
        std::string arguments, said;
    } refused[] = {
        {"compare " + (work / "nothing"), "'ecosim-run collect"},
        {"compare " + out.string() + " --measure speed", "--measure: 'speed' is none of late_mean_reward, auc"},
        {"compare", "DIR is required"},
        {"collect " + out.string() + " --late soon", "--late: 'soon' is not a whole number of ticks"},
    };
    for (const auto& r : refused) {
        const Outcome outcome = Runner(r.arguments);
        EXPECT_EQ(outcome.status, 2) << r.arguments;
        EXPECT_NE(outcome.output.find(r.said), std::string::npos) << r.arguments << ": " << outcome.output;
    }
    // One point: nothing to compare it with. Another table: not collect's per_seed.csv.
    TempFolder one;
    fs::copy_file(out / "per_seed.csv", one.path() / "per_seed.csv");
    {
        const auto lines = Lines(ReadText(out / "per_seed.csv"));
        // The inner block closes this stream, so the rows are on disk before the runner, a
        // separate process, opens the file.
        std::ofstream cut(one.path() / "per_seed.csv", std::ios::trunc);
        for (const auto& line : lines) {
            // Keeps the comments, the column names and actor-critic's three seeds: several rows,
            // but a single point.
            if (line.starts_with("#") || line.starts_with("run,") || line.starts_with("actor-critic")) cut << line << '\n';
        }
    }
    Outcome outcome = Runner("compare " + one.path().string());
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.output.find("holds one point"), std::string::npos) << outcome.output;
    // The cut table is already there, and without overwrite_existing copy_file would throw.
    fs::copy_file(out / "summary.csv", one.path() / "per_seed.csv", fs::copy_options::overwrite_existing);
    outcome = Runner("compare " + one.path().string());
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.output.find("is not collect's per_seed.csv"), std::string::npos) << outcome.output;
}

}  // namespace
}  // namespace ecosim::test
