#pragma once

#include <vector>

#include "learning/ControlInterface.h"
#include "learning/Records.h"

namespace ecosim {

// On-policy Monte Carlo control with an epsilon-soft policy (Sutton & Barto, 5.4): each
// value is the every-visit mean of the immediate rewards its pair received in the current
// episode, and the policy acts around a greedy position fixed at the last episode end.
// No return is summed and nothing is discounted; alpha, the discount rate, lambda and beta
// play no part.
class OPMC : public ControlInterface {
public:
    explicit OPMC(int stateCapacity, ControllerContext context = {});

    bool IsComplete() const override { return CapacityReached(); }
    // The state's greedy position starts at 0, its first action.
    bool AddState(int actionCount, const double* initialValues, const int* actionIds) override;
    // Epsilon-soft around the greedy position of the last EndEpisode.
    int SelectAction(int state) override;
    // Scans the current values; independent of the policy's greedy position.
    int GreedyAction(int state) override;
    // Improves the policy: every state's greedy position becomes the greedy scan's, and
    // the visit counts and reward statistics restart. The values stay.
    void EndEpisode() override;
    // Reads prevState, prevAction and reward: the sample mean of the pair moves to reward.
    void Update(int prevState, int prevAction, double reward, int state, int action) override;

    int ActionCount(int state) const;
    double ActionProbability(int state, int actionId) const;
    double ActionValue(int state, int action, bool byIndex) const;
    double GreedyValueSum();
    double MeanValue() const;

    const qMCEntry& Entry(int state) const { return table_[state]; }
    int GreedyIndex(int state) const { return greedyIndex_[state]; }

private:
    double averageReward_ = 0.0;
    double rewardCount_ = 0.0;
    std::vector<int> greedyIndex_;
    std::vector<qMCEntry> table_;
};

}  // namespace ecosim
