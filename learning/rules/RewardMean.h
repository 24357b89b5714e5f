#pragma once

#include <cmath>

#include "common/SavedValues.h"
#include "learning/rules/SelectionRules.h"

namespace ecosim {

// The running mean of the rewards a preference controller was given since its last episode
// end, in long double: the first step of every Update, restarted by every EndEpisode; the
// swarm data file shows it. The agent's own mean reward (world/Agent.cpp) is computed as
// m + (1/n)(x - m), which rounds differently; the records need both as they are.
struct RewardMean {
    long double average = 0;
    long double count = 0;  // a floating count

    void Fold(double reward) { FoldIntoMean(average, count, reward); }
    void Restart() {
        average = 0;
        count = 0;
    }
    // The rewards are finite, and so is their mean; the count is a whole number.
    template <class A>
    void Fields(A& a) {
        a(average, count);
        a.Check(std::isfinite(average) && IsSavedCount(count) && std::floor(count) == count,
                "a controller's mean reward is not a finite mean of a whole count of rewards");
    }
};

}  // namespace ecosim
