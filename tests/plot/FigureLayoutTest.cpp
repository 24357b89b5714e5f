// Where a figure's parts go: sizes, wrapping, ticks, panels and the legend, with a font
// whose letters are all as wide, so that each case can be checked by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "analysis/CurveTable.h"
#include "plot/CurveDisplay.h"
#include "plot/Facets.h"
#include "plot/FigureLayout.h"
#include "plot/FigureSize.h"

namespace ecosim {
namespace {

// Every character 0.6 of the size wide, as DejaVu Sans's digits are about.
TextMetrics EvenFont() {
    TextMetrics metrics;
    metrics.width = [](std::string_view text, double size) { return 0.6 * size * static_cast<double>(text.size()); };
    metrics.lineHeight = 1.17;
    metrics.ascent = 0.93;
    return metrics;
}

// Each size is checked both in points, 72 to the inch, and in pixels. Lengths with a physical unit
// become pixels at the 300 per inch passed in, rounded to the nearest: 89 mm is 1051.18, so 1051,
// and 60 mm is 708.66, so 709. Pixels become points at 96 per inch whatever that argument says:
// 500 * 72 / 96 = 375.
TEST(FigureSize, ReadsPhysicalUnitsAndPixels) {
    const struct {
        const char* text;
        double widthPoints, heightPoints;
        int widthPixels, heightPixels;
        // True only where both sides are in pixels; the mixed case 7inx320px counts as physical,
        // though its height stays exactly 320 pixels.
        bool inPixels;
    } cases[] = {
        {"3.5inx2.5in", 252, 180, 1050, 750, false},  // at 300 per inch
        {"89mmx60mm", 89 / 25.4 * 72, 60 / 25.4 * 72, 1051, 709, false},
        {"89x60mm", 89 / 25.4 * 72, 60 / 25.4 * 72, 1051, 709, false},  // one unit for both
        {"8.9x6cm", 89 / 25.4 * 72, 60 / 25.4 * 72, 1051, 709, false},
        {"252ptx180pt", 252, 180, 1050, 750, false},
        {"500x320", 375, 240, 500, 320, true},  // pixels at 96 per inch
        {"500pxx320px", 375, 240, 500, 320, true},
        {"7inx320px", 504, 240, 2100, 320, false},
    };
    std::string problem;
    for (const auto& c : cases) {
        const auto size = ParseFigureSize(c.text, 300, problem);
        // An ASSERT, because the lines below dereference size.
        ASSERT_TRUE(size) << c.text << ": " << problem;
        EXPECT_NEAR(size->widthPoints, c.widthPoints, 1e-9) << c.text;
        EXPECT_NEAR(size->heightPoints, c.heightPoints, 1e-9) << c.text;
        EXPECT_EQ(size->widthPixels, c.widthPixels) << c.text;
        EXPECT_EQ(size->heightPixels, c.heightPixels) << c.text;
        EXPECT_EQ(size->givenInPixels, c.inPixels) << c.text;
    }
    // A PDF page has whole points: 89 mm is 252.28 of them.
    EXPECT_EQ(InWholePoints(*ParseFigureSize("89x60mm", 300, problem)).widthPoints, 252);

    // These lack a side or a number, have an unknown unit, a sign, an exponent or a stray x, or
    // are out of range. The lower bound is close: 95 pixels are 71.25 points and refused as a
    // width, while the test below reads a width of 1 inch, 72 points.
    for (const char* refused : {"", "3.5in", "3.5inx", "x2.5in", "3.5ftx2in", "-3x2in", "0x0",
                                "1e3x200", "3.5inx2.5inx", "0.5inx0.5in", "300x300in", "95x400"}) {
        EXPECT_FALSE(ParseFigureSize(refused, 300, problem)) << refused;
        EXPECT_FALSE(problem.empty()) << refused;
    }
    // The limit on pixels depends on the resolution as well as the size: 60 inches * 400 = 24000.
    // That is why the message has to name the option for the resolution, and not just the size.
    EXPECT_FALSE(ParseFigureSize("60x60in", 400, problem)) << "24000 pixels a side";
    EXPECT_NE(problem.find("--dpi"), std::string::npos) << problem;
}

TEST(FigureSize, TheDefaultFontFollowsTheSize) {
    std::string problem;
    const struct {
        const char* size;
        double font;
    } cases[] = {{"3.5inx2.5in", 8}, {"7inx4in", 10}, {"500x320", 9}, {"1400x800", 14},
                 {"1x0.75in", 7}, {"7inx1in", 7}};
    // Height counts as well as width: 7inx4in gets 10 points, but the equally wide 7inx1in gets 7.
    // Sizes in pixels are judged by their points, so 1400x800 is a figure of 1050 by 600 points.
    // The fonts are compared exactly, which holds because they come out as whole numbers.
    for (const auto& c : cases) {
        EXPECT_EQ(DefaultFontSize(*ParseFigureSize(c.size, 300, problem)), c.font) << c.size;
    }
}

TEST(FigureLayout, WrapsAtSpacesAndKeepsLongWordsWhole) {
    const TextMetrics font = EvenFont();
    // 10 points: 0.6 * 10 = 6 per character, so 60 points hold 10 characters.
    EXPECT_EQ(WrapText("reward per learning tick", 60, 10, font),
              (std::vector<std::string>{"reward per", "learning", "tick"}));
    // Spaces only separate words: those at the ends vanish and a run of them becomes one, even
    // where the line has ample room.
    EXPECT_EQ(WrapText("  mean   reward ", 600, 10, font), (std::vector<std::string>{"mean reward"}));
    // The first word has 18 characters, 108 points against a limit of 30. It is neither cut nor
    // broken at its hyphen, so a line that comes back can be wider than asked for.
    EXPECT_EQ(WrapText("q-learning_eps0.05 x", 30, 10, font),
              (std::vector<std::string>{"q-learning_eps0.05", "x"}));
    // An empty text gives no line at all, rather than one empty line.
    EXPECT_TRUE(WrapText("", 60, 10, font).empty());
}

TEST(FigureLayout, TicksStandApartOrAreThinned) {
    const auto wide = [](const std::string& label) { return 6.0 * static_cast<double>(label.size()); };
    // 0 to 3000 over 300 points: "3000" is 24 wide; with a gap of 8, steps of 500 (50 points).
    ChosenTicks ticks = ChooseTicks(0, 3000, 300, 8, 11, wide);
    // Steps of 200 would stand 20 points apart, less than the 24 + 8 = 32 that the widest label
    // and its gap need.
    EXPECT_EQ(ticks.labels, (std::vector<std::string>{"0", "500", "1000", "1500", "2000", "2500", "3000"}));
    EXPECT_TRUE(ticks.fits);
    // Ticks only within the axis: 0.13 to 0.31 holds 0.15, 0.20, 0.25, 0.30.
    ticks = ChooseTicks(0.13, 0.31, 200, 2, 6, wide);
    // The labels of one axis share their number of decimals, hence "0.20" and not "0.2". The step
    // of 0.05 is 0.05 / 0.18 * 200 = 55.6 points, ample for labels 24 wide.
    EXPECT_EQ(ticks.labels, (std::vector<std::string>{"0.15", "0.20", "0.25", "0.30"}));
    // Wide labels: fewer ticks, down to the two ends; not even two, and it says so.
    const auto huge = [](const std::string&) { return 45.0; };
    // A label and its gap need 45 + 4 = 49 points. A tick at 1 would be 40 from its neighbours, so
    // just the ends remain, 80 apart.
    ticks = ChooseTicks(0, 2, 80, 4, 11, huge);
    EXPECT_EQ(ticks.labels, (std::vector<std::string>{"0", "2"}));
    // Here even the two ends are only 30 points apart, under the 49 needed.
    ticks = ChooseTicks(0, 2, 30, 4, 11, huge);
    EXPECT_FALSE(ticks.fits);
}

// The texts are long on purpose. The title has 78 characters, 374.4 points at this font, so it
// cannot stand on one line of a figure 252 points wide and the layout has to wrap it.
FigureSpec Spec(double width, double height, std::size_t panels, LegendPlace place) {
    FigureSpec spec;
    spec.width = width, spec.height = height;
    spec.fontSize = 8;
    spec.title = "Learning curves, mean over seeds; band: 95 % confidence interval (Student's t)";
    spec.xTitle = "simulation time (main ticks)";
    spec.yTitle = "reward per learning tick (mean over each episode)";
    spec.legend = {"q-learning epsilon=0.05", "q-learning epsilon=0.2", "sarsa epsilon=0.05",
                   "sarsa epsilon=0.2", "actor-critic"};
    // A single panel gets no title; with more there is one title per panel.
    for (std::size_t i = 0; i < panels && panels > 1; ++i) spec.panelTitles.push_back("epsilon = 0." + std::to_string(i + 1));
    spec.legendPlace = place;
    spec.x = {0, 3000};
    spec.y = {-0.03, 0.41};
    return spec;
}

// Every text of every layout inside the figure, none over another or over a panel, every
// legend entry there once, and the panels the same size.
TEST(FigureLayout, NoTextIsCutOrCoveredAtAnySize) {
    const TextMetrics font = EvenFont();
    const struct {
        double width, height;
    } sizes[] = {{252, 180}, {504, 288}, {375, 240}, {1050, 600}, {180, 400}};
    for (const auto& size : sizes) {
        for (const std::size_t panels : {1u, 2u, 3u, 4u}) {
            for (const LegendPlace place : {LegendPlace::Best, LegendPlace::Right, LegendPlace::Below, LegendPlace::None}) {
                const FigureSpec spec = Spec(size.width, size.height, panels, place);
                const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height) +
                                         " panels " + std::to_string(panels) + " legend " +
                                         std::to_string(static_cast<int>(place));
                const auto made = LayOutFigure(spec, font);
                // The layout comes back either as a figure or as a string with the reason for
                // refusing. A refusal is accepted here but not required, and just for the widths
                // 252 and 180 with the legend at the right.
                if (const auto* refused = std::get_if<std::string>(&made)) {
                    // Only a legend at the right of a narrow figure may not fit.
                    EXPECT_TRUE(place == LegendPlace::Right && size.width < 300) << name << ": " << *refused;
                    EXPECT_NE(refused->find("--font-size"), std::string::npos) << *refused;
                    continue;
                }
                const FigureLayout& layout = std::get<FigureLayout>(made);
                // Must stop the test on failure, as panels[0] is read below as the measure for the
                // others.
                ASSERT_EQ(layout.panels.size(), panels) << name;
                const Box page{0, 0, size.width, size.height};
                std::vector<std::string> legend;
                int xLabels = 0, yLabels = 0;
                for (std::size_t i = 0; i < layout.texts.size(); ++i) {
                    const FigureText& text = layout.texts[i];
                    EXPECT_TRUE(page.Holds(text.box)) << name << ": " << text.text;
                    // Comparing areas works for upright and for turned texts alike, since a
                    // quarter turn swaps width and height but keeps their product.
                    EXPECT_NEAR(text.box.Width() * text.box.Height(),
                                font.width(text.text, text.size) * font.lineHeight * text.size, 1e-6)
                        << "measured whole: " << text.text;
                    // Starting at i + 1 compares each pair once and no text with itself.
                    for (std::size_t j = i + 1; j < layout.texts.size(); ++j) {
                        EXPECT_FALSE(text.box.Overlaps(layout.texts[j].box))
                            << name << ": " << text.text << " / " << layout.texts[j].text;
                    }
                    if (text.role == FigureText::Role::Legend) legend.push_back(text.text);
                    if (text.role == FigureText::Role::TickLabel) {
                        // The y axis's end before the ticks, right of which no y label goes.
                        const double yLabelsEnd = layout.panels[0].area.left - layout.tickLength;
                        (text.box.right <= yLabelsEnd ? yLabels : xLabels)++;
                    }
                    // A framed legend lies inside a panel by design, so it skips the check against
                    // the panels; the loop above has already held it against the other texts.
                    if (text.role == FigureText::Role::Legend && layout.legendFramed) continue;
                    for (const auto& panel : layout.panels) {
                        EXPECT_FALSE(text.box.Overlaps(panel.area)) << name << ": " << text.text;
                    }
                }
                if (place != LegendPlace::None) {
                    // In order, a label wrapped into lines as its words.
                    std::string shown, asked;
                    // Joining the lines with spaces undoes the wrapping, so an entry lost,
                    // repeated or out of order makes the two strings differ.
                    for (const auto& line : legend) shown += (shown.empty() ? "" : " ") + line;
                    for (const auto& label : spec.legend) asked += (asked.empty() ? "" : " ") + label;
                    EXPECT_EQ(shown, asked) << name;
                    // layout.legend has one entry per label, however many lines the label was
                    // wrapped into.
                    EXPECT_EQ(layout.legend.size(), spec.legend.size()) << name;
                } else {
                    EXPECT_TRUE(legend.empty()) << name;
                }
                // With fewer than two labels an axis gives no scale to read values by.
                EXPECT_GE(yLabels, 2) << name;
                EXPECT_GE(xLabels, 2) << name;
                for (const auto& panel : layout.panels) {
                    EXPECT_NEAR(panel.area.Width(), layout.panels[0].area.Width(), 1e-9) << name;
                    EXPECT_NEAR(panel.area.Height(), layout.panels[0].area.Height(), 1e-9) << name;
                }
            }
        }
    }
}

TEST(FigureLayout, TheBestLegendIsInsideWhereItCoversNoDataElseOutside) {
    const TextMetrics font = EvenFont();
    FigureSpec spec = Spec(504, 288, 1, LegendPlace::Best);
    spec.legend = {"q-learning", "sarsa"};
    // A curve rising from the bottom left: the top left and the bottom right are free,
    // and the top right is not.
    spec.panelPoints = {{}};
    // The curve runs from (0, 0) to (3000, 0.4), nearly the whole of both axis ranges.
    for (int x = 0; x <= 3000; x += 30) spec.panelPoints[0].emplace_back(x, 0.4 * x / 3000.0);
    // If the layout were refused, std::get would throw and so fail the test.
    auto layout = std::get<FigureLayout>(LayOutFigure(spec, font));
    EXPECT_TRUE(layout.legendFramed);
    // Refers into layout, which is assigned anew further down, so it must not be used after that.
    const Box& area = layout.panels[0].area;
    EXPECT_LT(layout.legendBox.left, (area.left + area.right) / 2) << "top left";
    // y grows downwards, so a bottom edge above the middle means the upper half. Of the two free
    // corners the top left is the one taken.
    EXPECT_LT(layout.legendBox.bottom, (area.top + area.bottom) / 2);

    // Data everywhere: outside.
    for (int x = 0; x <= 3000; x += 30) {
        // The rows of points are 0.01 of a range of 0.44 apart, at most 288 / 44 = 6.5 points on
        // the page. A line of legend text is 9.36 high, so it cannot fit between them.
        for (double y = -0.03; y <= 0.41; y += 0.01) spec.panelPoints[0].emplace_back(x, y);
    }
    layout = std::get<FigureLayout>(LayOutFigure(spec, font));
    EXPECT_FALSE(layout.legendFramed);
    EXPECT_FALSE(layout.legendBox.Overlaps(layout.panels[0].area));

    // Three panels in two by two: the legend takes the empty cell.
    spec = Spec(504, 360, 3, LegendPlace::Best);
    spec.legend = {"q-learning", "sarsa", "actor-critic"};
    layout = std::get<FigureLayout>(LayOutFigure(spec, font));
    ASSERT_EQ(layout.panels.size(), 3u);
    // Panels fill the cells row by row: 0 and 1 on top, 2 at the lower left. The free cell is
    // therefore right of panel 0 and below panel 1.
    EXPECT_GT(layout.legendBox.left, layout.panels[0].area.right) << "under the second panel";
    EXPECT_GT(layout.legendBox.top, layout.panels[1].area.bottom);
    EXPECT_FALSE(layout.legendFramed);
}

TEST(FigureLayout, AFigureTooSmallForItsTextsIsRefused) {
    FigureSpec spec = Spec(72, 54, 1, LegendPlace::Below);
    spec.fontSize = 14;
    const auto made = LayOutFigure(spec, EvenFont());
    ASSERT_TRUE(std::holds_alternative<std::string>(made));
    EXPECT_NE(std::get<std::string>(made).find("72x54 points is too small for its texts at a font of 14 points"),
              std::string::npos)
        << std::get<std::string>(made);
    // The same with no title, legend or axis titles and a small font fits.
    spec.title.clear(), spec.xTitle.clear(), spec.yTitle.clear();
    // The size stays 72x54, which shows that it was the texts and their font that did not fit, not
    // the figure's size in itself.
    spec.legendPlace = LegendPlace::None;
    spec.fontSize = 5;
    EXPECT_TRUE(std::holds_alternative<FigureLayout>(LayOutFigure(spec, EvenFont())));
}

TEST(Facets, PanelsByAColumnWithTheUnreadParameterInEach) {
    CurveTable table;
    table.keyColumns = {"algorithm", "epsilon", "measure"};
    for (const auto& key : std::vector<std::vector<std::string>>{{"q-learning", "0.2", "episode_reward"},
                                                                 {"q-learning", "0.05", "episode_reward"},
                                                                 {"sarsa", "0.05", "episode_reward"},
                                                                 {"actor-critic", "", "episode_reward"}}) {
        // The curves have no points: how they are split, titled and styled follows from their
        // keys, which run parallel to keyColumns. The empty epsilon of actor-critic marks a
        // parameter it does not read.
        table.curves.push_back({key, "", {}});
    }
    auto faceted = std::get<FacetedCurves>(FacetCurves(table, "epsilon"));
    // Entries stand in the order the table first has them. Two q-learning curves share one entry
    // because epsilon has moved to the panel titles, and the measure, the same for all curves, is
    // not named.
    EXPECT_EQ(faceted.legend, (std::vector<std::string>{"q-learning", "sarsa", "actor-critic"}));
    ASSERT_EQ(faceted.panels.size(), 2u);
    EXPECT_EQ(faceted.panels[0].title, "epsilon = 0.05") << "in numeric order";
    EXPECT_EQ(faceted.panels[1].title, "epsilon = 0.2");
    const auto styles = [](const FigurePanel& panel) {
        std::vector<std::size_t> found;
        for (const auto& curve : panel.curves) found.push_back(curve.style);
        return found;
    };
    EXPECT_EQ(styles(faceted.panels[0]), (std::vector<std::size_t>{0, 1, 2}));
    // A style is the curve's place in the shared legend, not in its panel: without sarsa here,
    // actor-critic still has 2, so it looks the same in both panels.
    EXPECT_EQ(styles(faceted.panels[1]), (std::vector<std::size_t>{0, 2})) << "actor-critic in both";

    // One panel: the labels name the parameter again.
    faceted = std::get<FacetedCurves>(FacetCurves(table, ""));
    ASSERT_EQ(faceted.panels.size(), 1u);
    EXPECT_EQ(faceted.legend.front(), "q-learning epsilon=0.2");

    const auto unknown = FacetCurves(table, "alpha");
    ASSERT_TRUE(std::holds_alternative<std::string>(unknown));
    // The refusal lists the columns there are, so that the user can pick one.
    EXPECT_NE(std::get<std::string>(unknown).find("algorithm, epsilon, measure"), std::string::npos);
    // What is left is one curve with no epsilon, so there is no value to make a panel of, and the
    // split is refused although the column exists.
    table.curves.resize(1);
    table.curves[0].key[1] = "";
    EXPECT_TRUE(std::holds_alternative<std::string>(FacetCurves(table, "epsilon")));
}

TEST(CurveDisplay, SmoothingIsACentredMovingMeanAsPandasHasIt) {
    ShownCurve curve{"q", {}};
    // A point is its x, mean and half width: a single spike at 3 shows which windows reach it, and
    // the half widths 1 to 8 have a gap at 5.
    for (int i = 0; i < 8; ++i) curve.points.push_back({double(i), i == 3 ? 1.0 : 0.0, i == 5 ? NAN : 1.0 + i});
    // pandas: Series([0,0,0,1,0,0,0,0]).rolling(4, center=True, min_periods=1).mean()
    const double fours[] = {0, 0, 0.25, 0.25, 0.25, 0.25, 0, 0};
    // An even window leans to the left, i-2 to i+1: the spike at 3 is seen from 2 to 5, a quarter
    // of it each time.
    const ShownCurve four = Smoothed(curve, 4);
    for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(four.points[i].mean, fours[i]) << i;
    // rolling(3, ...): the window is i-1 .. i+1, cut short at the ends.
    const double threes[] = {0, 0, 1.0 / 3, 1.0 / 3, 1.0 / 3, 0, 0, 0};
    const ShownCurve three = Smoothed(curve, 3);
    for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(three.points[i].mean, threes[i]) << i;
    // The band over the points that have one; none where the point has none.
    EXPECT_DOUBLE_EQ(three.points[0].halfWidth, 1.5);
    EXPECT_DOUBLE_EQ(three.points[4].halfWidth, 4.5) << "5 and 4, without the sixth's";
    // Its neighbours have 5 and 7, yet no band is made up for a point without one. isnan is needed
    // because NaN equals nothing, itself included.
    EXPECT_TRUE(std::isnan(three.points[5].halfWidth));
    // A window of one point leaves the means as they were.
    EXPECT_EQ(Smoothed(curve, 1).points[3].mean, 1.0);
}

}  // namespace
}  // namespace ecosim
