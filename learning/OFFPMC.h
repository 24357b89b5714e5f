#pragma once

#include <vector>

#include "learning/ControlInterface.h"
#include "learning/GreedyTailBuffer.h"
#include "learning/Records.h"

namespace ecosim {

// Off-policy Monte Carlo control (Sutton & Barto, 5.6): behaves epsilon-softly around a
// greedy position per state, buffers the episode's trailing greedy steps, and at the
// episode end moves the buffered values towards their rewards with the importance weight of
// that tail; then makes the policy greedy with respect to the new values. alpha, the
// discount rate, lambda and beta play no part.
class OFFPMC : public ControlInterface {
public:
    explicit OFFPMC(int stateCapacity, ControllerContext context = {});

    bool IsComplete() const override { return CapacityReached(); }
    // Also gives the state an epsilon-soft policy around its first action.
    bool AddState(int actionCount, const double* initialValues, const int* actionIds) override;
    // Rule B around the greedy position fixed by the last episode end.
    int SelectAction(int state) override;
    int GreedyAction(int state) override;
    // Learns from the buffered tail, improves the policy and empties the buffer.
    void EndEpisode() override;
    // Reads prevState, prevAction and reward. The step that fills the buffer ends the
    // episode at once.
    void Update(int prevState, int prevAction, double reward, int state, int action) override;

    int ActionCount(int state) const;
    double ActionProbability(int state, int actionId) const;
    double ActionValue(int state, int action, bool byIndex) const;
    double GreedyValueSum();
    double MeanValue() const;

    const qEntry& Entry(int state) const { return table_[state]; }
    int GreedyIndex(int state) const { return greedyIndex_[state]; }
    const GreedyTailBuffer& Buffer() const { return buffer_; }
    long double WeightSum() const { return weightSum_; }

private:
    // The importance weight of the buffered tail: the product of 1 / pi over its steps.
    long double TailWeight() const;

    double averageReward_ = 0.0;
    double rewardCount_ = 0.0;
    std::vector<int> greedyIndex_;
    GreedyTailBuffer buffer_;
    long double weightSum_ = 0.0L;  // cumulative weight W: only grows, never reset
    std::vector<pieEntry> policy_;
    std::vector<qEntry> table_;
};

}  // namespace ecosim
