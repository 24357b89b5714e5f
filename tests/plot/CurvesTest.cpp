// What ecosim-plot shows of a curve table, and what it writes: real PNG, SVG and PDF.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "analysis/Csv.h"
#include "plot/CurveDisplay.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;

// Lists may differ in length, which is how a test models replicates that end early; OverReplicates
// reduces each list to the statistics of one point.
Curve CurveOf(std::vector<std::pair<double, std::vector<double>>> valuesAtX) {
    Curve curve{{"q-learning"}, "q-learning", {}};
    for (const auto& [x, values] : valuesAtX) curve.points.push_back({x, OverReplicates(values)});
    return curve;
}

// Every point to the end of the longest replicate; the band as chosen, none where one
// replicate is left; a band broken where it has no width.
TEST(CurveDisplay, DrawsEveryReplicateToItsEndWithTheChosenBand) {
    const Curve curve = CurveOf({{100, {1, 2, 6}}, {200, {1, 3}}, {300, {-1}}, {400, {2, 4}}});
    // The 400 is the most points to keep, not the x of the last one. Four points lie under it, so
    // none are merged.
    const ShownCurve ci = CurveForDisplay(curve, Band::Ci95, 400);
    ASSERT_EQ(ci.points.size(), 4u);
    EXPECT_EQ(ci.points.back().x, 400);
    // Values 1, 2, 6 have mean 3 and squared deviations 4 + 1 + 9 = 14, so the variance is 14 / 2
    // = 7 and the standard error sqrt(7 / 3). The factor is Student's two-sided 95% quantile for 2
    // degrees of freedom; the normal 1.96 would fail here.
    EXPECT_NEAR(ci.points[0].halfWidth, 4.302652730 * std::sqrt(7.0 / 3), 1e-8);
    EXPECT_NEAR(CurveForDisplay(curve, Band::Se, 400).points[0].halfWidth, std::sqrt(7.0 / 3), 1e-12);
    EXPECT_NEAR(CurveForDisplay(curve, Band::Sd, 400).points[0].halfWidth, std::sqrt(7.0), 1e-12);
    // A single replicate has no spread, and its width is NaN rather than 0. That splits the band:
    // x = 100 and 200 form one stretch, 400 the other.
    EXPECT_TRUE(std::isnan(ci.points[2].halfWidth));
    const auto stretches = BandStretches(ci);
    ASSERT_EQ(stretches.size(), 2u);
    EXPECT_EQ(stretches[0].size(), 2u);
    EXPECT_EQ(stretches[1].front().x, 400);

    // Thinned to at most 400 points, each the mean of a run of consecutive points.
    Curve loud{{"e-greedy"}, "e-greedy", {}};
    // The mean is 0.5 at odd x and 0 at even x. Thinning 1200 points to 400 takes runs of three: x
    // = 1, 2, 3 becomes x = 2 with mean (0.5 + 0 + 0.5) / 3, and 1198 to 1200 becomes 1199.
    for (int x = 1; x <= 1200; ++x) loud.points.push_back({double(x), OverReplicates({double(x % 2), 0.0})});
    const ShownCurve thinned = CurveForDisplay(loud, Band::Sd, 400);
    ASSERT_EQ(thinned.points.size(), 400u);
    EXPECT_DOUBLE_EQ(thinned.points[0].x, 2);
    EXPECT_DOUBLE_EQ(thinned.points[0].mean, 1.0 / 3);
    EXPECT_DOUBLE_EQ(thinned.points.back().x, 1199);
}

TEST(CurveDisplay, AxisTicksAreRoundAndNeverNegativeZero) {
    const struct {
        double low, high;
        std::vector<std::string> labels;
    } cases[] = {
        // A value a hair below zero, as a sum of rewards gives: "0.0", never "-0.0".
        {-1e-17, 0.37, {"0.0", "0.1", "0.2", "0.3", "0.4"}},
        {-0.3, 0.29, {"-0.3", "-0.2", "-0.1", "0.0", "0.1", "0.2", "0.3"}},
        {0, 3000, {"0", "500", "1000", "1500", "2000", "2500", "3000"}},
        {0.5, 0.5, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},  // one value: room around it
    };
    for (const auto& c : cases) {
        const AxisTicks ticks = NiceTicks(c.low, c.high, 7);
        EXPECT_EQ(ticks.labels, c.labels) << c.low << " " << c.high;
        // The tolerance admits the first case, where the lowest tick is 0 although the data start
        // at -1e-17.
        EXPECT_LE(ticks.first, c.low + 1e-12);
        EXPECT_GE(ticks.last, c.high);
    }
}

TEST(CurveDisplay, TwelveCurvesDifferInColourOrDash) {
    std::set<std::pair<unsigned, int>> styles;
    // The set drops duplicates, so a size of 28 means no two of the first 28 curves share both
    // colour and dash. The first seven must differ by colour alone.
    for (std::size_t i = 0; i < 28; ++i) styles.insert({StyleOfCurve(i).rgb, StyleOfCurve(i).dash});
    EXPECT_EQ(styles.size(), 28u);
    std::set<unsigned> colours;
    for (std::size_t i = 0; i < 7; ++i) colours.insert(StyleOfCurve(i).rgb);
    EXPECT_EQ(colours.size(), 7u);
    EXPECT_EQ(colours.count(0xE69F00), 1u);  // Okabe-Ito's orange, not a second red
}

// Binary mode keeps CR and LF bytes as they are, which the PNG signature check needs. A file that
// cannot be opened reads as an empty string, so the content checks then fail.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Runs the plot program through the shell with the display variables removed, so it has to work
// without a screen. The arguments are split by the shell at spaces. Returns the exit code, or -1
// if the command did not exit normally.
int Plot(const std::string& arguments) {
    const int raw = std::system(("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                 std::string(ECOSIM_PLOT) + " " + arguments + " 2>&1").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The picture's form follows its name, and each file is what it says, by its content.
TEST(EcosimPlot, WritesRealPngSvgAndPdfByTheirNames) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("ecosim-plot-test-" + std::to_string(getpid()));
    fs::create_directories(folder);
    {
        // The inner block closes the stream, so the whole table is on disk before the plot program
        // reads it.
        std::ofstream table(folder / "curves.csv");
        CsvWriter csv(table);
        csv.Comment("ecosim-run test");
        WriteCurveColumns(csv, {"algorithm", "measure"}, kTickColumn);
        for (const char* algorithm : {"q-learning", "sarsa"}) {
            for (int x = 100; x <= 1000; x += 100) {
                WriteCurveRow(csv, {algorithm, "episode_reward"}, x,
                              OverReplicates({x / 1000.0, x / 2000.0, 0.1}));
            }
        }
    }
    const std::string curves = (folder / "curves.csv").string();
    ASSERT_EQ(Plot(curves + " " + (folder / "p.png").string()), 0);
    EXPECT_TRUE(Read(folder / "p.png").starts_with("\x89PNG\r\n\x1a\n"));

    ASSERT_EQ(Plot(curves + " " + (folder / "p.svg").string() + " --band se"), 0);
    const std::string svg = Read(folder / "p.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("<path"), std::string::npos) << "drawn as vectors";
    EXPECT_NE(svg.find("q-learning"), std::string::npos) << "the legend as text";
    EXPECT_EQ(svg.find("<image"), std::string::npos) << "no picture inside";

    ASSERT_EQ(Plot(curves + " " + (folder / "p.PDF").string() + " --size 800x500"), 0);
    const std::string pdf = Read(folder / "p.PDF");
    EXPECT_TRUE(pdf.starts_with("%PDF-1.")) << pdf.substr(0, 20);
    // PDF lengths are in points, 72 to the inch: 800 * 72 / 96 = 600 and 500 * 72 / 96 = 375.
    EXPECT_NE(pdf.find("/MediaBox [0 0 600.000000 375.000000]"), std::string::npos)
        << "800x500 at 96 per inch";
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);

    // An unsupported extension, an unknown band and a missing table must each end with exit code
    // 2, which also tells a refusal from a crash.
    for (const std::string& refused : {curves + " " + (folder / "p.jpg").string(),
                                       curves + " " + (folder / "p.png").string() + " --band ci90",
                                       (folder / "missing.csv").string() + " x.png"}) {
        EXPECT_EQ(Plot(refused), 2) << refused;
    }
    EXPECT_EQ(Plot("--version"), 0);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace ecosim
