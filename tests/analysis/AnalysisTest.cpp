// Statistics over replicates, the CSV fields and the curve table between collect and
// ecosim-plot.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/Csv.h"
#include "analysis/CurveTable.h"
#include "analysis/ReplicateStatistics.h"

namespace ecosim {
namespace {

// Checks replicate summaries against values worked out by hand, then the CSV text, then a curve
// table written to a temporary file and read back. The tests share no state, but the last builds
// on what the others check: its rows hold summaries from OverReplicates and go out through
// CsvWriter. ExpectSame compares the doubles, because an undefined statistic is NaN, which equals
// nothing, itself included, and a plain comparison would fail on it.
void ExpectSame(double actual, double expected, const char* what) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what << ": " << actual;
    } else {
        // The tolerance is relative above 1 and absolute below: an expected 12.7 may be off by
        // 1.27e-8, an expected 0.5 by 1e-9.
        EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::abs(expected))) << what;
    }
}

// By hand: for 1, 2, 3, 6 the mean is 3, the deviations -2, -1, 0, 3, so sd = sqrt(14/3);
// se = sd / 2; and t(0.975, 3 degrees of freedom) = 3.182446305 from the tables.
TEST(ReplicateStatistics, MeanSpreadsAndTheNinetyFivePercentBandByHand) {
    const double none = std::nan("");
    const double sd4 = std::sqrt(14.0 / 3);
    const struct {
        // A NaN among the values is left out: {1, none, 3} counts 2 and has mean 2. One value has
        // a mean but no spread, since the divisor n - 1 would be 0.
        std::vector<double> values;
        double mean, sd, se, ci95;
        int count;
    } cases[] = {
        {{1, 2, 3, 6}, 3, sd4, sd4 / 2, 3.182446305 * sd4 / 2, 4},
        // Two values: t(0.975, 1) = 12.70620474.
        {{1, none, 3}, 2, std::sqrt(2.0), 1, 12.70620474, 2},
        {{1.5}, 1.5, none, none, none, 1},
        {{none}, none, none, none, none, 0},
        {{}, none, none, none, none, 0},
    };
    for (const auto& c : cases) {
        const ReplicateSummary s = OverReplicates(c.values);
        EXPECT_EQ(s.count, c.count);
        ExpectSame(s.mean, c.mean, "mean");
        ExpectSame(s.sd, c.sd, "sd");
        ExpectSame(s.se, c.se, "se");
        ExpectSame(s.ci95, c.ci95, "ci95");
        ExpectSame(HalfWidth(s, Band::Sd), c.sd, "sd band");
        ExpectSame(HalfWidth(s, Band::Ci95), c.ci95, "ci95 band");
    }
    // The argument is the degrees of freedom, one less than the count: 30 belongs to 31 values.
    EXPECT_NEAR(StudentT975(30), 2.042272456, 1e-8);
    EXPECT_EQ(ParseBand("se"), Band::Se);
    EXPECT_FALSE(ParseBand("ci90").has_value());
}

TEST(Csv, FieldsReadBackAsWritten) {
    // The empty field must survive as a field of its own, or those after it would shift left by
    // one.
    const std::vector<std::string> fields{"plain", "a,b", "say \"hi\"",
                                          "",      "0.5", "e-greedy alpha=0.1"};
    std::ostringstream out;
    CsvWriter(out).Row(fields);
    EXPECT_EQ(out.str(), "plain,\"a,b\",\"say \"\"hi\"\"\",,0.5,e-greedy alpha=0.1\n");
    std::string line = out.str();
    line.pop_back();
    EXPECT_EQ(SplitCsvLine(line), fields);

    std::ostringstream comment;
    // Each line of the text needs its own mark, or the second would read as a row of data.
    CsvWriter(comment).Comment("two\nlines");
    EXPECT_EQ(comment.str(), "# two\n# lines\n");
}

// Curves come back as written, in the order of their first rows, labelled by what differs
// between them; a parameter that an algorithm does not read (empty) stays out of its label.
TEST(CurveTable, ReadsBackWhatCollectWritesAndLabelsByWhatDiffers) {
    const auto path = std::filesystem::temp_directory_path() / "ecosim-curve-table-test.csv";
    {
        // The enclosing block closes the stream, and so flushes it, before ReadCurveTable opens
        // the same path.
        std::ofstream file(path);
        CsvWriter csv(file);
        csv.Comment("ecosim-run 0.1.0 (commit x)");
        WriteCurveColumns(csv, {"algorithm", "epsilon", "ticks"}, kTickColumn);
        WriteCurveRow(csv, {"q-learning", "0.05", "300"}, 100, OverReplicates({1, 2, 3, 6}));
        WriteCurveRow(csv, {"actor-critic", "", "300"}, 100, OverReplicates({0.5}));
        // The key equals the first row's, so this is that curve's second point although another
        // curve's row lies between: four rows, three curves.
        WriteCurveRow(csv, {"q-learning", "0.05", "300"}, 200, OverReplicates({2, 4}));
        WriteCurveRow(csv, {"q-learning", "0.2", "300"}, 100, OverReplicates({1, 1}));
    }
    CurveTable table;
    std::string problem;
    ASSERT_TRUE(ReadCurveTable(path.string(), table, problem)) << problem;
    EXPECT_EQ(table.xColumn, "tick");
    EXPECT_EQ(table.keyColumns, (std::vector<std::string>{"algorithm", "epsilon", "ticks"}));
    ASSERT_EQ(table.curves.size(), 3u);
    EXPECT_EQ(table.curves[0].label, "q-learning epsilon=0.05");
    EXPECT_EQ(table.curves[1].label, "actor-critic");
    EXPECT_EQ(table.curves[2].label, "q-learning epsilon=0.2");
    ASSERT_EQ(table.curves[0].points.size(), 2u);
    EXPECT_EQ(table.curves[0].points[1].x, 200);
    EXPECT_EQ(table.curves[0].points[0].stats.count, 4);
    // The value has been through decimal text, so the tolerance is wider than that of ExpectSame.
    EXPECT_NEAR(table.curves[0].points[0].stats.ci95, 3.182446305 * std::sqrt(14.0 / 3) / 2, 1e-5);
    EXPECT_TRUE(std::isnan(table.curves[1].points[0].stats.sd));

    std::ofstream(path) << "curve,episode,seeds,mean_reward,sd\nsarsa,1,2,0.5,0.1\n";
    EXPECT_FALSE(ReadCurveTable(path.string(), table, problem));
    // The new header has episode but no episode_end, and the refusal must name the missing column.
    EXPECT_NE(problem.find("episode_end"), std::string::npos) << problem;
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace ecosim
