#pragma once

#include "learning/families/OffPolicyMonteCarlo.h"

namespace ecosim {

// Off-policy Monte Carlo control (Sutton & Barto, 5.6): behaves epsilon-softly around a
// greedy position per state, buffers the episode's trailing greedy steps, and at the
// episode end moves the buffered values towards their rewards with the importance weight of
// that tail; then makes the policy greedy with respect to the new values. alpha, the
// discount rate, lambda and beta play no part.
class OFFPMC : public OffPolicyMonteCarlo {
public:
    using OffPolicyMonteCarlo::OffPolicyMonteCarlo;

    // Learns from the buffered tail with its importance weight, improves the policy and
    // empties the buffer.
    void EndEpisode();
    // Reads prevState, prevAction and reward; the step that fills the buffer ends the
    // episode at once.
    void Update(int prevState, int prevAction, double reward, int, int) {
        if (BufferStep(prevState, prevAction, reward)) EndEpisode();
    }

private:
    // The importance weight of the buffered tail: the product of 1 / pi over its steps.
    long double TailWeight() const;
};

}  // namespace ecosim
