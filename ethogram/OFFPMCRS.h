#pragma once

#include <vector>

#include "ethogram/EthogramTable.h"
#include "learning/ControlInterface.h"
#include "learning/GreedyTailBuffer.h"
#include "learning/Records.h"

namespace ecosim {

// Off-policy Monte Carlo control weighted by the ethogram table measure: the controller of
// learning/OFFPMC.h, except that each episode's buffered values move by the share of this
// episode's measure in the sum of all measures so far, instead of by an importance weight.
// alpha, the discount rate, lambda and beta play no part.
class OFFPMCRS : public ControlInterface {
public:
    explicit OFFPMCRS(int stateCapacity, ControllerContext context = {});

    bool IsComplete() const override { return CapacityReached(); }
    // Also gives the state an epsilon-soft policy around its first action.
    bool AddState(int actionCount, const double* initialValues, const int* actionIds) override;
    // Rule B around the greedy position fixed by the last episode end.
    int SelectAction(int state) override;
    int GreedyAction(int state) override;
    // Re-measures the ethogram file, adds the measure to W, learns from the buffered tail,
    // improves the policy and empties the buffer.
    void EndEpisode() override;
    // Reads prevState, prevAction and reward. The step that fills the buffer ends the
    // episode at once, which also reads and empties the ethogram file.
    void Update(int prevState, int prevAction, double reward, int state, int action) override;

    // The number of the ethogram file that the next EndEpisode reads: the swarm number.
    void SetEthogramNumber(int n) { ethogramNumber_ = n; }
    int ActionCount(int state) const;
    double ActionProbability(int state, int actionId) const;
    double ActionValue(int state, int action, bool byIndex) const;
    double GreedyValueSum();

    double TableMeasure() const { return tableMeasure_; }
    long double WeightSum() const { return weightSum_; }
    const EthogramTable& Table() const { return ethogram_; }
    const qEntry& Entry(int state) const { return table_[state]; }
    int GreedyIndex(int state) const { return greedyIndex_[state]; }
    const GreedyTailBuffer& Buffer() const { return buffer_; }

private:
    double averageReward_ = 0.0;
    double rewardCount_ = 0.0;
    double tableMeasure_ = 0.0;  // the weight of the episode being closed, in [0, 1]
    std::vector<int> greedyIndex_;
    GreedyTailBuffer buffer_;
    int ethogramNumber_ = 0;
    long double weightSum_ = 0.0L;  // grows by the measure at every episode end
    std::vector<pieEntry> policy_;
    std::vector<qEntry> table_;
    EthogramTable ethogram_;
};

}  // namespace ecosim
