/*
 * Prepares curves for drawing: CurveForDisplay drops unusable points, smooths the rest through
 * Smoothed, then thins them to a point limit. A NaN half width travels through these steps as the
 * mark of a point without a band, and BandStretches splits the curve at such points. NiceTicks and
 * StyleOfCurve work apart from that path, on axis ranges and curve numbers. The functions keep no
 * state between calls.
 */
#include "plot/CurveDisplay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <charconv>

namespace ecosim {
namespace {

// Okabe and Ito's palette without its yellow, which does not stand out on white.
constexpr std::array<unsigned, 7> kPalette{0x0072B2, 0xD55E00, 0x009E73, 0xE69F00,
                                           0xCC79A7, 0x56B4E9, 0x000000};
// Shares no factor with the 7 colours, so a pair of colour and dash repeats only after 28 curves.
constexpr int kDashes = 4;

}  // namespace

// A centred moving average over points, not over x, cut short at both ends: 5 bins take i-2 to
// i+2, 4 bins take i-2 to i+1.
ShownCurve Smoothed(const ShownCurve& curve, std::size_t bins) {
    if (bins <= 1) return curve;
    const std::size_t n = curve.points.size();
    ShownCurve smoothed{curve.label, curve.points};
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t first = i >= bins / 2 ? i - bins / 2 : 0;
        const std::size_t last = std::min(n - 1, i + (bins - 1) / 2);
        double mean = 0, half = 0;
        int halves = 0;
        for (std::size_t j = first; j <= last; ++j) {
            mean += curve.points[j].mean;
            if (std::isfinite(curve.points[j].halfWidth)) half += curve.points[j].halfWidth, ++halves;
        }
        smoothed.points[i].mean = mean / static_cast<double>(last - first + 1);
        // A point without a band stays without one, so smoothing closes no gap; a finite own half
        // width also means halves is at least 1.
        if (std::isfinite(curve.points[i].halfWidth)) smoothed.points[i].halfWidth = half / halves;
    }
    return smoothed;
}

ShownCurve CurveForDisplay(const Curve& curve, Band band, std::size_t maxPoints,
                           std::size_t smooth) {
    ShownCurve shown{curve.label, {}};
    for (const auto& point : curve.points) {
        if (!std::isfinite(point.x) || !std::isfinite(point.stats.mean)) continue;
        const double half = HalfWidth(point.stats, band);
        shown.points.push_back({point.x, point.stats.mean, std::isfinite(half) ? half : NAN});
    }
    // Smoothing comes before thinning, so its window counts the kept points, not the thinned
    // groups.
    const std::vector<ShownPoint> all = Smoothed(shown, smooth).points;
    if (maxPoints == 0 || all.size() <= maxPoints) return {curve.label, all};

    ShownCurve thinned{curve.label, {}};
    // Rounded up so that the limit holds: 1000 points with a limit of 300 give groups of 4, hence
    // 250 points.
    const std::size_t width = (all.size() + maxPoints - 1) / maxPoints;
    for (std::size_t first = 0; first < all.size(); first += width) {
        const std::size_t last = std::min(first + width, all.size());
        double x = 0, mean = 0, half = 0;
        int halves = 0;
        for (std::size_t i = first; i < last; ++i) {
            x += all[i].x;
            mean += all[i].mean;
            if (std::isfinite(all[i].halfWidth)) half += all[i].halfWidth, ++halves;
        }
        const double n = static_cast<double>(last - first);
        thinned.points.push_back({x / n, mean / n, halves > 0 ? half / halves : NAN});
    }
    return thinned;
}

std::vector<std::vector<ShownPoint>> BandStretches(const ShownCurve& curve) {
    std::vector<std::vector<ShownPoint>> stretches;
    bool open = false;
    for (const auto& point : curve.points) {
        if (!std::isfinite(point.halfWidth)) {
            open = false;
            continue;
        }
        if (!open) stretches.emplace_back();
        open = true;
        stretches.back().push_back(point);
    }
    return stretches;
}

AxisTicks NiceTicks(double low, double high, int wanted) {
    if (!std::isfinite(low) || !std::isfinite(high)) low = 0, high = 1;
    if (high < low) std::swap(low, high);
    // A flat range would give a step of zero or nearly so; 0 to 0 becomes -0.5 to 0.5, and 100 to
    // 100 becomes 95 to 105.
    if (high - low < 1e-12 * std::max(1.0, std::abs(high))) {
        const double pad = std::max(std::abs(high) * 0.05, 0.5);
        low -= pad, high += pad;
    }
    const double rough = (high - low) / std::max(1, wanted);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    // For 0.13 to 0.87 with 5 wanted, rough is 0.148 and power 0.1, so step becomes 0.2 and the
    // ticks run from 0.0 to 1.0.
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= rough) break;
    }
    // The tolerance keeps a bound already on a tick from gaining an extra step: 0.6 / 0.2 comes
    // out just below 3.
    const long long firstIndex = static_cast<long long>(std::floor(low / step + 1e-9));
    const long long lastIndex = static_cast<long long>(std::ceil(high / step - 1e-9));
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    AxisTicks ticks{firstIndex * step, lastIndex * step, {}, {}};
    for (long long i = firstIndex; i <= lastIndex; ++i) {
        // From the index, so that no sum of steps drifts off zero.
        const double value = static_cast<double>(i) * step;
        // Whatever the locale (Qt takes the user's): "." as the point.
        char text[64];
        const auto end = std::to_chars(text, text + sizeof text, i == 0 ? 0.0 : value,
                                       std::chars_format::fixed, decimals).ptr;
        std::string label(text, end);
        // A label showing only zeros loses its minus sign.
        if (label.find_first_not_of("-0.") == std::string::npos) label = label.substr(label[0] == '-');
        ticks.values.push_back(i == 0 ? 0.0 : value);
        ticks.labels.push_back(label);
    }
    return ticks;
}

LineStyle StyleOfCurve(std::size_t index) {
    return {kPalette[index % kPalette.size()], static_cast<int>(index % kDashes)};
}

}  // namespace ecosim
