/*
 * Tests whether two groups differ and by how much, and corrects families of p-values. The tests
 * and effect sizes first drop NaN values, so group sizes mean the values that remain. HedgesG
 * scales the result of CohensD, and MannWhitney chooses between counting the exact distribution of
 * U and a normal approximation. The functions share no state; a caller collects the p-values of
 * many pairs and hands them to HolmAdjusted.
 */
#include "analysis/GroupComparison.h"

#include <algorithm>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <cmath>
#include <limits>
#include <numeric>

namespace ecosim {
namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

std::vector<double> Numbers(const std::vector<double>& values) {
    std::vector<double> numbers;
    for (const double v : values) {
        if (!std::isnan(v)) numbers.push_back(v);
    }
    return numbers;
}

struct Moments {
    double n, mean, variance;  // sample variance, n - 1
};
// For 1 and 3 the mean is 2 and the variance 2 / 1 = 2. Without values the mean is 0 / 0, so
// callers check the size first.
Moments MomentsOf(const std::vector<double>& values) {
    const double n = static_cast<double>(values.size());
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / n;
    double squares = 0;
    for (const double v : values) squares += (v - mean) * (v - mean);
    return {n, mean, n > 1 ? squares / (n - 1) : kNone};
}

// The number of ways each U comes out when m values of one group and n of the other are
// ranked without ties: c(m, n, u) = c(m - 1, n, u - n) + c(m, n - 1, u), a row per n.
std::vector<double> UCounts(std::size_t m, std::size_t n) {
    // counts[j][u] for the current m and j = 0..n.
    std::vector<std::vector<double>> counts(n + 1, std::vector<double>(1, 1.0));
    // Starts from m = 0, where U = 0 is the single outcome, and adds one value of group a per
    // pass. Row j reads next[j - 1], so j must run upward. For m = n = 2 the result is 1, 1, 2, 1,
    // 1: six splits, U from 0 to 4. Doubles hold counts too large for 64-bit integers.
    for (std::size_t i = 1; i <= m; ++i) {
        std::vector<std::vector<double>> next(n + 1);
        next[0] = {1.0};
        for (std::size_t j = 1; j <= n; ++j) {
            next[j].assign(i * j + 1, 0.0);
            // The largest value in group a: it is above all j of b.
            for (std::size_t u = 0; u < counts[j].size(); ++u) next[j][u + j] += counts[j][u];
            // In group b.
            for (std::size_t u = 0; u < next[j - 1].size(); ++u) next[j][u] += next[j - 1][u];
        }
        counts = std::move(next);
    }
    return counts[n];
}

}  // namespace

WelchTest Welch(const std::vector<double>& a, const std::vector<double>& b) {
    const auto x = Numbers(a), y = Numbers(b);
    if (x.size() < 2 || y.size() < 2) return {kNone, kNone, kNone};
    const Moments p = MomentsOf(x), q = MomentsOf(y);
    const double va = p.variance / p.n, vb = q.variance / q.n;
    // Written as a negation so that NaN is turned away along with zero spread. One constant group
    // is accepted if the other varies.
    if (!(va + vb > 0)) return {kNone, kNone, kNone};
    const double t = (p.mean - q.mean) / std::sqrt(va + vb);
    // For {1, 3} against {5, 7}, va = vb = 1, so t = -4 / sqrt(2) = -2.83 and df = 4 / (1 + 1) =
    // 2.
    const double df = (va + vb) * (va + vb) / (va * va / (p.n - 1) + vb * vb / (q.n - 1));
    const boost::math::students_t_distribution<double> student(df);
    // The complement computes the upper tail directly; 1 - cdf would round very small p-values to
    // 0.
    return {t, df, std::min(1.0, 2 * boost::math::cdf(boost::math::complement(student, std::abs(t))))};
}

double CohensD(const std::vector<double>& a, const std::vector<double>& b) {
    const auto x = Numbers(a), y = Numbers(b);
    if (x.size() < 2 || y.size() < 2) return kNone;
    const Moments p = MomentsOf(x), q = MomentsOf(y);
    const double pooled = ((p.n - 1) * p.variance + (q.n - 1) * q.variance) / (p.n + q.n - 2);
    if (!(pooled > 0)) return kNone;
    return (p.mean - q.mean) / std::sqrt(pooled);
}

double HedgesG(const std::vector<double>& a, const std::vector<double>& b) {
    const double d = CohensD(a, b);
    if (std::isnan(d)) return kNone;
    // At least 2 here, since CohensD gives NaN for smaller groups, so both gamma arguments are
    // positive. The ratio function avoids the overflow of each gamma at large v. For v = 2 the
    // factor is 0.564.
    const double v = static_cast<double>(Numbers(a).size() + Numbers(b).size() - 2);
    return d * boost::math::tgamma_ratio(v / 2, (v - 1) / 2) / std::sqrt(v / 2);
}

// One value per group is enough. For {1, 3} against {2, 4} the ranks of a are 1 and 3, so U = 4 -
// 3 = 1 and the rank-biserial correlation is 2 / 4 - 1 = -0.5. The tails count 2 and 5 of 6
// splits, so p = 2 * 2 / 6 = 0.667.
MannWhitneyTest MannWhitney(const std::vector<double>& a, const std::vector<double>& b) {
    const auto x = Numbers(a), y = Numbers(b);
    if (x.empty() || y.empty()) return {kNone, kNone, UMethod::Normal, kNone};
    struct Value {
        double value;
        bool inA;
    };
    std::vector<Value> all;
    for (const double v : x) all.push_back({v, true});
    for (const double v : y) all.push_back({v, false});
    std::sort(all.begin(), all.end(), [](const Value& l, const Value& r) { return l.value < r.value; });
    // Mid-ranks, and the tie term sum(t^3 - t) of the variance.
    double rankSumA = 0, ties = 0;
    for (std::size_t first = 0; first < all.size();) {
        std::size_t last = first;
        while (last + 1 < all.size() && all[last + 1].value == all[first].value) ++last;
        // Indices start at 0: equal values at 1 and 2 hold ranks 2 and 3 and both get (3 + 2) / 2
        // = 2.5.
        const double rank = (static_cast<double>(first + last) + 2) / 2;  // ranks from 1
        for (std::size_t i = first; i <= last; ++i) {
            if (all[i].inA) rankSumA += rank;
        }
        const double t = static_cast<double>(last - first + 1);
        // A value that occurs once adds 0, so a sum of 0 means no ties.
        ties += t * t * t - t;
        first = last + 1;
    }
    const double m = static_cast<double>(x.size()), n = static_cast<double>(y.size());
    const double u = rankSumA - m * (m + 1) / 2;
    MannWhitneyTest test{u, kNone, UMethod::Normal, 2 * u / (m * n) - 1};
    if (ties == 0 && x.size() <= kExactUMost && y.size() <= kExactUMost) {
        const std::vector<double> counts = UCounts(x.size(), y.size());
        const double total = std::accumulate(counts.begin(), counts.end(), 0.0);
        const auto whole = static_cast<std::size_t>(std::llround(u));
        double below = 0, above = 0;  // P(U <= u), P(U >= u)
        // The observed U counts in both tails, so twice the smaller one can exceed the total;
        // hence the cap at 1.
        for (std::size_t k = 0; k < counts.size(); ++k) {
            if (k <= whole) below += counts[k];
            if (k >= whole) above += counts[k];
        }
        test.p = std::min(1.0, 2 * std::min(below, above) / total);
        test.method = UMethod::Exact;
        return test;
    }
    const double N = m + n;
    // With all values equal, ties is N^3 - N, the quotient is N + 1 and the variance 0.
    const double variance = m * n / 12 * ((N + 1) - ties / (N * (N - 1)));
    if (!(variance > 0)) {
        test.p = 1;  // every value the same: nothing tells the groups apart
        return test;
    }
    // Goes negative when U lies within 1/2 of its mean; p is then 1.
    const double z = (std::abs(u - m * n / 2) - 0.5) / std::sqrt(variance);
    test.p = z <= 0 ? 1.0
                    : std::min(1.0, 2 * boost::math::cdf(boost::math::complement(
                                            boost::math::normal_distribution<double>(), z)));
    return test;
}

std::string_view UMethodName(UMethod method) { return method == UMethod::Exact ? "exact" : "normal"; }

std::vector<double> HolmAdjusted(const std::vector<double>& p) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // NaN must stay out of the sort, whose comparison needs a consistent order, and does not
        // count towards m.
        if (!std::isnan(p[i])) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) { return p[l] < p[r]; });
    std::vector<double> adjusted(p.size(), kNone);
    const double m = static_cast<double>(order.size());
    double running = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        // For 0.01, 0.04, 0.03 the products in rising order are 0.03, 0.06, 0.04; the running
        // maximum lifts the last, giving 0.03, 0.06, 0.06 in the order of the input.
        running = std::max(running, std::min(1.0, (m - static_cast<double>(k)) * p[order[k]]));
        adjusted[order[k]] = running;
    }
    return adjusted;
}

}  // namespace ecosim
