#include "ethogram/Discretization.h"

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

std::optional<std::vector<double>> IntervalBoundsOf(const std::vector<double>& values) {
    double max = values[0];
    double min = values[0];
    double sum = 0.0;
    for (const double v : values) {
        sum = sum + v;
        if (v > max) max = v;
        if (v < min) min = v;
    }
    const double n = static_cast<double>(values.size());
    const double mean = sum / n;
    double squares = 0.0;
    for (const double v : values) squares = squares + (v - mean) * (v - mean);
    const double sd = std::sqrt(squares / n);

    std::vector<double> bounds;
    int k = 0;
    for (;;) {
        if (min + k * sd >= max) break;
        if (min + (k + 1) * sd >= max) break;
        if (k == MaxIntervalSteps(values.size())) return std::nullopt;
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

}  // namespace ecosim
