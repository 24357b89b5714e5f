#pragma once

#include <string_view>
#include <vector>

namespace ecosim {

// Two groups of replicates (a measure of each seed of two conditions) compared as a reviewer
// asks: Welch's t test, the Mann-Whitney U test, the effect sizes of both, two-sided. Values
// that are not numbers are left out. Not a number where a statistic has no value (fewer than
// two values in a group, no spread at all).

struct WelchTest {
    double t, degreesOfFreedom, p;
};
// t = (mean a - mean b) / sqrt(var a / n a + var b / n b), with the Welch-Satterthwaite
// degrees of freedom; p from Student's t (Boost.Math).
WelchTest Welch(const std::vector<double>& a, const std::vector<double>& b);

// Cohen's d: the difference of the means over the pooled standard deviation (n - 1 in each
// group). Hedges' g: d times the exact small-sample correction
// J(v) = Gamma(v / 2) / (sqrt(v / 2) Gamma((v - 1) / 2)), v = n a + n b - 2.
double CohensD(const std::vector<double>& a, const std::vector<double>& b);
double HedgesG(const std::vector<double>& a, const std::vector<double>& b);

enum class UMethod { Exact, Normal };
struct MannWhitneyTest {
    double u;  // of group a: its rank sum (mid-ranks for ties) less n a (n a + 1) / 2
    double p;
    UMethod method;
    double rankBiserial;  // 2 U / (n a n b) - 1: +1 when every value of a is above every one of b
};
// Exact (the distribution of U counted over every split of the ranks) when no value is tied
// and each group has at most kExactUMost values; otherwise the normal approximation with the
// variance corrected for ties and a continuity correction of 1/2, as SciPy's mannwhitneyu
// with method "exact" and "asymptotic". Two-sided: twice the smaller tail, at most 1.
inline constexpr std::size_t kExactUMost = 50;
MannWhitneyTest MannWhitney(const std::vector<double>& a, const std::vector<double>& b);
std::string_view UMethodName(UMethod method);  // "exact", "normal"

// Holm's step-down correction of a family of p-values, in their order: the i-th smallest
// times (m - i + 1), never below the one before, at most 1 (m: the p-values that are
// numbers; those that are not stay so).
std::vector<double> HolmAdjusted(const std::vector<double>& p);

}  // namespace ecosim
