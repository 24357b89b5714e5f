// What ecosim-plot shows of a curve table, and what it writes: real PNG, SVG and PDF.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "analysis/Csv.h"
#include "plot/CurveDisplay.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;

// Builds a curve from each x and the values its replicates have there. The lists may differ in
// length, which is how replicates that ended early are represented.
Curve CurveOf(std::vector<std::pair<double, std::vector<double>>> valuesAtX) {
    Curve curve{{"q-learning"}, "q-learning", {}};
    for (const auto& [x, values] : valuesAtX) curve.points.push_back({x, OverReplicates(values)});
    return curve;
}

// Every point to the end of the longest replicate; the band as chosen, none where one
// replicate is left; a band broken where it has no width.
TEST(CurveDisplay, DrawsEveryReplicateToItsEndWithTheChosenBand) {
    const Curve curve = CurveOf({{100, {1, 2, 6}}, {200, {1, 3}}, {300, {-1}}, {400, {2, 4}}});
    const ShownCurve ci = CurveForDisplay(curve, Band::Ci95, 400);
    ASSERT_EQ(ci.points.size(), 4u);
    EXPECT_EQ(ci.points.back().x, 400);
    // 1, 2 and 6 have mean 3 and squared deviations 4 + 1 + 9 = 14, so the variance is 14 / 2 = 7
    // and the standard error sqrt(7 / 3). 4.3027 is Student's t for 95 % with 2 degrees of
    // freedom; the half width comes to about 6.57.
    EXPECT_NEAR(ci.points[0].halfWidth, 4.302652730 * std::sqrt(7.0 / 3), 1e-8);
    EXPECT_NEAR(CurveForDisplay(curve, Band::Se, 400).points[0].halfWidth, std::sqrt(7.0 / 3), 1e-12);
    EXPECT_NEAR(CurveForDisplay(curve, Band::Sd, 400).points[0].halfWidth, std::sqrt(7.0), 1e-12);
    EXPECT_TRUE(std::isnan(ci.points[2].halfWidth));
    // The NaN width at 300 ends the first stretch after 100 and 200; the second holds 400 alone.
    const auto stretches = BandStretches(ci);
    ASSERT_EQ(stretches.size(), 2u);
    EXPECT_EQ(stretches[0].size(), 2u);
    EXPECT_EQ(stretches[1].front().x, 400);

    // Thinned to at most 400 points, each the mean of a run of consecutive points.
    Curve loud{{"e-greedy"}, "e-greedy", {}};
    // Odd x have the mean 0.5 and even x 0. With 1200 points in 400 runs of three, the first run
    // covers 1, 2, 3 and gives (0.5 + 0 + 0.5) / 3 = 1/3 at x = 2; the last covers 1198 to 1200,
    // centred on 1199.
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
        // The tolerance is for the low of -1e-17: its first tick is 0, a hair above it, and one
        // more tick at -0.1 would waste room. The high end has no tolerance, so the last tick must
        // reach the data.
        EXPECT_LE(ticks.first, c.low + 1e-12);
        EXPECT_GE(ticks.last, c.high);
    }
}

TEST(CurveDisplay, TwelveCurvesDifferInColourOrDash) {
    std::set<std::pair<unsigned, int>> styles;
    // All 28 pairs differ, and the first seven do so by colour alone, so dashes are needed only
    // from the eighth curve on.
    for (std::size_t i = 0; i < 28; ++i) styles.insert({StyleOfCurve(i).rgb, StyleOfCurve(i).dash});
    EXPECT_EQ(styles.size(), 28u);
    std::set<unsigned> colours;
    for (std::size_t i = 0; i < 7; ++i) colours.insert(StyleOfCurve(i).rgb);
    EXPECT_EQ(colours.size(), 7u);
    EXPECT_EQ(colours.count(0xE69F00), 1u);  // Okabe-Ito's orange, not a second red
}

// Reads the bytes unchanged, as the PNG and PDF checks need; a file that cannot be opened gives an
// empty string.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Runs the plotter through the shell and returns its exit status, or -1 if the shell did not exit
// normally. The display variables are removed, so it has to draw without a screen. The arguments
// are pasted into the command line, so values with spaces must carry their own quotes.
int Plot(const std::string& arguments) {
    const int raw = std::system(("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                 std::string(ECOSIM_PLOT) + " " + arguments + " 2>&1").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Collects what a command prints. A failed start gives an empty text and the exit status is
// dropped, so callers have to judge by the content.
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

// A sweep's curves as collect writes them: five curves of two algorithms at two rates and
// one that reads no rate, to 3000 ticks.
class EcosimPlot : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        folder_ = fs::temp_directory_path() / ("ecosim-plot-test-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        // Table and writer go out of scope with SetUp, so the file is flushed and closed before a
        // test starts the plotter.
        std::ofstream table(folder_ / "curves.csv");
        CsvWriter csv(table);
        csv.Comment("ecosim-run test");
        WriteCurveColumns(csv, {"algorithm", "epsilon", "measure"}, kTickColumn);
        int i = 0;
        for (const auto& [algorithm, epsilon] : std::vector<std::pair<std::string, std::string>>{
                 {"q-learning", "0.05"}, {"q-learning", "0.2"}, {"sarsa", "0.05"}, {"sarsa", "0.2"}, {"actor-critic", ""}}) {
            ++i;
            for (int x = 100; x <= 3000; x += 100) {
                // Curve i starts near 0.1 * i and climbs by up to 0.25: the first ends at 0.35
                // with replicates 0.35, 0.37, 0.32 and 0.36. Four unequal values give each point a
                // band with a width.
                const double rise = 0.1 * i + 0.25 * x / 3000.0;
                WriteCurveRow(csv, {algorithm, epsilon, "episode_reward"}, x,
                              OverReplicates({rise, rise + 0.02 * i, rise - 0.03, rise + 0.01}));
            }
        }
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Curves() const { return (folder_ / "curves.csv").string(); }
    fs::path folder_;
};

// The measure is the same for all five curves and so stays out of their names; an empty epsilon
// leaves the bare algorithm.
const std::vector<std::string> kLegend = {"q-learning epsilon=0.05", "q-learning epsilon=0.2",
                                          "sarsa epsilon=0.05", "sarsa epsilon=0.2", "actor-critic"};
const char* const kTitle = "Learning curves, mean over seeds; band: 95 % confidence interval (Student's t)";
const char* const kXTitle = "simulation time (main ticks)";
const char* const kYTitle = "reward per learning tick (mean over each episode)";

std::string Unescaped(std::string text) {
    // PDF text may hold the ligatures for fi and fl, as in "confidence", which would hide a title
    // from the search. The ampersand comes last: decoded first, an escaped ampersand followed by
    // "lt;" would be taken for a less-than sign.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"&apos;", "'"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"\xef\xac\x81", "fi"}, {"\xef\xac\x82", "fl"}, {"&amp;", "&"}}) {
        for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
    }
    return text;
}

// What the texts of a picture read: each text (a line of the SVG, a line pdftotext finds
// in the PDF), and all of them in one line, as a reader's search goes over wrapped lines.
struct PictureText {
    std::vector<std::string> lines;
    // Begins and ends with a space, with one between lines, so that Has can find a phrase across a
    // line break yet match whole words.
    std::string all;
    bool Has(const std::string& text) const { return all.find(" " + text + " ") != std::string::npos; }
    // Tick labels are picked out by form: lines made up of digits, minus and point. In a set, a
    // label that stands on two axes or panels counts once.
    std::set<std::string> Numbers() const {
        std::set<std::string> numbers;
        for (const auto& line : lines) {
            if (!line.empty() && line.find_first_not_of("-0123456789.") == std::string::npos) numbers.insert(line);
        }
        return numbers;
    }
};

PictureText TextOfSvg(const std::string& svg) {
    PictureText text;
    const std::regex element("<text[^>]*>([^<]*)</text>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it) {
        text.lines.push_back(Unescaped((*it)[1]));
        text.all += " " + text.lines.back();
    }
    text.all += " ";
    return text;
}

struct PdfPage {
    double width = 0, height = 0;
    PictureText text;
    int wordsOutside = 0;
};

// Reads the page size and the word boxes, both in points, from pdftotext's layout output. The size
// is taken first because each word is held against it; without a match it stays 0 by 0.
PdfPage TextOfPdf(const fs::path& pdf) {
    const std::string xml = Output("pdftotext -bbox-layout '" + pdf.string() + "' - 2>/dev/null");
    PdfPage page;
    std::smatch found;
    if (std::regex_search(xml, found, std::regex(R"rx(<page width="([0-9.]+)" height="([0-9.]+)")rx"))) {
        page.width = std::stod(found[1]), page.height = std::stod(found[2]);
    }
    // The class [\s\S] also matches newlines, which a plain dot does not, and the lazy *? stops at
    // the first closing tag; a greedy one would join all lines into one.
    const std::regex line("<line[^>]*>([\\s\\S]*?)</line>");
    const std::regex word(R"rx(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)rx");
    for (auto l = std::sregex_iterator(xml.begin(), xml.end(), line); l != std::sregex_iterator(); ++l) {
        // A named copy, because the word iterators keep pointing into the string they search.
        const std::string words = (*l)[1];
        std::string joined;
        for (auto w = std::sregex_iterator(words.begin(), words.end(), word); w != std::sregex_iterator(); ++w) {
            const double xMin = std::stod((*w)[1]), yMin = std::stod((*w)[2]);
            const double xMax = std::stod((*w)[3]), yMax = std::stod((*w)[4]);
            if (xMin < 0 || yMin < 0 || xMax > page.width || yMax > page.height) ++page.wordsOutside;
            joined += (joined.empty() ? "" : " ") + Unescaped((*w)[5]);
        }
        page.text.lines.push_back(joined);
        page.text.all += " " + joined;
    }
    page.text.all += " ";
    return page;
}

bool HasPdfToText() { return std::system("command -v pdftotext > /dev/null 2>&1") == 0; }

// Each picture holds every title, axis title and legend entry whole, and its tick labels
// whole: round numbers, the same in the PDF and the SVG; the PDF's words on its page; the
// PDF and the SVG of one size as large on paper, the size asked.
TEST_F(EcosimPlot, EveryTextIsWholeAtPaperAndScreenSizes) {
    if (!HasPdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // A size without a unit is in pixels at 96 per inch: 500 / 96 * 25.4 = 132.29 mm.
    const struct {
        const char* size;
        double widthMm, heightMm;
    } sizes[] = {{"3.5inx2.5in", 88.9, 63.5}, {"7inx4in", 177.8, 101.6}, {"500x320", 132.29, 84.67}};
    for (const auto& size : sizes) {
        const fs::path pdf = folder_ / "figure.pdf", svg = folder_ / "figure.svg";
        ASSERT_EQ(Plot(Curves() + " " + pdf.string() + " --size " + size.size), 0) << size.size;
        ASSERT_EQ(Plot(Curves() + " " + svg.string() + " --size " + size.size), 0) << size.size;
        const PdfPage page = TextOfPdf(pdf);
        const PictureText svgText = TextOfSvg(Read(svg));
        for (const PictureText* text : {&page.text, &svgText}) {
            const char* form = text == &svgText ? "SVG" : "PDF";
            for (const std::string& whole : {std::string(kTitle), std::string(kXTitle), std::string(kYTitle)}) {
                EXPECT_TRUE(text->Has(whole)) << size.size << " " << form << ": " << whole << " in" << text->all;
            }
            for (const auto& entry : kLegend) EXPECT_TRUE(text->Has(entry)) << size.size << " " << form << ": " << entry;
            // Shortened labels would end in three dots or in the single ellipsis character, whose
            // UTF-8 bytes are looked for next.
            EXPECT_EQ(text->all.find("..."), std::string::npos) << size.size << " " << form;
            EXPECT_EQ(text->all.find("\xe2\x80\xa6"), std::string::npos) << size.size << " " << form;
        }
        // Round labels of both axes: 0 and at least two more of the time axis.
        const std::set<std::string> numbers = svgText.Numbers();
        EXPECT_EQ(page.text.Numbers(), numbers) << size.size;
        EXPECT_TRUE(numbers.count("0")) << size.size;
        int thousands = 0;
        for (const auto& number : numbers) {
            const auto point = number.find('.');
            // At most two decimals: 0.25 has length 4 and its point at 1, so 4 - 1 - 1 = 2.
            EXPECT_LE(point == std::string::npos ? 0 : number.size() - point - 1, 2u) << "round: " << number;
            // Counts labels such as 500 or 1000. The rewards stay below 1 and their labels carry a
            // point, so these come from the time axis.
            thousands += number.size() >= 3 && number.find('.') == std::string::npos;
        }
        EXPECT_GE(thousands, 2) << size.size;
        EXPECT_EQ(page.wordsOutside, 0) << size.size;

        EXPECT_NEAR(page.width / 72 * 25.4, size.widthMm, 0.2) << size.size;
        EXPECT_NEAR(page.height / 72 * 25.4, size.heightMm, 0.2) << size.size;
        std::smatch found;
        const std::string head = Read(svg).substr(0, 400);
        ASSERT_TRUE(std::regex_search(head, found, std::regex(R"rx(<svg width="([0-9.]+)mm" height="([0-9.]+)mm")rx"))) << head;
        EXPECT_NEAR(std::stod(found[1]), page.width / 72 * 25.4, 0.01) << size.size;
        EXPECT_NEAR(std::stod(found[2]), page.height / 72 * 25.4, 0.01) << size.size;
    }
}

std::pair<int, int> PngSize(const std::string& png) {
    // The 24 bytes are the signature, the length and name of the first chunk, then width and
    // height at 16 and 20. A shorter or missing file gives 0 by 0, which equals no size asked for.
    if (png.size() < 24) return {0, 0};
    const auto at = [&](std::size_t i) {
        // The bytes are big-endian. The cast to unsigned char matters where char is signed: in
        // 500, bytes 00 00 01 F4, the last would otherwise extend to -12 and spoil the higher
        // bits.
        return static_cast<int>(static_cast<unsigned char>(png[i]) << 24 | static_cast<unsigned char>(png[i + 1]) << 16 |
                                static_cast<unsigned char>(png[i + 2]) << 8 | static_cast<unsigned char>(png[i + 3]));
    };
    return {at(16), at(20)};
}

// The options that change what the picture says, each seen in the SVG's texts.
TEST_F(EcosimPlot, TitlesPanelsSmoothingAndLegendAsAsked) {
    const fs::path svg = folder_ / "o.svg";
    const struct {
        std::string options;
        // Present texts must appear as whole words, absent ones not even as part of another text.
        std::vector<std::string> present, absent;
    } cases[] = {
        {"--title ''", {kXTitle, "sarsa epsilon=0.2"}, {"Learning curves"}},
        {"--title 'Q-learning and Sarsa' --x-label 'time (ticks)' --y-label reward",
         {"Q-learning and Sarsa", "time (ticks)", "reward"}, {kXTitle, kYTitle, "Learning curves"}},
        {"--facet epsilon --size 3.5inx2.5in",
         {"epsilon = 0.05", "epsilon = 0.2", "q-learning", "sarsa", "actor-critic"}, {"q-learning epsilon=0.05"}},
        {"--facet algorithm --size 7inx4in", {"q-learning", "sarsa", "actor-critic", "epsilon=0.05"}, {}},
        {"--smooth 5", {"Learning curves, mean over seeds, moving mean over 5 points; band: 95 % confidence interval (Student's t)"}, {}},
        {"--legend none", {kTitle}, {"sarsa epsilon=0.2", "actor-critic"}},
        {"--legend right --size 7inx4in --font-size 7", {"actor-critic"}, {}},
        {"--legend below --band sd", {"actor-critic", "band: one standard deviation"}, {}},
    };
    // Each run overwrites the same file. With --facet epsilon the rate moves into the panel
    // headings, so the legend is down to the algorithm, and the curve without a rate must still
    // appear.
    for (const auto& c : cases) {
        ASSERT_EQ(Plot(Curves() + " " + svg.string() + " " + c.options), 0) << c.options;
        const PictureText text = TextOfSvg(Read(svg));
        for (const auto& present : c.present) EXPECT_TRUE(text.Has(present)) << c.options << ": " << present << " in" << text.all;
        for (const auto& absent : c.absent) EXPECT_EQ(text.all.find(absent), std::string::npos) << c.options << ": " << absent;
    }
    // A PNG is the pixels asked, or the physical size at --dpi.
    ASSERT_EQ(Plot(Curves() + " " + (folder_ / "p.png").string() + " --size 500x320"), 0);
    EXPECT_EQ(PngSize(Read(folder_ / "p.png")), std::make_pair(500, 320));
    ASSERT_EQ(Plot(Curves() + " " + (folder_ / "p.png").string() + " --size 3.5inx2.5in --dpi 200"), 0);
    EXPECT_EQ(PngSize(Read(folder_ / "p.png")), std::make_pair(700, 500));
}

// The picture's form follows its name, and each file is what it says, by its content; a
// command that cannot be followed writes nothing and says why.
TEST_F(EcosimPlot, WritesRealPngSvgAndPdfByTheirNames) {
    const std::string curves = Curves();
    ASSERT_EQ(Plot(curves + " " + (folder_ / "p.png").string()), 0);
    EXPECT_TRUE(Read(folder_ / "p.png").starts_with("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(PngSize(Read(folder_ / "p.png")), std::make_pair(1400, 800)) << "the default size";

    ASSERT_EQ(Plot(curves + " " + (folder_ / "p.svg").string() + " --band se"), 0);
    const std::string svg = Read(folder_ / "p.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("<path"), std::string::npos) << "drawn as vectors";
    EXPECT_NE(svg.find(">q-learning epsilon=0.05</text>"), std::string::npos) << "the legend as text";
    EXPECT_EQ(svg.find("<image"), std::string::npos) << "no picture inside";

    // The ending is matched without regard to case, so .PDF also selects the PDF form.
    ASSERT_EQ(Plot(curves + " " + (folder_ / "p.PDF").string() + " --size 800x500"), 0);
    const std::string pdf = Read(folder_ / "p.PDF");
    EXPECT_TRUE(pdf.starts_with("%PDF-1.")) << pdf.substr(0, 20);
    // A PDF page is measured in points: 800 * 72 / 96 = 600 and 500 * 72 / 96 = 375.
    EXPECT_NE(pdf.find("/MediaBox [0 0 600.000000 375.000000]"), std::string::npos)
        << "800x500 at 96 per inch";
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);

    // This name must not exist before the loop, so no earlier step may write it; otherwise the
    // check after each refused command would say nothing about that command.
    const fs::path picture = folder_ / "refused.png";
    for (const std::string& refused :
         {curves + " " + (folder_ / "p.jpg").string(), curves + " " + picture.string() + " --band ci90",
          (folder_ / "missing.csv").string() + " " + picture.string(),
          curves + " " + picture.string() + " --size 3.5ftx2in",
          curves + " " + picture.string() + " --legend top", curves + " " + picture.string() + " --smooth 0",
          curves + " " + picture.string() + " --facet alpha", curves + " " + picture.string() + " --font-size 2",
          curves + " " + picture.string() + " --size 1x0.75in --font-size 20", curves + " " + picture.string() + " --title"}) {
        EXPECT_EQ(Plot(refused), 2) << refused;
        EXPECT_FALSE(fs::exists(picture)) << refused;
    }
    EXPECT_EQ(Plot("--version"), 0);
}

}  // namespace
}  // namespace ecosim
