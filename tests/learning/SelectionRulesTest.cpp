/*
 * Exercises the action selection rules as plain functions of values, ids, epsilon and a generator.
 * A draw k stands for u = k / 32767, so a test can pick k, ask StateBeforeDraw for a seed whose
 * next draw is that k, and place u exactly on a boundary. StateBeforeDraws adds a condition on the
 * draws that follow, which fixes the redraw loops as well. Comparing generator states afterwards
 * shows how many draws a rule consumed; one more or less would shift all later draws of the same
 * generator.
 */
#include "learning/rules/SelectionRules.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "tests/learning/ControllerTestKit.h"

namespace ecosim {
namespace {

using test::SeedNote;
using test::StateBeforeDraws;
using test::Uniform;

const std::vector<int> kIds = test::kSevenIds;
const std::vector<double> kZeros(7, 0.0);
// With all values zero the tie goes to the last position, so this is the greedy one whenever
// kZeros is passed.
constexpr int kLast = 6;

TEST(ActionIndexTest, FirstMatchOrPositionZero) {
    const std::vector<int> ids = {3, 4, 4, 9};
    EXPECT_EQ(ActionIndex(ids, 3), 0);
    EXPECT_EQ(ActionIndex(ids, 4), 1);
    EXPECT_EQ(ActionIndex(ids, 9), 3);
    EXPECT_EQ(ActionIndex(ids, 0), 0);
    EXPECT_EQ(ActionIndex(ids, 12), 0);
}

struct GreedyCase {
    std::vector<double> values;
    int position;
};

TEST(GreedyPositionTest, GreatestValueTiesToTheLast) {
    // The comparison is exact, without a tolerance: 1 and 0.999999 are no tie, so {1, 1, 0.999999}
    // stays at position 1, while {1, 3, 3, 2} moves on to the later 3.
    const GreedyCase cases[] = {
        {{0, 0, 0, 0, 0, 0, 0}, 6},
        {{0.5, 2, 2}, 2},
        {{3, 1, 2}, 0},
        {{1, 3, 3, 2}, 2},
        {{-1, -2}, 0},
        {{-2, -1, -1, -3}, 2},
        {{5}, 0},
        {{1, 1, 0.999999}, 1},
    };
    for (const GreedyCase& c : cases) {
        EXPECT_EQ(GreedyPosition(c.values), c.position) << "case with greedy " << c.position;
    }
}

// Rule A with the first draw forced to k: whether the greedy action comes out.
struct RuleACase {
    double epsilon;
    int k;
    bool greedy;
};

TEST(EpsilonGreedyTest, GreedyWhenDrawNotBelowEpsilon) {
    const double boundary = Uniform(16383);
    // A draw equal to epsilon counts as not below it, so even epsilon 1 yields the greedy action
    // at k = 32767. For 0.1 the switch lies between 3276 / 32767 = 0.09998 and 3277 / 32767 =
    // 0.10001.
    const RuleACase cases[] = {
        {0.0, 0, true},           {0.0, 32767, true}, {1.0, 32767, true},
        {1.0, 32766, false},      {1.0, 0, false},    {boundary, 16383, true},
        {boundary, 16382, false}, {0.1, 3276, false}, {0.1, 3277, true},
    };
    for (const RuleACase& c : cases) {
        const std::uint32_t seed = test::StateBeforeDraw(c.k);
        SCOPED_TRACE(SeedNote(seed));
        Random random(seed);
        const int chosen = SelectEpsilonGreedy(kZeros, kIds, c.epsilon, random);
        if (c.greedy) {
            EXPECT_EQ(chosen, kIds[kLast]) << "epsilon " << c.epsilon << " k " << c.k;
        } else {
            EXPECT_NE(chosen, kIds[kLast]) << "epsilon " << c.epsilon << " k " << c.k;
        }
    }
}

// After u < epsilon, positions are drawn until one is not greedy: here the second draw
// hits the greedy position and the third position 2.
TEST(EpsilonGreedyTest, RedrawsUntilTheActionIsNotGreedy) {
    const std::uint32_t seed = StateBeforeDraws(
        0, [](Random& r) { return r.RandomInt() % 7 == kLast && r.RandomInt() % 7 == 2; });
    SCOPED_TRACE(SeedNote(seed));
    Random random(seed);
    EXPECT_EQ(SelectEpsilonGreedy(kZeros, kIds, /*epsilon=*/0.5, random), kIds[2]);
    // One draw decides to explore and two pick positions, 6 and then 2. Equal states mean the
    // rejected position cost exactly one draw more.
    Random threeDraws(seed);
    for (int i = 0; i < 3; ++i) threeDraws.RandomInt();
    EXPECT_EQ(random.State(), threeDraws.State());
}

TEST(EpsilonGreedyTest, Probabilities) {
    const std::vector<double> values = {0, 4, 1, 0, 0, 0, 0};  // greedy at position 1
    EXPECT_EQ(EpsilonGreedyProbability(values, kIds, 0.0, kIds[1]), 1.0);
    EXPECT_EQ(EpsilonGreedyProbability(values, kIds, 0.0, kIds[2]), 0.0);
    // Rule A spreads epsilon over the n - 1 actions that are not greedy, so the greedy one keeps 1
    // - 0.1 = 0.9 and each of the other six gets 0.1 / 6.
    EXPECT_DOUBLE_EQ(EpsilonGreedyProbability(values, kIds, 0.1, kIds[1]), 0.9);
    EXPECT_DOUBLE_EQ(EpsilonGreedyProbability(values, kIds, 0.1, kIds[0]), 0.1 / 6);
    EXPECT_EQ(EpsilonGreedyProbability(values, kIds, 1.0, kIds[1]), 0.0);
    // An unknown id is position 0, not greedy here.
    EXPECT_DOUBLE_EQ(EpsilonGreedyProbability(values, kIds, 0.1, /*actionId=*/2), 0.1 / 6);
    double sum = 0.0;
    for (int id : kIds) sum += EpsilonGreedyProbability(values, kIds, 0.3, id);
    EXPECT_DOUBLE_EQ(sum, 1.0);
}

// Rule B: the greedy action unless u > epsilon / n + 1 - epsilon.
struct RuleBCase {
    double epsilon;
    int k;
    bool greedy;
};

TEST(EpsilonSoftTest, GreedyUnlessDrawAboveThreshold) {
    // With epsilon 1 and 7 actions the threshold is 1/7 = 4681/32767.
    const RuleBCase cases[] = {
        {0.0, 32767, true}, {0.0, 0, true},     {1.0, 0, true},
        {1.0, 4681, true},  {1.0, 4682, false}, {1.0, 32767, false},
    };
    // The threshold itself is still greedy: k = 4681 puts u right on it and 4682 is the first draw
    // above. With epsilon 0 the threshold is 1, which u cannot exceed, so the rule never explores.
    for (const RuleBCase& c : cases) {
        const std::uint32_t seed = test::StateBeforeDraw(c.k);
        SCOPED_TRACE(SeedNote(seed));
        Random random(seed);
        const int chosen = SelectEpsilonSoft(kIds, /*greedyIndex=*/3, c.epsilon, random);
        if (c.greedy) {
            EXPECT_EQ(chosen, kIds[3]) << "epsilon " << c.epsilon << " k " << c.k;
        } else {
            EXPECT_NE(chosen, kIds[3]) << "epsilon " << c.epsilon << " k " << c.k;
        }
    }
}

TEST(EpsilonSoftTest, RedrawsUntilTheActionIsNotGreedy) {
    // The forced u = 1 lies above the threshold 0.1 / 7 + 0.9 = 0.914, so the rule explores;
    // position 3 is then rejected and 5 taken.
    const std::uint32_t seed = StateBeforeDraws(
        32767, [](Random& r) { return r.RandomInt() % 7 == 3 && r.RandomInt() % 7 == 5; });
    SCOPED_TRACE(SeedNote(seed));
    Random random(seed);
    EXPECT_EQ(SelectEpsilonSoft(kIds, /*greedyIndex=*/3, /*epsilon=*/0.1, random), kIds[5]);
}

TEST(EpsilonSoftTest, Probabilities) {
    // Here the greedy action also takes part in the even share: it has 0.1 / 7 + 0.9, the others
    // 0.1 / 7. At epsilon 1 all eight are equal, unlike rule A, where the greedy one would drop to
    // 0.
    EXPECT_DOUBLE_EQ(EpsilonSoftProbability(7, /*greedyIndex=*/2, 0.1, /*position=*/2),
                     0.1 / 7 + 0.9);
    EXPECT_DOUBLE_EQ(EpsilonSoftProbability(7, 2, 0.1, 0), 0.1 / 7);
    EXPECT_EQ(EpsilonSoftProbability(8, 0, 0.0, 0), 1.0);
    EXPECT_EQ(EpsilonSoftProbability(8, 0, 0.0, 5), 0.0);
    EXPECT_DOUBLE_EQ(EpsilonSoftProbability(8, 0, 1.0, 0), 1.0 / 8);
}

// Rule C with the draw forced to k; 0 stands for no behaviour.
struct RuleCCase {
    const char* name;
    std::vector<double> probabilities;
    int k;
    int strictResult;
    int inclusiveResult;
};

TEST(SampleProbabilitiesTest, BoundsDecideTheResult) {
    const std::vector<int> ids = {5, 9};
    // The first band ends exactly on the draw. The second band does not include its own lower
    // bound, so the strict form finds no band and gives 0, while the inclusive one gives the first
    // id.
    const double onBound = Uniform(10000);
    const RuleCCase cases[] = {
        {"u = 0", {0.5, 0.5}, 0, 0, 0},
        {"inside the first band", {0.5, 0.5}, 5000, 5, 5},
        {"inside the second band", {0.5, 0.5}, 20000, 9, 9},
        {"on the inner bound", {onBound, 1.0 - onBound}, 10000, 0, 5},
        {"u = 1, sum exactly 1", {0.5, 0.5}, 32767, 0, 9},
        {"u = 1, sum above 1", {0.5, 0.5000000000000002}, 32767, 9, 9},
        {"u = 1, sum below 1", {0.5, 0.4999999999999998}, 32767, 0, 0},
        {"empty first band skipped", {0.0, 1.0}, 1, 9, 9},
    };
    for (const RuleCCase& c : cases) {
        const std::uint32_t seed = test::StateBeforeDraw(c.k);
        SCOPED_TRACE(std::string(c.name) + ", " + SeedNote(seed));
        // Two generators from one seed, so that both forms judge the same draw.
        Random strict(seed);
        Random inclusive(seed);
        EXPECT_EQ(SelectByProbability(c.probabilities, ids, /*inclusiveUpper=*/false, strict),
                  c.strictResult);
        EXPECT_EQ(SelectByProbability(c.probabilities, ids, /*inclusiveUpper=*/true, inclusive),
                  c.inclusiveResult);
        Random oneDraw(seed);
        oneDraw.RandomInt();
        EXPECT_EQ(strict.State(), oneDraw.State()) << "rule C draws exactly once";
    }
}

TEST(SoftmaxTest, EqualPreferencesGiveEqualProbabilities) {
    pieRCEntry entry;
    entry.actionCount = 7;
    entry.preferences.assign(7, 0.0);
    entry.probabilities.assign(7, 0.0);
    RefreshSoftmax(entry);
    for (double p : entry.probabilities) EXPECT_EQ(p, 1.0 / 7);
}

TEST(SoftmaxTest, ProbabilitiesFollowThePreferences) {
    pieRCEntry entry;
    entry.actionCount = 3;
    entry.preferences = {1.0, 0.0, -1.0};
    entry.probabilities.assign(3, 0.0);
    RefreshSoftmax(entry);
    const double sum = std::exp(1.0) + 1.0 + std::exp(-1.0);
    EXPECT_DOUBLE_EQ(entry.probabilities[0], std::exp(1.0) / sum);
    EXPECT_DOUBLE_EQ(entry.probabilities[1], 1.0 / sum);
    EXPECT_DOUBLE_EQ(entry.probabilities[2], std::exp(-1.0) / sum);
}

TEST(RunningMeanTest, MeanOfTheRewardsSoFar) {
    double average = 0.0, count = 0.0;
    for (double r : {1.0, 3.0, 8.0}) FoldIntoMean(average, count, r);
    EXPECT_EQ(count, 3.0);
    EXPECT_DOUBLE_EQ(average, 4.0);
}

TEST(RunningMeanTest, LongDoubleKeepsItsExtraPrecision) {
    if (LDBL_MANT_DIG <= DBL_MANT_DIG) GTEST_SKIP() << "long double is double here";
    long double average = 0.0L, count = 0.0L;
    for (double r : {1.0, 0.0, 0.0}) FoldIntoMean(average, count, r);
    EXPECT_NEAR(static_cast<double>(average), 1.0 / 3, 1e-15);
    // 1/3 has no finite binary form, so a round trip through double drops bits; equality would
    // mean the mean had been rounded to double on the way.
    EXPECT_NE(average, static_cast<long double>(static_cast<double>(average)));
}

}  // namespace
}  // namespace ecosim
