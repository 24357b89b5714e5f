#include "learning/algorithms/OFFPMC.h"

namespace ecosim {

long double OFFPMC::TailWeight() const {
    long double w = 1.0L;
    for (const BufferedStep& step : buffer_.Steps()) {
        w = w / ActionProbability(step.state, step.action);
    }
    return w;
}

void OFFPMC::EndEpisode() {
    const long double w = TailWeight();
    // A weight of exactly 1 (an empty tail, or epsilon 0) adds nothing to W.
    if (w != 1.0L) weightSum_ = weightSum_ + w;
    LearnFromTail(w);
}

}  // namespace ecosim
