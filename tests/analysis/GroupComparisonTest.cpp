// The tests between two groups against numbers worked by hand: Student's t in closed form for
// two and four degrees of freedom, the exact U by counting every split of the ranks, the
// normal tail from erfc, Holm's correction step by step.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "analysis/GroupComparison.h"

namespace ecosim {
namespace {

TEST(GroupComparison, WelchsTAndTheEffectSizesByHand) {
    // a = 1, 2, 3 and b = 4, 5, 6: means 2 and 5, variances 1, t = -3 / sqrt(2/3), and
    // (2/3)^2 / (2 (1/3)^2 / 2) = 4 degrees of freedom.
    const double t = -3 / std::sqrt(2.0 / 3);
    // Student's t with 4 degrees of freedom: F(x) = 1/2 + 3/8 s (1 - x^2 / (12 (1 + x^2/4))),
    // s = x / sqrt(1 + x^2 / 4).
    const double x = std::abs(t), s = x / std::sqrt(1 + x * x / 4);
    const double p4 = 2 * (1 - (0.5 + 3.0 / 8 * s * (1 - x * x / (12 * (1 + x * x / 4)))));
    WelchTest welch = Welch({1, 2, 3}, {4, 5, 6});
    EXPECT_NEAR(welch.t, t, 1e-12);
    EXPECT_NEAR(welch.degreesOfFreedom, 4, 1e-12);
    EXPECT_NEAR(welch.p, p4, 1e-12);
    EXPECT_NEAR(p4, 0.0213116411, 1e-10);
    // d = -3 over a pooled sd of 1; g = d J(4), J(4) = Gamma(2) / (sqrt 2 Gamma(3/2)) = 2 / sqrt(2 pi).
    EXPECT_NEAR(CohensD({1, 2, 3}, {4, 5, 6}), -3, 1e-12);
    EXPECT_NEAR(HedgesG({1, 2, 3}, {4, 5, 6}), -3 * 2 / std::sqrt(2 * std::numbers::pi), 1e-12);
    EXPECT_NEAR(HedgesG({4, 5, 6}, {1, 2, 3}), 3 * 2 / std::sqrt(2 * std::numbers::pi), 1e-12);

    // Two values each, variances 2: t = -9 / sqrt 2 with 2 degrees of freedom, whose two-sided
    // tail is 1 - |t| / sqrt(2 + t^2).
    welch = Welch({1, 3}, {10, 12});
    EXPECT_NEAR(welch.t, -9 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(welch.degreesOfFreedom, 2, 1e-12);
    EXPECT_NEAR(welch.p, 1 - std::abs(welch.t) / std::sqrt(2 + welch.t * welch.t), 1e-12);

    // Unequal spreads: the Welch-Satterthwaite degrees of freedom, here 1 and a bit.
    welch = Welch({0, 0.1, 0.2, 0.3}, {0, 10});
    const double va = 0.05 / 3 / 4, vb = 50.0 / 2;
    EXPECT_NEAR(welch.t, (0.15 - 5) / std::sqrt(va + vb), 1e-12);
    EXPECT_NEAR(welch.degreesOfFreedom, (va + vb) * (va + vb) / (va * va / 3 + vb * vb / 1), 1e-12);

    // What has no value: one replicate, no spread, values that are not numbers left out.
    EXPECT_TRUE(std::isnan(Welch({1}, {2, 3}).t));
    EXPECT_TRUE(std::isnan(Welch({1, 1}, {2, 2}).p));
    EXPECT_TRUE(std::isnan(CohensD({1, 1}, {1, 1})));
    EXPECT_NEAR(Welch({1, 2, NAN, 3}, {4, 5, 6, NAN}).t, t, 1e-12);
}

// Every split of the ranks 1..m+n into a group of m, counted: the exact two-sided p-value
// of u as twice the smaller tail.
double CountedUp(int m, int n, double u) {
    const int total = m + n;
    double below = 0, above = 0, splits = 0;
    for (unsigned mask = 0; mask < (1u << total); ++mask) {
        if (__builtin_popcount(mask) != m) continue;
        double rankSum = 0;
        for (int r = 0; r < total; ++r) {
            if (mask & (1u << r)) rankSum += r + 1;
        }
        const double value = rankSum - m * (m + 1) / 2.0;
        splits += 1, below += value <= u, above += value >= u;
    }
    return std::min(1.0, 2 * std::min(below, above) / splits);
}

TEST(GroupComparison, MannWhitneyExactWithoutTiesNormalWithThem) {
    // No value of a above one of b: U = 0, one split in C(6, 3) = 20, p = 2 / 20.
    MannWhitneyTest test = MannWhitney({1, 2, 3}, {4, 5, 6});
    EXPECT_EQ(test.method, UMethod::Exact);
    EXPECT_EQ(test.u, 0);
    EXPECT_NEAR(test.p, 0.1, 1e-15);
    EXPECT_EQ(test.rankBiserial, -1);
    EXPECT_EQ(MannWhitney({4, 5, 6}, {1, 2, 3}).rankBiserial, 1);

    const struct {
        std::vector<double> a, b;
    } exact[] = {
        {{0.3, 0.1, 0.7, 0.2, 0.9}, {0.4, 0.5, 0.6, 0.8, 1.0, 1.1}},
        {{5, 1, 9, 3}, {2, 4, 6, 7, 8, 10, 11, 12}},
        {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}},
        {{2.5}, {1, 3}},
    };
    for (const auto& c : exact) {
        test = MannWhitney(c.a, c.b);
        // U by its definition: the pairs with a above b.
        double pairs = 0;
        for (const double x : c.a) {
            for (const double y : c.b) pairs += x > y;
        }
        EXPECT_EQ(test.u, pairs);
        EXPECT_EQ(test.method, UMethod::Exact);
        EXPECT_NEAR(test.p, CountedUp(static_cast<int>(c.a.size()), static_cast<int>(c.b.size()), pairs), 1e-12);
        EXPECT_NEAR(test.rankBiserial, 2 * pairs / (c.a.size() * c.b.size()) - 1, 1e-15);
    }

    // Ties: 1 2 2 | 2 | 3 | 4 | 5 5 get ranks 1, 3, 3, 3, 5, 6, 7.5, 7.5; a's sum is 13 and
    // U = 13 - 10 = 3. Variance 16/12 (9 - (24 + 6) / 56); z = (|3 - 8| - 1/2) / sd.
    test = MannWhitney({1, 2, 2, 4}, {2, 3, 5, 5});
    EXPECT_EQ(test.method, UMethod::Normal);
    EXPECT_EQ(test.u, 3);
    const double z = 4.5 / std::sqrt(16.0 / 12 * (9 - 30.0 / 56));
    EXPECT_NEAR(test.p, std::erfc(z / std::sqrt(2.0)), 1e-12);
    EXPECT_NEAR(test.p, 0.1804026663, 1e-9);
    EXPECT_NEAR(test.rankBiserial, -0.625, 1e-15);

    // Every value alike: nothing tells them apart.
    test = MannWhitney({1, 1}, {1, 1, 1});
    EXPECT_EQ(test.p, 1);
    EXPECT_EQ(test.rankBiserial, 0);

    // Past the exact method's size, the normal approximation, even without ties.
    std::vector<double> many, more;
    for (int i = 0; i < 60; ++i) many.push_back(2 * i), more.push_back(2 * i + 1);
    test = MannWhitney(many, more);
    EXPECT_EQ(test.method, UMethod::Normal);
    EXPECT_EQ(test.u, 60 * 59 / 2);
    EXPECT_NEAR(test.p, std::erfc((std::abs(1770 - 1800.0) - 0.5) / std::sqrt(3600 * 121 / 12.0) / std::sqrt(2.0)), 1e-12);
}

TEST(GroupComparison, HolmStepsDownAndKeepsTheOrder) {
    // Sorted 0.01, 0.03, 0.04, 0.5 times 4, 3, 2, 1: 0.04, 0.09, 0.08 -> 0.09, 0.5.
    const auto adjusted = HolmAdjusted({0.04, 0.01, 0.5, 0.03, NAN});
    ASSERT_EQ(adjusted.size(), 5u);
    EXPECT_NEAR(adjusted[0], 0.09, 1e-15);
    EXPECT_NEAR(adjusted[1], 0.04, 1e-15);
    EXPECT_NEAR(adjusted[2], 0.5, 1e-15);
    EXPECT_NEAR(adjusted[3], 0.09, 1e-15);
    EXPECT_TRUE(std::isnan(adjusted[4]));
    EXPECT_EQ(HolmAdjusted({0.6, 0.7}), (std::vector<double>{1, 1})) << "at most 1";
    EXPECT_TRUE(HolmAdjusted({}).empty());
}

}  // namespace
}  // namespace ecosim
