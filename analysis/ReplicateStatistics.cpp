/*
 * Condenses the values of one point into mean, spreads and count, and picks the spread that a
 * chart band shows. NaN marks both a value to skip and a result that cannot be computed.
 */
#include "analysis/ReplicateStatistics.h"

#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <limits>

namespace ecosim {

ReplicateSummary OverReplicates(const std::vector<double>& values) {
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    double sum = 0.0;
    int count = 0;
    for (const double v : values) {
        if (std::isnan(v)) continue;
        sum += v;
        ++count;
    }
    if (count == 0) return {kNone, kNone, kNone, kNone, 0};
    const double mean = sum / count;
    if (count == 1) return {mean, kNone, kNone, kNone, 1};
    double squares = 0.0;
    for (const double v : values) {
        if (!std::isnan(v)) squares += (v - mean) * (v - mean);
    }
    // For 1, 2 and 3 the mean is 2, the squares sum to 2, sd is 1, se is 0.577 and ci95 is 4.303 *
    // 0.577, about 2.48.
    const double sd = std::sqrt(squares / (count - 1));
    const double se = sd / std::sqrt(static_cast<double>(count));
    return {mean, sd, se, StudentT975(count - 1) * se, count};
}

double StudentT975(int degreesOfFreedom) {
    const boost::math::students_t_distribution<double> t(degreesOfFreedom);
    // 0.975 leaves 2.5 % in each tail, so plus and minus this value enclose 95 %.
    return boost::math::quantile(t, 0.975);
}

std::optional<Band> ParseBand(std::string_view text) {
    if (text == "sd") return Band::Sd;
    if (text == "se") return Band::Se;
    if (text == "ci95") return Band::Ci95;
    return std::nullopt;
}

double HalfWidth(const ReplicateSummary& summary, Band band) {
    switch (band) {
        case Band::Sd: return summary.sd;
        case Band::Se: return summary.se;
        case Band::Ci95: return summary.ci95;
    }
    return summary.ci95;
}

}  // namespace ecosim
