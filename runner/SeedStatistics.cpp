/*
 * Reduces the values of several seeds to a mean and a spread in two passes, the second needing the
 * mean of the first.
 */
#include "runner/SeedStatistics.h"

#include <cmath>
#include <limits>

namespace ecosim {

MeanAndSpread OverSeeds(const std::vector<double>& values) {
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    double sum = 0.0;
    int count = 0;
    for (const double v : values) {
        if (std::isnan(v)) continue;
        sum += v;
        ++count;
    }
    if (count == 0) return {kNone, kNone, 0};
    const double mean = sum / count;
    if (count == 1) return {mean, kNone, 1};
    double squares = 0.0;
    for (const double v : values) {
        if (!std::isnan(v)) squares += (v - mean) * (v - mean);
    }
    // Values 1, 3 and NaN give mean 2, squares 2 and deviation sqrt(2 / 1).
    return {mean, std::sqrt(squares / (count - 1)), count};
}

}  // namespace ecosim
