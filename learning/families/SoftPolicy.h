#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "learning/families/GreedyTailBuffer.h"
#include "learning/contract/StateEntries.h"
#include "learning/rules/SelectionRules.h"
#include "learning/contract/StateTable.h"

// The policy side of the off-policy Monte Carlo controllers, shared by the controller
// weighted by importance sampling and the one weighted by the ethogram table measure:
// an epsilon-soft behaviour policy around a greedy position per state, the episode-end
// move of the buffered values, and the greedy policy improvement.

namespace ecosim {

// A state's behaviour policy with the greedy action at greedyIndex: epsilon / n + 1 - epsilon
// there, epsilon / n at every other position.
inline void FillSoftPolicy(pieEntry& entry, int greedyIndex, double epsilon) {
    for (int j = 0; j < entry.actionCount; ++j) {
        entry.probabilities[j] = EpsilonSoftProbability(entry.actionCount, greedyIndex, epsilon, j);
    }
}

// The policy of a new state, before any episode end: greedy at position 0.
inline pieEntry MakeSoftPolicyEntry(int actionCount, double epsilon) {
    pieEntry entry;
    entry.actionCount = actionCount;
    entry.probabilities.assign(actionCount, 0.0);
    FillSoftPolicy(entry, /*greedyIndex=*/0, epsilon);
    return entry;
}

// The behaviour policy's probability of actionId in state (position 0 for an unknown id).
inline double SoftPolicyProbability(const StateTable<qEntry>& table,
                                    const StateTable<pieEntry>& policy, int state, int actionId) {
    return policy[state].probabilities[ActionIndex(table[state].actionIds, actionId)];
}

// Moves the value of every buffered pair, in buffer order, the fraction `ratio` of the way
// to the step's own reward. The ratio stays long double until the value is stored.
inline void MoveBufferedValues(StateTable<qEntry>& table, const GreedyTailBuffer& buffer,
                               long double ratio) {
    for (const BufferedStep& step : buffer.Steps()) {
        qEntry& entry = table.Mutable(step.state);
        double& q = entry.values[ActionIndex(entry.actionIds, step.action)];
        q = static_cast<double>(q + (step.reward - q) * ratio);
    }
}

// Policy improvement: every state's greedy position from its current values (ties to the
// last position), and its behaviour policy made epsilon-soft around it. A state whose
// policy comes out bit for bit as it was is left as it is, and so stays shared.
inline void ImproveSoftPolicy(const StateTable<qEntry>& table, double epsilon,
                              std::vector<int>& greedyIndex, StateTable<pieEntry>& policy) {
    for (int k = 0; k < static_cast<int>(table.size()); ++k) {
        greedyIndex[k] = GreedyPosition(table[k].values);
        pieEntry improved = policy[k];
        FillSoftPolicy(improved, greedyIndex[k], epsilon);
        const pieEntry& current = policy[k];
        if (!std::equal(improved.probabilities.begin(), improved.probabilities.end(),
                        current.probabilities.begin(), current.probabilities.end(),
                        [](double a, double b) {
                            return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
                        })) {
            policy.Mutable(k) = improved;
        }
    }
}

}  // namespace ecosim
