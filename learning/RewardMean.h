#pragma once

#include <cmath>

#include "common/Archive.h"
#include "learning/SelectionRules.h"

namespace ecosim {

// The running mean of the rewards a controller was given since its last episode end: the
// first step of every Update, restarted by every EndEpisode. The value family keeps it in
// double, the preference family in long double, and the two round differently: each
// family's choice stays as it is. The agent's own mean reward (world/Agent.cpp) is computed
// as m + (1/n)(x - m), which rounds differently again; the records need both as they are.
template <class Real>
struct RewardMean {
    Real average = 0;
    Real count = 0;  // a floating count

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
