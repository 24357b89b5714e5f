#pragma once

#include <optional>
#include <vector>

#include "ethogram/EthogramRows.h"

// Discretization of one condition column into intervals one population standard deviation
// wide, starting at the column's minimum. Bounds are kept as consecutive (lower, upper)
// pairs in ascending order; the upper bound of a pair is the lower bound of the next.

namespace ecosim {

// The numbers of one column in row order ("." as the decimal point, whatever the locale);
// nothing when a field is not a finite decimal number.
std::optional<std::vector<double>> ColumnValues(const std::vector<EthogramRow>& rows, int column);

// What a column's intervals are built from: its least and greatest value and the
// population standard deviation, the deviations summed in row order.
struct ColumnSpread {
    double min = 0.0;
    double max = 0.0;
    double sd = 0.0;
};
ColumnSpread SpreadOf(const std::vector<double>& values);
// The spreads of `count` columns (at most six) of n values each at once, every one exactly
// as SpreadOf gives it alone.
void SpreadsOf(const double* const* columns, int count, std::size_t n, ColumnSpread* spreads);

// The interval bounds of a non-empty list of values: pairs [min + i sd, min + (i + 1) sd],
// the last one closed by the maximum; a single pair [min, max] when all values are equal.
// Nothing when the steps would not reach the maximum, which happens only when the squared
// deviations underflow to zero: a spread of the order of 1e-162 or less.
std::optional<std::vector<double>> IntervalBoundsOf(const std::vector<double>& values);
// The same from the values' spread.
std::optional<std::vector<double>> IntervalBoundsFrom(const ColumnSpread& spread,
                                                      std::size_t valueCount);

// The interval number of value: the pair whose half-open range [lower, upper) holds it, or
// the last pair for its upper bound itself; nothing when no pair holds it.
std::optional<int> IntervalNumberOf(const std::vector<double>& bounds, double value);

// IntervalNumberOf for every value, -1 where no pair holds it: the same numbers, found from a
// guess when the bounds ascend, as they do unless the spread overflowed.
void IntervalNumbersOf(const std::vector<double>& bounds, const double* values, std::size_t n,
                       std::vector<int>& numbers);

}  // namespace ecosim
