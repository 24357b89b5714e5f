#pragma once

#include "learning/families/TableSteered.h"
#include "learning/families/OffPolicyMonteCarlo.h"

namespace ecosim {

// Off-policy Monte Carlo control weighted by the ethogram table measure: the controller of
// learning/algorithms/OFFPMC.h, except that each episode's buffered values move by the share of this
// episode's measure in the sum of all measures so far, instead of by an importance weight.
// alpha, the discount rate, lambda and beta play no part.
class OFFPMCRS : public OffPolicyMonteCarlo, public TableSteered {
public:
    using OffPolicyMonteCarlo::OffPolicyMonteCarlo;

    // Re-measures the ethogram file, adds the measure to W, learns from the buffered tail,
    // improves the policy and empties the buffer. An episode end that a full buffer calls
    // also reads and empties the file.
    void EndEpisode();
    // Reads prevState, prevAction and reward; the step that fills the buffer ends the
    // episode at once.
    void Update(int prevState, int prevAction, double reward, int, int) {
        if (BufferStep(prevState, prevAction, reward)) EndEpisode();
    }

    template <class A>
    void Fields(A& a) {
        OffPolicyMonteCarlo::Fields(a);
        TableSteered::Fields(a);
    }

    // No mean of its values is taken: the reference of its RMS records stays 0.
    std::optional<double> MeanValue() const { return std::nullopt; }
};

}  // namespace ecosim
