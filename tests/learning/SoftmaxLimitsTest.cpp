// The softmax at its limits: where the sum of exponentials is finite and positive every
// probability is exp(p) / sum, bit for bit; elsewhere the largest preference is taken out
// first, and infinities and NaN have a stated meaning.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "learning/rules/SelectionRules.h"

namespace ecosim {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<double> Softmax(const std::vector<double>& preferences) {
    pieRCEntry entry;
    entry.actionCount = static_cast<int>(preferences.size());
    entry.preferences.assign(preferences.size(), 0.0);
    // -1 can be no probability, so a position that RefreshSoftmax left untouched would show up in
    // the comparison.
    entry.probabilities.assign(preferences.size(), -1.0);
    for (std::size_t j = 0; j < preferences.size(); ++j) entry.preferences[j] = preferences[j];
    RefreshSoftmax(entry);
    return {entry.probabilities.begin(), entry.probabilities.end()};
}

// The plain formula, used as the reference. The sum runs from first to last because the order of
// additions decides its rounding, and the results are compared bit for bit.
std::vector<double> Unshifted(const std::vector<double>& preferences) {
    double sum = 0.0;
    for (double p : preferences) sum += std::exp(p);
    std::vector<double> probabilities;
    for (double p : preferences) probabilities.push_back(std::exp(p) / sum);
    return probabilities;
}

TEST(SoftmaxLimitsTest, WhileTheSumIsFiniteEveryValueIsTheUnshiftedOne) {
    // e^709 is about 8.2e307, still below the double maximum of about 1.8e308. At the low end the
    // sum is governed by e^-700, about 1e-304, so no shift is needed although e^-745 is subnormal.
    const std::vector<std::vector<double>> cases = {
        {0.0, 0.0, 0.0},
        {1.0, 0.0, -1.0, 0.25, 3.5, -2.75, 0.125},
        {709.0, 0.0, -3.0},        // e^709 is finite, and so is the sum
        {-700.0, -701.0, -745.0},  // tiny, but a sum above 0
        {-kInf, 2.0, 0.5},         // a position that can never be chosen
    };
    for (const auto& preferences : cases) {
        const std::vector<double> expected = Unshifted(preferences);
        const std::vector<double> got = Softmax(preferences);
        for (std::size_t j = 0; j < got.size(); ++j) {
            // Comparing bytes is stricter than ==, which would let 0.0 pass for -0.0.
            EXPECT_EQ(std::memcmp(&got[j], &expected[j], sizeof(double)), 0)
                << "case " << &preferences - cases.data() << " position " << j;
        }
    }
}

TEST(SoftmaxLimitsTest, BeyondTheSumsRangeTheLimitsHoldAndNothingIsNaN) {
    // Shifting by the largest turns 1000 and 999 into 0 and -1, hence 1 / (1 + e^-1) = 0.731 and
    // 0.269; -1000 and -1001 give the same pair.
    const double e1 = std::exp(-1.0);
    struct Case {
        const char* name;
        std::vector<double> preferences;
        std::vector<double> probabilities;
    };
    // With no finite or +inf preference left there is nothing to rank by, so the positions share
    // equally, a NaN included.
    const Case cases[] = {
        {"overflow: shifted by the largest", {1000.0, 999.0, 0.0},
         {1.0 / (1.0 + e1), e1 / (1.0 + e1), 0.0}},
        {"underflow of the sum to 0: shifted", {-1000.0, -1001.0}, {1.0 / (1.0 + e1), e1 / (1.0 + e1)}},
        {"+inf preferences share all", {kInf, 0.0, kInf, 5.0}, {0.5, 0.0, 0.5, 0.0}},
        {"every preference -inf: all equal", {-kInf, -kInf, -kInf, -kInf}, {0.25, 0.25, 0.25, 0.25}},
        {"NaN counts as -inf", {kNaN, 0.0, 0.0}, {0.0, 0.5, 0.5}},
        {"NaN beside an overflow", {kNaN, 800.0, 800.0}, {0.0, 0.5, 0.5}},
        {"NaN beside +inf", {kNaN, kInf, 1.0}, {0.0, 1.0, 0.0}},
        {"NaN and -inf only", {kNaN, -kInf}, {0.5, 0.5}},
    };
    for (const Case& c : cases) {
        const std::vector<double> got = Softmax(c.preferences);
        double sum = 0.0;
        for (std::size_t j = 0; j < got.size(); ++j) {
            // A NaN result fails here too, since its difference is not within any tolerance.
            EXPECT_NEAR(got[j], c.probabilities[j], 1e-15) << c.name << ", position " << j;
            sum += got[j];
        }
        EXPECT_NEAR(sum, 1.0, 1e-15) << c.name;
    }
}

}  // namespace
}  // namespace ecosim
