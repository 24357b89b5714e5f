#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ecosim {

// Where everything of a figure goes, in points from its top left corner, with every text
// measured: nothing is cut or elided. Titles and axis titles wrap at spaces, tick labels
// are thinned (fewer round ticks) until they stand apart, the legend
// goes where it leaves the panels the most room, and a figure too small for its texts at
// the font size is refused rather than drawn with texts over one another. Without Qt: the
// painter gives the measures.

struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
    bool Overlaps(const Box& other) const;
    bool Holds(const Box& other) const;
};

// The font's measures: the advance of a text at a size, and per point of size the line's
// height and the part of it above the baseline.
struct TextMetrics {
    std::function<double(std::string_view text, double size)> width;
    double lineHeight = 1.2;
    double ascent = 0.95;
};

enum class LegendPlace { Best, Right, Below, None };

// A range of data values, from the lowest to the highest (the same when one value).
struct DataRange {
    double low = 0, high = 1;
};

struct FigureSpec {
    double width = 0, height = 0;  // points
    double fontSize = 8;           // of the axis titles; the rest follows
    std::string title;             // empty: none
    std::string xTitle, yTitle;
    std::vector<std::string> legend;       // one entry per line style, in style order
    std::vector<std::string> panelTitles;  // one per panel; empty strings: no strip
    LegendPlace legendPlace = LegendPlace::Best;
    DataRange x, y;  // what every panel shows
    // The data points of each panel that a legend inside it must not cover.
    std::vector<std::vector<std::pair<double, double>>> panelPoints;
};

struct FigureText {
    std::string text;
    double size = 0;
    double x = 0, y = 0;    // where its baseline starts
    bool vertical = false;  // read from bottom to top
    Box box;                // what it covers
    enum class Role { Title, AxisTitle, TickLabel, PanelTitle, Legend } role = Role::Title;
};

struct Axis {
    double low = 0, high = 1;    // the values at the panel's edges
    std::vector<double> ticks;   // with a grid line each
};

struct PanelLayout {
    Box area;
};

struct LegendSample {
    Box line;  // a stretch of the line, through its middle
    std::size_t style = 0;
};

struct FigureLayout {
    double width = 0, height = 0;
    double fontSize = 0;
    Axis x, y;
    std::vector<PanelLayout> panels;
    std::vector<FigureText> texts;
    std::vector<LegendSample> legend;
    bool legendFramed = false;  // inside a panel: on a white ground in a frame
    Box legendBox;
    double tickLength = 0;
    // Where a value goes in a panel.
    double XAt(const PanelLayout& panel, double value) const;
    double YAt(const PanelLayout& panel, double value) const;
};

// The layout, or the reason it cannot be made (the figure too small for its texts).
std::variant<FigureLayout, std::string> LayOutFigure(const FigureSpec& spec,
                                                     const TextMetrics& metrics);

// The words of text in lines no wider than width (a word wider stays whole on its own).
std::vector<std::string> WrapText(std::string_view text, double width, double size,
                                  const TextMetrics& metrics);

// Tick values for an axis of the given length in points and their labels: as many round
// ticks (at most `most`) as leave gap between their labels (extent: a label's size along
// the axis); fewer ticks rather than labels over one another. Not fits when no two do.
struct ChosenTicks {
    std::vector<double> values;
    std::vector<std::string> labels;
    bool fits = true;
};
ChosenTicks ChooseTicks(double low, double high, double length, double gap, int most,
                        const std::function<double(const std::string&)>& extent);

}  // namespace ecosim
