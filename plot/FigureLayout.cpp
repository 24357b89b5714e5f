/*
 * Computes where the panels, ticks, texts and legend of a figure go, in points with y growing
 * downward, or says why they do not fit. LayOutFigure first gives both axes a usable span, then
 * has Builder::Attempt try one legend position or several and picks among the results. An attempt
 * fixes the grid, repeats a few rounds in which margins and tick labels adapt to each other,
 * places the boxes, and finally tests the texts for collisions. A failed attempt is a plain
 * string, which lets the caller fall back to another legend position before it refuses the figure.
 */
#include "plot/FigureLayout.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/NumberText.h"
#include "plot/CurveDisplay.h"

namespace ecosim {

// The boxes must share more than the tolerance in both directions. One that ends at x = 10 and one
// that starts at 9.995 count as touching, since 9.995 is not below 10 - 0.01.
bool Box::Overlaps(const Box& other) const {
    // Boxes that only touch do not overlap: a hundredth of a point is rounding.
    constexpr double kTouch = 0.01;
    return left < other.right - kTouch && other.left < right - kTouch &&
           top < other.bottom - kTouch && other.top < bottom - kTouch;
}

// Here the tolerance works the other way: the inner box may stick out by up to a hundredth of a
// point and still count as held.
bool Box::Holds(const Box& other) const {
    constexpr double kTouch = 0.01;
    return other.left >= left - kTouch && other.right <= right + kTouch &&
           other.top >= top - kTouch && other.bottom <= bottom + kTouch;
}

// Linear from the axis range to the panel's width. It needs x.high above x.low, which LayOutFigure
// ensures; a value outside the range lands outside the panel.
double FigureLayout::XAt(const PanelLayout& panel, double value) const {
    return panel.area.left + (value - x.low) / (x.high - x.low) * panel.area.Width();
}

// Subtracted from the bottom because y grows downward: in an area from 20 to 120 with the range 0
// to 1, the value 0.25 lies at 120 - 25 = 95.
double FigureLayout::YAt(const PanelLayout& panel, double value) const {
    return panel.area.bottom - (value - y.low) / (y.high - y.low) * panel.area.Height();
}

// Greedy wrapping at spaces: a word joins the line while the joined text still fits. Runs of
// spaces collapse to one, and a text that is empty or only spaces gives no lines, which callers
// use as a count of zero.
std::vector<std::string> WrapText(std::string_view text, double width, double size,
                                  const TextMetrics& metrics) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        // Without a further space, find gives npos, which min turns into the end of the text;
        // start then passes the end and the loop stops.
        const std::size_t space = std::min(text.find(' ', start), text.size());
        const std::string_view word = text.substr(start, space - start);
        start = space + 1;
        if (word.empty()) continue;
        const std::string longer = line.empty() ? std::string(word) : line + " " + std::string(word);
        // A line that is still empty takes its word whatever the width, so an overlong word stands
        // alone and uncut, and may exceed the width asked for.
        if (!line.empty() && metrics.width(longer, size) > width) {
            lines.push_back(line);
            line = std::string(word);
        } else {
            line = longer;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

namespace {

// The values of the nice ticks that lie on the axis.
std::vector<double> TicksWithin(double low, double high, int wanted) {
    const AxisTicks nice = NiceTicks(low, high, wanted);
    // The slack, a billionth of the span, keeps a tick that rounding has put just past an end of
    // the axis. Ticks further out, such as a rounded start below low, are dropped.
    const double slack = 1e-9 * std::max(std::abs(high - low), 1e-300);
    std::vector<double> values;
    for (const double value : nice.values) {
        if (value >= low - slack && value <= high + slack) values.push_back(value);
    }
    return values;
}

std::vector<std::string> LabelsOf(double low, double high, int wanted,
                                  const std::vector<double>& values) {
    // Repeats the call made in TicksWithin. The exact comparison below finds its match only
    // because low, high and wanted are the same as there, so the two functions must be given equal
    // arguments.
    const AxisTicks nice = NiceTicks(low, high, wanted);
    std::vector<std::string> labels;
    for (const double value : values) {
        for (std::size_t i = 0; i < nice.values.size(); ++i) {
            if (nice.values[i] == value) labels.push_back(nice.labels[i]);
        }
    }
    return labels;
}

// Every pair of neighbours stands apart by gap at least.
bool Apart(const std::vector<double>& values, const std::vector<std::string>& labels,
           double scale, double gap, const std::function<double(const std::string&)>& extent) {
    for (std::size_t i = 1; i < values.size(); ++i) {
        // Labels are centred on their ticks, so each neighbour contributes half its extent.
        // Extents of 20 and 30 with a gap of 8 need 33 points: ticks 0.2 apart pass at 200 points
        // per unit (40) and fail at 150 (30).
        if ((extent(labels[i - 1]) + extent(labels[i])) / 2 + gap > (values[i] - values[i - 1]) * scale) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Tries each target count from 1 to most and keeps the set with the most ticks whose labels stand
// apart. extent gives a label's size along the axis: its width for x, a line height for y. The
// range must have a positive span, as the scale divides by it. When no set qualifies, the ticks
// are empty and fits is false.
ChosenTicks ChooseTicks(double low, double high, double length, double gap, int most,
                        const std::function<double(const std::string&)>& extent) {
    const double scale = length / (high - low);
    std::optional<ChosenTicks> best;
    for (int wanted = 1; wanted <= std::max(most, 1); ++wanted) {
        const auto values = TicksWithin(low, high, wanted);
        // wanted is only a target for NiceTicks, so the real count is checked against most here. A
        // set with fewer than two ticks on the axis is passed over.
        if (values.size() < 2 || static_cast<int>(values.size()) > most) continue;
        ChosenTicks chosen{values, LabelsOf(low, high, wanted, values), true};
        if (Apart(chosen.values, chosen.labels, scale, gap, extent) &&
            (!best || chosen.values.size() > best->values.size())) {
            best = chosen;
        }
    }
    if (best) return *best;
    return {{}, {}, false};
}

namespace {

// The sizes of a figure's parts, in points, from its font size.
struct Measures {
    double font, tickFont, titleFont;
    double margin, tickLength, tickGap, titleGap, xLabelGap, yLabelGap;
    double sample, sampleGap, entryGap, legendGap, padding;
    // Everything scales with the font: at 10 points the tick labels are 9, the title 11.5, the
    // margin 6 and the legend sample 22. A larger font therefore takes room from the panels on
    // every side.
    Measures(double f)
        : font(f), tickFont(0.9 * f), titleFont(1.15 * f), margin(0.6 * f), tickLength(0.35 * f),
          tickGap(0.3 * f), titleGap(0.4 * f), xLabelGap(0.8 * f), yLabelGap(0.25 * f),
          sample(2.2 * f), sampleGap(0.4 * f), entryGap(1.2 * f), legendGap(0.8 * f),
          padding(0.4 * f) {}
};

// Keeps references to the spec and the metrics, so both must outlive it. Its methods are const and
// each attempt fills a layout of its own, which lets one builder try several legend positions.
class Builder {
  public:
    Builder(const FigureSpec& spec, const TextMetrics& metrics)
        : spec_(spec), metrics_(metrics), m_(spec.fontSize) {}

    // lineHeight and ascent are fractions of the font size, while width is measured for a text at
    // a given size.
    double Line(double size) const { return metrics_.lineHeight * size; }
    double Ascent(double size) const { return metrics_.ascent * size; }
    double Width(const std::string& text, double size) const { return metrics_.width(text, size); }

    FigureText Horizontal(std::string text, double size, double left, double top,
                          FigureText::Role role) const {
        // Measured before the return statement moves the text away. The baseline lies one ascent
        // below top, and the box covers the whole line height, so collision tests do not depend on
        // which letters occur.
        const double width = Width(text, size);
        return {std::move(text), size, left, top + Ascent(size), false,
                {left, top, left + width, top + Line(size)}, role};
    }
    // Read from bottom to top, its line's top at left, its end at bottom.
    FigureText Vertical(std::string text, double size, double left, double bottom,
                        FigureText::Role role) const {
        // Turned by a quarter: the text's width becomes the height of the box and its line height
        // the width, with the baseline one ascent to the right of left.
        const double width = Width(text, size);
        return {std::move(text), size, left + Ascent(size), bottom, true,
                {left, bottom - width, left + Line(size), bottom}, role};
    }

    // The legend's entries, each in lines no wider than labelWidth.
    struct Entry {
        std::vector<std::string> lines;
        double width;  // sample, gap and the widest line
    };
    // Keeps the order of spec_.legend, because an entry's index is later handed to PlaceEntry as
    // its style.
    std::vector<Entry> Entries(double labelWidth) const {
        std::vector<Entry> entries;
        for (const auto& label : spec_.legend) {
            Entry entry{WrapText(label, labelWidth, m_.tickFont, metrics_), 0};
            // An empty label wraps to no lines; one blank line keeps its entry as high as a sample
            // line needs.
            if (entry.lines.empty()) entry.lines.push_back("");
            double widest = 0;
            for (const auto& line : entry.lines) widest = std::max(widest, Width(line, m_.tickFont));
            entry.width = m_.sample + m_.sampleGap + widest;
            entries.push_back(std::move(entry));
        }
        return entries;
    }
    // The added quarter of the font is the space below an entry, also below the last one. With a
    // font of 10 and a line height of 1.2, two lines take 2 * 10.8 + 2.5 = 24.1 points.
    double EntryHeight(const Entry& entry) const {
        return static_cast<double>(entry.lines.size()) * Line(m_.tickFont) + 0.25 * m_.font;
    }

    // A column of entries: its width and height.
    std::pair<double, double> Column(const std::vector<Entry>& entries) const {
        double width = 0, height = 0;
        for (const auto& entry : entries) {
            width = std::max(width, entry.width);
            height += EntryHeight(entry);
        }
        return {width, height};
    }

    // Rows of entries across width: the most columns that fit.
    struct Rows {
        std::vector<Entry> entries;
        std::size_t columns = 1;
        std::vector<double> columnWidths;
        double width = 0, height = 0;
    };
    // Starts with all entries in one row and drops a column at a time until the total fits. Widths
    // of 60, 40 and 50 with a gap of 12 in 150 points: three columns need 174, while two need 60 +
    // 40 + 12 = 112. A single column is accepted even if it is too wide; the text checks at the
    // end of Attempt then decide.
    Rows RowsAcross(double width) const {
        const double widestWord = width - m_.sample - m_.sampleGap;
        Rows rows;
        rows.entries = Entries(widestWord);
        const std::size_t n = rows.entries.size();
        for (std::size_t columns = n; columns >= 1; --columns) {
            std::vector<double> widths(columns, 0);
            for (std::size_t i = 0; i < n; ++i) widths[i % columns] = std::max(widths[i % columns], rows.entries[i].width);
            double total = m_.entryGap * static_cast<double>(columns - 1);
            for (const double w : widths) total += w;
            if (total <= width || columns == 1) {
                rows.columns = columns;
                rows.columnWidths = widths;
                rows.width = total;
                break;
            }
        }
        // Each row is as high as its tallest entry. PlaceRows steps by the same rule, so the
        // height reserved here is the height used there.
        for (std::size_t first = 0; first < n; first += rows.columns) {
            double tallest = 0;
            for (std::size_t i = first; i < std::min(n, first + rows.columns); ++i) {
                tallest = std::max(tallest, EntryHeight(rows.entries[i]));
            }
            rows.height += tallest;
        }
        return rows;
    }

    // Places entries in rows from (left, top).
    void PlaceRows(const Rows& rows, double left, double top, FigureLayout& layout) const {
        double y = top;
        for (std::size_t first = 0; first < rows.entries.size(); first += rows.columns) {
            double x = left, tallest = 0;
            for (std::size_t i = first; i < std::min(rows.entries.size(), first + rows.columns); ++i) {
                PlaceEntry(rows.entries[i], i, x, y, layout);
                tallest = std::max(tallest, EntryHeight(rows.entries[i]));
                // Advances by the width of the column, not of the entry, so that samples line up
                // from row to row.
                x += rows.columnWidths[i - first] + m_.entryGap;
            }
            y += tallest;
        }
    }

    // The sample is centred on the entry's first line, not on the whole entry, so a wrapped label
    // continues below it. Its box is one point high, around the line to be drawn.
    void PlaceEntry(const Entry& entry, std::size_t style, double left, double top,
                    FigureLayout& layout) const {
        const double middle = top + Line(m_.tickFont) / 2;
        layout.legend.push_back({{left, middle - 0.5, left + m_.sample, middle + 0.5}, style});
        double y = top;
        for (const auto& line : entry.lines) {
            layout.texts.push_back(Horizontal(line, m_.tickFont, left + m_.sample + m_.sampleGap,
                                              y, FigureText::Role::Legend));
            y += Line(m_.tickFont);
        }
    }

    // Returns rows and columns, choosing the grid with the largest panels when each is to be about
    // 1.4 times as wide as high. Five panels in 700 by 400 points score 133 with two columns, 167
    // with three and 125 with four, so the grid is two rows of three. On a tie the smaller number
    // of columns stays.
    std::pair<std::size_t, std::size_t> Grid(std::size_t panels, double width, double height) const {
        std::pair<std::size_t, std::size_t> best{1, panels};
        double bestScore = -1;
        for (std::size_t columns = 1; columns <= panels; ++columns) {
            const std::size_t rows = (panels + columns - 1) / columns;
            if ((rows - 1) * columns >= panels) continue;
            const double score = std::min(width / static_cast<double>(columns) / 1.4,
                                          height / static_cast<double>(rows));
            if (score > bestScore) bestScore = score, best = {rows, columns};
        }
        return best;
    }

    // One complete layout for one legend position, or the reason it fails. inside asks for a
    // corner of the panel or an empty grid cell; LayOutFigure passes Best only together with
    // inside, since Best alone would place no legend.
    std::variant<FigureLayout, std::string> Attempt(LegendPlace place, bool inside) const;

    const FigureSpec& spec_;
    const TextMetrics& metrics_;
    Measures m_;
};

std::variant<FigureLayout, std::string> Builder::Attempt(LegendPlace place, bool inside) const {
    const double W = spec_.width, H = spec_.height, F = m_.font;
    FigureLayout layout;
    layout.width = W, layout.height = H, layout.fontSize = F, layout.tickLength = m_.tickLength;
    // Set before anything is placed, because XAt and YAt read these ranges for the tick labels and
    // for the search of a free corner.
    layout.x = {spec_.x.low, spec_.x.high, {}};
    layout.y = {spec_.y.low, spec_.y.high, {}};

    const std::size_t panelCount = std::max<std::size_t>(1, spec_.panelTitles.size());
    // A single title that is not empty reserves a strip above every row, so that all panels keep
    // the same size.
    const bool strips = std::any_of(spec_.panelTitles.begin(), spec_.panelTitles.end(),
                                    [](const std::string& t) { return !t.empty(); });
    const auto titleLines =
        spec_.title.empty() ? std::vector<std::string>{}
                            : WrapText(spec_.title, W - 2 * m_.margin, m_.titleFont, metrics_);
    const double titleBlock =
        titleLines.empty() ? 0 : static_cast<double>(titleLines.size()) * Line(m_.titleFont) + m_.titleGap;
    const double gridTop0 = m_.margin + titleBlock;
    const bool hasLegend = place != LegendPlace::None && !spec_.legend.empty();

    // The legend beside or below the panels.
    std::vector<Entry> column;
    double columnWidth = 0, columnHeight = 0;
    Rows rows;
    if (hasLegend && (place == LegendPlace::Right || inside)) {
        double widest = 0;
        for (const auto& label : spec_.legend) widest = std::max(widest, Width(label, m_.tickFont));
        // Labels wrap at 30% of the figure's width or four font sizes, whichever is more, and the
        // column is narrower when they are shorter. At 400 points wide and a font of 10 the limit
        // is 120: a widest label of 90 stays whole, one of 200 is wrapped.
        column = Entries(std::min(widest, std::max(0.3 * W, 4 * F)));
        std::tie(columnWidth, columnHeight) = Column(column);
        // Only the right-hand column is tested here; a legend inside is measured against its
        // corner or cell once the panels are known.
        if (place == LegendPlace::Right && columnHeight > H - gridTop0 - m_.margin) {
            return std::string("the legend is taller than the figure at the right");
        }
    }
    if (hasLegend && place == LegendPlace::Below) rows = RowsAcross(W - 2 * m_.margin);
    const bool right = hasLegend && place == LegendPlace::Right;
    const bool below = hasLegend && place == LegendPlace::Below;

    // The axis texts are not measured yet, so four font sizes in each direction stand for them.
    // The grid chosen here stays fixed through the rounds below.
    const auto [rowCount, columnCount] =
        Grid(panelCount, W - 2 * m_.margin - 4 * F - (right ? columnWidth : 0),
             H - gridTop0 - m_.margin - 4 * F - (below ? rows.height : 0));
    const double tickLine = Line(m_.tickFont);
    const auto tickWidth = [&](const std::string& label) { return Width(label, m_.tickFont); };

    // What the texts take depends on the panels' size and the other way round: a few rounds
    // settle it.
    double yLabelWidth = Width("0.00", m_.tickFont), leftOverhang = 0, rightOverhang = 0;
    std::size_t yTitleCount = spec_.yTitle.empty() ? 0 : 1, xTitleCount = spec_.xTitle.empty() ? 0 : 1;
    double stripHeight = strips ? Line(F) + 0.3 * F : 0;
    double left = 0, gridRight = 0, top = 0, bottom = 0, pw = 0, ph = 0, colGap = 0, rowGap = 0;
    ChosenTicks xTicks, yTicks;
    std::vector<std::string> yTitleLines, xTitleLines;
    std::vector<std::vector<std::string>> stripLines(panelCount);
    // Each round computes the panel size from the label widths, title line counts and strip height
    // of the round before, then chooses ticks and wraps texts for that size. There is no test for
    // convergence: after the last round the sizes may still lag behind the texts, which the checks
    // at the end of the function catch.
    for (int round = 0; round < 4; ++round) {
        // Adds up inward from the page edge: title lines, gap, widest tick label, gap and tick
        // mark. With a font of 10, a line height of 1.2, one title line and labels 20 wide this is
        // 6 + 12 + 4 + 20 + 2.5 + 3.5 = 48.
        left = m_.margin + static_cast<double>(yTitleCount) * Line(F) + (yTitleCount ? m_.titleGap : 0) +
               yLabelWidth + m_.yLabelGap + m_.tickLength;
        // The first x label is centred on its tick and can reach left of the panel, further than
        // the y labels do when those are narrow.
        left = std::max(left, m_.margin + leftOverhang);
        const double rightEdge = W - m_.margin - (right ? columnWidth + m_.legendGap : 0);
        gridRight = rightEdge - rightOverhang;
        const double bottomEdge = H - m_.margin - (below ? rows.height + m_.legendGap : 0);
        bottom = bottomEdge - static_cast<double>(xTitleCount) * Line(F) - (xTitleCount ? m_.titleGap : 0) -
                 tickLine - m_.tickGap - m_.tickLength;
        top = gridTop0 + stripHeight;
        // Wide enough that the last label of a panel and the first of the next read apart.
        colGap = columnCount > 1 ? std::max(1.2 * F, leftOverhang + rightOverhang + 1.6 * F) : 0;
        // Only the strip of the lower row needs space between rows, as x labels stand under the
        // lowest panel of a column alone.
        rowGap = rowCount > 1 ? stripHeight + 0.8 * F : 0;
        pw = (gridRight - left - static_cast<double>(columnCount - 1) * colGap) / static_cast<double>(columnCount);
        ph = (bottom - top - static_cast<double>(rowCount - 1) * rowGap) / static_cast<double>(rowCount);
        // Leaving here keeps the small size in pw or ph, so the same test after the loop refuses
        // the figure before any ticks are used.
        if (pw < 2 * F || ph < 2 * F) break;

        // Upper limits from the room: about one x tick per 2.5 font sizes, so 200 points at a font
        // of 10 allow 200 / 25 + 1 = 9. The limit is at least 2, since ChooseTicks takes no
        // smaller set.
        const int xMost = std::clamp(static_cast<int>(pw / (2.5 * F)) + 1, 2, 11);
        const int yMost = std::clamp(static_cast<int>(ph / (1.8 * tickLine)) + 1, 2, 9);
        xTicks = ChooseTicks(spec_.x.low, spec_.x.high, pw, m_.xLabelGap, xMost, tickWidth);
        yTicks = ChooseTicks(spec_.y.low, spec_.y.high, ph, m_.yLabelGap,
                             yMost, [&](const std::string&) { return tickLine; });
        yLabelWidth = 0;
        for (const auto& label : yTicks.labels) yLabelWidth = std::max(yLabelWidth, tickWidth(label));
        leftOverhang = rightOverhang = 0;
        const double scale = pw / (spec_.x.high - spec_.x.low);
        for (std::size_t i = 0; i < xTicks.values.size(); ++i) {
            // How far a centred label passes the panel's edges. In a panel 200 wide, a label of 30
            // at 195 ends at 210 and hangs over by 10 on the right.
            const double at = (xTicks.values[i] - spec_.x.low) * scale, half = tickWidth(xTicks.labels[i]) / 2;
            leftOverhang = std::max(leftOverhang, half - at);
            rightOverhang = std::max(rightOverhang, at + half - pw);
        }
        // The y title runs upward, so it wraps at the height of the grid instead of its width.
        yTitleLines = WrapText(spec_.yTitle, bottom - top, F, metrics_);
        xTitleLines = WrapText(spec_.xTitle, gridRight - left, F, metrics_);
        yTitleCount = yTitleLines.size();
        xTitleCount = xTitleLines.size();
        std::size_t stripCount = 0;
        for (std::size_t i = 0; i < panelCount && strips; ++i) {
            stripLines[i] = WrapText(spec_.panelTitles[i], pw, F, metrics_);
            stripCount = std::max(stripCount, stripLines[i].size());
        }
        // The panel with the most title lines sets the strip height for all of them.
        if (strips) stripHeight = static_cast<double>(stripCount) * Line(F) + 0.3 * F;
    }
    if (pw < 2 * F || ph < 2 * F || !xTicks.fits || !yTicks.fits) {
        return std::string("no room for the panels");
    }
    layout.x.ticks = xTicks.values;
    layout.y.ticks = yTicks.values;

    for (std::size_t i = 0; i < panelCount; ++i) {
        // Panels fill the grid row by row: with three columns, panel 4 stands in the second column
        // of the second row.
        const double l = left + static_cast<double>(i % columnCount) * (pw + colGap);
        const double t = top + static_cast<double>(i / columnCount) * (ph + rowGap);
        layout.panels.push_back({{l, t, l + pw, t + ph}});
    }
    using Role = FigureText::Role;
    for (std::size_t k = 0; k < titleLines.size(); ++k) {
        const double w = Width(titleLines[k], m_.titleFont);
        layout.texts.push_back(Horizontal(titleLines[k], m_.titleFont, (W - w) / 2,
                                          m_.margin + static_cast<double>(k) * Line(m_.titleFont), Role::Title));
    }
    const double gridBottom = layout.panels.back().area.bottom;
    for (std::size_t i = 0; i < panelCount; ++i) {
        const Box& area = layout.panels[i].area;
        for (std::size_t k = 0; k < stripLines[i].size(); ++k) {
            const double w = Width(stripLines[i][k], F);
            layout.texts.push_back(Horizontal(stripLines[i][k], F, (area.left + area.right - w) / 2,
                                              area.top - stripHeight + 0.1 * F + static_cast<double>(k) * Line(F),
                                              Role::PanelTitle));
        }
        // The panels share one y axis, so its labels stand beside the first column alone. They are
        // aligned at their right ends, next to the tick marks.
        if (i % columnCount == 0) {
            for (std::size_t t = 0; t < yTicks.values.size(); ++t) {
                const double w = tickWidth(yTicks.labels[t]);
                const double at = layout.YAt(layout.panels[i], yTicks.values[t]);
                layout.texts.push_back(Horizontal(yTicks.labels[t], m_.tickFont,
                                                  area.left - m_.tickLength - m_.yLabelGap - w,
                                                  at - tickLine / 2, Role::TickLabel));
            }
        }
        // Under the lowest panel of each column.
        if (i + columnCount >= panelCount) {
            // With five panels in three columns these are panels 2, 3 and 4; panel 2 has an empty
            // cell below it, where its labels find room.
            for (std::size_t t = 0; t < xTicks.values.size(); ++t) {
                const double w = tickWidth(xTicks.labels[t]);
                const double at = layout.XAt(layout.panels[i], xTicks.values[t]);
                layout.texts.push_back(Horizontal(xTicks.labels[t], m_.tickFont, at - w / 2,
                                                  area.bottom + m_.tickLength + m_.tickGap, Role::TickLabel));
            }
        }
    }
    const double gridLeft = left, gridWidth = gridRight - left;
    for (std::size_t k = 0; k < xTitleLines.size(); ++k) {
        const double w = Width(xTitleLines[k], F);
        layout.texts.push_back(Horizontal(xTitleLines[k], F, gridLeft + (gridWidth - w) / 2,
                                          gridBottom + m_.tickLength + m_.tickGap + tickLine +
                                              m_.titleGap + static_cast<double>(k) * Line(F),
                                          Role::AxisTitle));
    }
    const double yTitleLeft = m_.margin;
    for (std::size_t k = 0; k < yTitleLines.size(); ++k) {
        const double w = Width(yTitleLines[k], F);
        // Vertical takes the lower end of the text, hence plus w: between 40 and 240, a title 60
        // long ends at 170 and covers 110 to 170, around the middle at 140.
        layout.texts.push_back(Vertical(yTitleLines[k], F, yTitleLeft + static_cast<double>(k) * Line(F),
                                        (top + gridBottom + w) / 2, Role::AxisTitle));
    }

    if (hasLegend) {
        if (right) {
            double y = top;
            for (std::size_t i = 0; i < column.size(); ++i) {
                PlaceEntry(column[i], i, W - m_.margin - columnWidth, y, layout);
                y += EntryHeight(column[i]);
            }
            layout.legendBox = {W - m_.margin - columnWidth, top, W - m_.margin, top + columnHeight};
        } else if (below) {
            const double l = (W - rows.width) / 2, t = H - m_.margin - rows.height;
            PlaceRows(rows, l, t, layout);
            layout.legendBox = {l, t, l + rows.width, t + rows.height};
        } else if (inside) {
            // A corner of the single panel, or the cells left empty at the end of the grid.
            std::vector<Box> places;
            const double w = columnWidth + 2 * m_.padding, h = columnHeight + 2 * m_.padding;
            // Cells without a panel can only be at the end of the last row, and there are some
            // only when the grid has at least two rows. The index panelCount - columnCount below
            // therefore names a real panel, the one above the first empty cell.
            const std::size_t empty = rowCount * columnCount - panelCount;
            if (empty > 0) {
                const Box& above = layout.panels[panelCount - columnCount].area;
                const double l = left + static_cast<double>(columnCount - empty) * (pw + colGap);
                // The cell starts below the tick labels of the panel above it, or the legend would
                // cover them.
                const Box cell{l, above.bottom + m_.tickLength + m_.tickGap + tickLine + m_.padding,
                               gridRight, gridBottom};
                if (w <= cell.Width() && h <= cell.Height()) {
                    const double cl = cell.left + (cell.Width() - w) / 2, ct = cell.top + (cell.Height() - h) / 2;
                    places.push_back({cl, ct, cl + w, ct + h});
                }
            } else if (panelCount == 1 && w <= 0.5 * pw && h <= 0.6 * ph) {
                const Box& area = layout.panels[0].area;
                const double inset = 0.3 * F;
                // The order of preference: top right, top left, bottom right, bottom left. The
                // first corner free of points is taken.
                for (const bool atTop : {true, false}) {
                    for (const bool atLeft : {false, true}) {
                        const double l = atLeft ? area.left + inset : area.right - inset - w;
                        const double t = atTop ? area.top + inset : area.bottom - inset - h;
                        places.push_back({l, t, l + w, t + h});
                    }
                }
            }
            std::optional<Box> chosen;
            for (const Box& place : places) {
                bool clear = true;
                // An empty cell holds no data and skips this test. A point that is not a number
                // fails the comparisons and so blocks no corner.
                for (std::size_t p = 0; p < spec_.panelPoints.size() && clear && empty == 0; ++p) {
                    for (const auto& [px, py] : spec_.panelPoints[p]) {
                        const double x = layout.XAt(layout.panels[p], px), y = layout.YAt(layout.panels[p], py);
                        if (x >= place.left && x <= place.right && y >= place.top && y <= place.bottom) {
                            clear = false;
                            break;
                        }
                    }
                }
                if (clear) {
                    chosen = place;
                    break;
                }
            }
            // In the Best mode this refusal sends LayOutFigure on to the positions beside and
            // below the panels.
            if (!chosen) return std::string("no free corner for the legend");
            double y = chosen->top + m_.padding;
            for (std::size_t i = 0; i < column.size(); ++i) {
                PlaceEntry(column[i], i, chosen->left + m_.padding, y, layout);
                y += EntryHeight(column[i]);
            }
            layout.legendBox = *chosen;
            // Framed only when it lies on a panel. The same flag exempts the legend's texts from
            // the panel test below, which they would otherwise fail.
            layout.legendFramed = empty == 0;
        }
    }

    // Whatever the rounds settled, no text leaves the figure or covers another or a panel.
    const Box page{0, 0, W, H};
    for (std::size_t i = 0; i < layout.texts.size(); ++i) {
        const FigureText& text = layout.texts[i];
        if (!page.Holds(text.box)) return "'" + text.text + "' would leave the figure";
        for (std::size_t j = i + 1; j < layout.texts.size(); ++j) {
            if (text.box.Overlaps(layout.texts[j].box)) {
                return "'" + text.text + "' would cover '" + layout.texts[j].text + "'";
            }
        }
        if (text.role == Role::Legend && layout.legendFramed) continue;
        for (const auto& panel : layout.panels) {
            if (text.box.Overlaps(panel.area)) return "'" + text.text + "' would cover a panel";
        }
    }
    return layout;
}

}  // namespace

// Entry point: returns a layout that passed the checks in Attempt, or a message for the user that
// gives the figure's size and font and the first obstacle met.
std::variant<FigureLayout, std::string> LayOutFigure(const FigureSpec& spec,
                                                     const TextMetrics& metrics) {
    // A copy, so the caller's ranges stay as they are. The builder refers to it, which is why it
    // lives until the end of the function.
    FigureSpec fixed = spec;
    // An axis needs a span: one value gets room around it.
    for (DataRange* range : {&fixed.x, &fixed.y}) {
        // A range with an infinite end or one that is not a number becomes 0 to 1, which keeps
        // XAt, YAt and the tick search finite.
        if (!std::isfinite(range->low) || !std::isfinite(range->high)) *range = {0, 1};
        // The threshold grows with the value, as spans far below its precision cannot be divided
        // into ticks. A single value of 20 becomes 19 to 21, and a single 0 becomes -0.5 to 0.5.
        if (range->high - range->low < 1e-12 * std::max(1.0, std::abs(range->high))) {
            const double pad = std::max(std::abs(range->high) * 0.05, 0.5);
            range->low -= pad, range->high += pad;
        }
    }
    const Builder builder(fixed, metrics);
    auto refusal = [&](const std::string& why) -> std::variant<FigureLayout, std::string> {
        return "a figure of " + FormatShortest(spec.width) + "x" + FormatShortest(spec.height) +
               " points is too small for its texts at a font of " + FormatShortest(spec.fontSize) +
               " points (" + why + "); give a larger --size or a smaller --font-size";
    };
    if (spec.legendPlace != LegendPlace::Best) {
        auto made = builder.Attempt(spec.legendPlace, false);
        if (auto* why = std::get_if<std::string>(&made)) return refusal(*why);
        return made;
    }
    // Best: inside when a place there is free, else beside or below, whichever leaves the
    // panels more room.
    auto inside = builder.Attempt(LegendPlace::Best, true);
    if (std::holds_alternative<FigureLayout>(inside)) return inside;
    std::optional<FigureLayout> chosen;
    std::string why;
    for (const LegendPlace place : {LegendPlace::Right, LegendPlace::Below}) {
        auto made = builder.Attempt(place, false);
        if (auto* layout = std::get_if<FigureLayout>(&made)) {
            const auto area = [](const FigureLayout& l) {
                return l.panels.front().area.Width() * l.panels.front().area.Height();
            };
            // Panels within a layout are equal in size, so the first one stands for them all. On a
            // tie the legend stays at the right, which is tried first.
            if (!chosen || area(*layout) > area(*chosen)) chosen = std::move(*layout);
        } else if (why.empty()) {
            // Keeps the first reason, the one for the right-hand position; it is shown only if the
            // position below fails too.
            why = std::get<std::string>(made);
        }
    }
    if (chosen) return *chosen;
    return refusal(why);
}

}  // namespace ecosim
