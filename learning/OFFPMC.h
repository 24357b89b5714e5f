#pragma once

#include "learning/OffPolicyMonteCarlo.h"

namespace ecosim {

// Off-policy Monte Carlo control (Sutton & Barto, 5.6): behaves epsilon-softly around a
// greedy position per state, buffers the episode's trailing greedy steps, and at the
// episode end moves the buffered values towards their rewards with the importance weight of
// that tail; then makes the policy greedy with respect to the new values. alpha, the
// discount rate, lambda and beta play no part.
class OFFPMC : public OffPolicyMonteCarlo {
public:
    explicit OFFPMC(int stateCapacity, ControllerContext context = {})
        : OffPolicyMonteCarlo(stateCapacity, context) {}

    // Learns from the buffered tail with its importance weight, improves the policy and
    // empties the buffer.
    void EndEpisode() override;

private:
    // The importance weight of the buffered tail: the product of 1 / pi over its steps.
    long double TailWeight() const;
};

}  // namespace ecosim
