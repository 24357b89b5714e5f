#pragma once

#include <cmath>
#include <span>
#include <vector>

#include "common/Random.h"
#include "learning/contract/StateEntries.h"

// The rules that several controllers share, written once.

namespace ecosim {

// The first position whose action id equals actionId; 0 when none does, so an unknown
// action reads and writes the first entry of the state.
inline int ActionIndex(std::span<const int> actionIds, int actionId) {
    for (int p = 0; p < static_cast<int>(actionIds.size()); ++p) {
        if (actionIds[p] == actionId) return p;
    }
    return 0;
}

// The greedy scan: the position of the greatest value, ties to the last position.
inline int GreedyPosition(std::span<const double> values) {
    int best = 0;
    for (int p = 1; p < static_cast<int>(values.size()); ++p) {
        if (values[p] >= values[best]) best = p;
    }
    return best;
}

// Draws random positions until one holds an action id other than avoidId.
// The states always hold at least two distinct actions, so this ends.
inline int OtherRandomAction(std::span<const int> actionIds, int avoidId, Random& random) {
    const int n = static_cast<int>(actionIds.size());
    for (;;) {
        const int id = actionIds[random.RandomInt() % n];
        if (id != avoidId) return id;
    }
}

// Rule A, epsilon-greedy over the current values: the greedy action with probability
// 1 - epsilon, every other with epsilon / (n - 1).
inline int SelectEpsilonGreedy(std::span<const double> values, std::span<const int> actionIds,
                               double epsilon, Random& random) {
    const double u = random.UniformUnit();
    const int greedy = actionIds[GreedyPosition(values)];
    if (u >= epsilon) return greedy;
    return OtherRandomAction(actionIds, greedy, random);
}

// Rule A's probability of every action of one state, its greedy scan made once: a swarm
// leader's ethogram block asks it for each of the state's actions.
class EpsilonGreedyPolicy {
public:
    EpsilonGreedyPolicy(std::span<const double> values, std::span<const int> actionIds,
                        double epsilon)
        : actionIds_(actionIds), greedy_(GreedyPosition(values)), epsilon_(epsilon) {}

    double operator()(int actionId) const {
        const int n = static_cast<int>(actionIds_.size());
        if (ActionIndex(actionIds_, actionId) == greedy_) return 1.0 - epsilon_;
        return epsilon_ / (n - 1);
    }

private:
    std::span<const int> actionIds_;
    int greedy_;
    double epsilon_;
};

inline double EpsilonGreedyProbability(std::span<const double> values,
                                       std::span<const int> actionIds, double epsilon,
                                       int actionId) {
    return EpsilonGreedyPolicy(values, actionIds, epsilon)(actionId);
}

// Rule B, epsilon-soft around a stored greedy position: the greedy action with probability
// epsilon / n + 1 - epsilon, every other with epsilon / n.
inline int SelectEpsilonSoft(std::span<const int> actionIds, int greedyIndex, double epsilon,
                             Random& random) {
    const double u = random.UniformUnit();
    const double n = static_cast<double>(actionIds.size());
    const double threshold = epsilon / n + (1.0 - epsilon);
    const int greedy = actionIds[greedyIndex];
    if (u > threshold) return OtherRandomAction(actionIds, greedy, random);
    return greedy;
}

inline double EpsilonSoftProbability(int actionCount, int greedyIndex, double epsilon, int position) {
    const double n = static_cast<double>(actionCount);
    if (position == greedyIndex) return epsilon / n + (1.0 - epsilon);
    return epsilon / n;
}

// Rule C, sampling from stored probabilities: the first position k whose bounds hold the
// draw strictly (lower < u < upper, or lower < u <= upper when inclusiveUpper) gives its
// action; a draw on a bound, at 0, or past the last bound gives 0, no behaviour.
inline int SelectByProbability(std::span<const double> probabilities,
                               std::span<const int> actionIds, bool inclusiveUpper,
                               Random& random) {
    const int n = static_cast<int>(probabilities.size());
    const double u = random.UniformUnit();
    double lower = 0.0;
    for (int k = 0; k < n; ++k) {
        const double upper = lower + probabilities[k];
        const bool inside = inclusiveUpper ? (u > lower && u <= upper) : (u > lower && u < upper);
        if (inside) return actionIds[k];
        lower = upper;
    }
    return 0;
}

// Softmax refresh of one state: probabilities = exp(preferences) / sum, unshifted while the
// sum is finite and positive; otherwise shifted by the largest preference.
inline void RefreshSoftmax(pieRCEntry& entry) {
    const int n = entry.actionCount;
    double sum = 0.0;
    for (int j = 0; j < n; ++j) sum += std::exp(entry.preferences[j]);
    if (std::isfinite(sum) && sum > 0.0) {
        for (int j = 0; j < n; ++j) entry.probabilities[j] = std::exp(entry.preferences[j]) / sum;
        return;
    }
    // The sum overflowed (a preference above about 709.78), underflowed to 0 (every
    // preference below about -745) or met an infinity or a NaN. exp(p - largest) / sum of
    // the same gives the same probabilities in exact arithmetic, and its sum lies in [1, n].
    // Its limits: preferences at +inf share all the probability equally; a NaN preference
    // counts as -inf, never chosen; when every preference is -inf (or NaN) they are all
    // equal, and so equally likely.
    double largest = -INFINITY;
    int atPlusInfinity = 0;
    for (int j = 0; j < n; ++j) {
        const double p = entry.preferences[j];
        if (p > largest) largest = p;
        if (p == INFINITY) ++atPlusInfinity;
    }
    if (atPlusInfinity > 0 || largest == -INFINITY) {
        for (int j = 0; j < n; ++j) {
            entry.probabilities[j] = atPlusInfinity == 0 ? 1.0 / n
                                     : entry.preferences[j] == INFINITY ? 1.0 / atPlusInfinity
                                                                        : 0.0;
        }
        return;
    }
    double shiftedSum = 0.0;
    for (int j = 0; j < n; ++j) {
        const double p = entry.preferences[j];
        entry.probabilities[j] = std::isnan(p) ? 0.0 : std::exp(p - largest);
        shiftedSum += entry.probabilities[j];
    }
    for (int j = 0; j < n; ++j) entry.probabilities[j] /= shiftedSum;
}

// The one-step temporal-difference error r + gamma * next - value (Sutton & Barto, 6.4-6.5).
// Kept as a double: the traced and actor-critic rules store it before use.
inline double TemporalDifferenceError(double reward, double discountRate, double nextValue,
                                      double value) {
    return reward + discountRate * nextValue - value;
}

// The running reward mean, the first step of every Update (double or long double).
template <class Real>
void FoldIntoMean(Real& average, Real& count, double reward) {
    count = count + 1;
    average = average + (static_cast<Real>(reward) - average) / count;
}

}  // namespace ecosim
