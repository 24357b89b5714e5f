#include "ethogram/Discretization.h"

#include <algorithm>
#include <cmath>

#include "common/NumberText.h"

namespace ecosim {
namespace {

// For finite values the steps number at most about sqrt(2n) (the spread is at most
// sqrt(2n) standard deviations), so this bound is reached only when the deviation has
// underflowed and min + k sd never reaches the maximum.
int MaxIntervalSteps(std::size_t valueCount) { return static_cast<int>(2 * valueCount) + 16; }

}  // namespace

std::optional<std::vector<double>> ColumnValues(const std::vector<EthogramRow>& rows, int column) {
    std::vector<double> values;
    values.reserve(rows.size());
    for (const EthogramRow& row : rows) {
        const std::optional<double> value = ParseFiniteDecimal(row[column]);
        if (!value) return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

ColumnSpread SpreadOf(const std::vector<double>& values) {
    ColumnSpread spread;
    const double* column = values.data();
    SpreadsOf(&column, 1, values.size(), &spread);
    return spread;
}

void SpreadsOf(const double* const* columns, int count, std::size_t n, ColumnSpread* spreads) {
    constexpr int kMost = kConditionColumnCount;
    count = std::min(count, kMost);
    double max[kMost], min[kMost], sum[kMost], mean[kMost], squares[kMost];
    for (int c = 0; c < count; ++c) {
        max[c] = min[c] = columns[c][0];
        sum[c] = squares[c] = 0.0;
    }
    // Each column's sums in row order, as alone; the columns' chains of additions advance
    // side by side, which changes no sum.
    for (std::size_t r = 0; r < n; ++r) {
        for (int c = 0; c < count; ++c) {
            const double v = columns[c][r];
            sum[c] = sum[c] + v;
            if (v > max[c]) max[c] = v;
            if (v < min[c]) min[c] = v;
        }
    }
    const double rows = static_cast<double>(n);
    for (int c = 0; c < count; ++c) mean[c] = sum[c] / rows;
    for (std::size_t r = 0; r < n; ++r) {
        for (int c = 0; c < count; ++c) {
            const double d = columns[c][r] - mean[c];
            squares[c] = squares[c] + d * d;
        }
    }
    for (int c = 0; c < count; ++c) spreads[c] = {min[c], max[c], std::sqrt(squares[c] / rows)};
}

std::optional<std::vector<double>> IntervalBoundsOf(const std::vector<double>& values) {
    return IntervalBoundsFrom(SpreadOf(values), values.size());
}

std::optional<std::vector<double>> IntervalBoundsFrom(const ColumnSpread& spread,
                                                      std::size_t valueCount) {
    const double min = spread.min, max = spread.max, sd = spread.sd;
    std::vector<double> bounds;
    int k = 0;
    for (;;) {
        if (min + k * sd >= max) break;
        if (min + (k + 1) * sd >= max) break;
        if (k == MaxIntervalSteps(valueCount)) return std::nullopt;
        bounds.push_back(min + k * sd);
        bounds.push_back(min + (k + 1) * sd);
        ++k;
    }
    bounds.push_back(min + k * sd);
    bounds.push_back(max);
    return bounds;
}

std::optional<int> IntervalNumberOf(const std::vector<double>& bounds, double value) {
    const int pairs = static_cast<int>(bounds.size() / 2);
    for (int i = 0; i < pairs; ++i) {
        const double lower = bounds[2 * i];
        const double upper = bounds[2 * i + 1];
        if (lower <= value && value < upper) return i;
        if (i == pairs - 1 && value == upper) return i;
    }
    return std::nullopt;
}

void IntervalNumbersOf(const std::vector<double>& bounds, const double* values, std::size_t n,
                       std::vector<int>& numbers) {
    const int pairs = static_cast<int>(bounds.size() / 2);
    numbers.resize(n);
    // The linear search takes the first pair with lower <= v < upper. When the lowers and
    // the uppers each ascend (no NaN), that is the first pair whose upper exceeds v, provided
    // its lower does not: a walk along the uppers from a guess finds it.
    bool ascending = pairs > 0;
    for (int i = 0; i < pairs && ascending; ++i) {
        const double lower = bounds[2 * i];
        const double upper = bounds[2 * i + 1];
        ascending = lower == lower && upper == upper &&
                    (i == 0 || (bounds[2 * i - 2] <= lower && bounds[2 * i - 1] <= upper));
    }
    const double step = pairs > 0 ? bounds[1] - bounds[0] : 0.0;
    ascending = ascending && step > 0 && step < HUGE_VAL;
    for (std::size_t r = 0; r < n; ++r) {
        const double v = values[r];
        if (!ascending) {
            numbers[r] = IntervalNumberOf(bounds, v).value_or(-1);
            continue;
        }
        // The pairs are about one step wide: the step count from the minimum is a guess
        // that the walk along the uppers then makes exact.
        const double steps = (v - bounds[0]) / step;
        int lo = steps > 0 ? (steps < pairs ? static_cast<int>(steps) : pairs) : 0;
        while (lo > 0 && bounds[2 * (lo - 1) + 1] > v) --lo;
        while (lo < pairs && !(bounds[2 * lo + 1] > v)) ++lo;
        if (lo < pairs) {
            numbers[r] = bounds[2 * lo] <= v ? lo : -1;
        } else {
            numbers[r] = v == bounds[2 * pairs - 1] ? pairs - 1 : -1;
        }
    }
}

}  // namespace ecosim
