#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "analysis/CurveTable.h"
#include "analysis/ReplicateStatistics.h"

namespace ecosim {

// One curve as a picture shows it: a mean line and around it a band of the chosen
// half-width, where there is one (two replicates or more).
struct ShownPoint {
    double x;
    double mean;
    double halfWidth;  // not a number where no band is drawn
};
struct ShownCurve {
    std::string label;
    std::vector<ShownPoint> points;
};

// Every point of the curve, to the end of its longest replicate (its band widening where
// fewer replicates remain), smoothed over `smooth` points (1: not), then thinned to at most
// maxPoints by averaging runs of consecutive points. maxPoints 0: all of them.
ShownCurve CurveForDisplay(const Curve& curve, Band band, std::size_t maxPoints,
                           std::size_t smooth = 1);

// The moving mean over `bins` consecutive points centred on each (for an even count, one
// more before than after, as pandas' rolling(bins, center=True, min_periods=1)), cut short at
// the ends; the band's half-width likewise, over the points of the window that have one,
// and none where the point itself has none.
ShownCurve Smoothed(const ShownCurve& curve, std::size_t bins);

// The runs of consecutive points that have a band: each is drawn as one area.
std::vector<std::vector<ShownPoint>> BandStretches(const ShownCurve& curve);

// Tick marks for an axis from low to high: round steps of 1, 2 or 5 times a power of ten,
// about `wanted` of them, with labels that never read "-0" and show as many decimals as the
// step needs.
struct AxisTicks {
    double first;  // the axis starts here (at or below low)
    double last;   // and ends here (at or above high)
    std::vector<double> values;
    std::vector<std::string> labels;
};
AxisTicks NiceTicks(double low, double high, int wanted);

// The line styles of curve i: a colour of the Okabe-Ito palette, told apart by readers with
// any of the common colour-vision deficiencies, and a dash pattern, so that the lines are
// told apart in grey print too. Every (colour, dash) pair repeats only after 28 curves.
struct LineStyle {
    unsigned rgb;
    int dash;  // 0 solid, 1 dashed, 2 dotted, 3 dash-dotted
};
LineStyle StyleOfCurve(std::size_t index);

}  // namespace ecosim
