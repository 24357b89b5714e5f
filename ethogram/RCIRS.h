#pragma once

#include <vector>

#include "ethogram/EthogramTable.h"
#include "learning/ControlInterface.h"
#include "learning/Records.h"

namespace ecosim {

// Reinforcement comparison whose reference is the ethogram table measure: softmax
// preferences, the taken action's preference moved by beta (reward - measure). The measure
// is recomputed from the swarm's ethogram file at every episode end and stays fixed in
// between. alpha, the discount rate, epsilon and lambda play no part.
class RCIRS : public ControlInterface {
public:
    explicit RCIRS(int stateCapacity, ControllerContext context = {});

    bool IsComplete() const override { return CapacityReached(); }
    // The class's own AddState, called on the class directly: the initial values become the
    // preferences. A member template never overrides, so through ControlInterface the
    // virtual AddState stays the base's, which reports true and adds nothing.
    template <class = void>
    bool AddState(int actionCount, const double* initialValues, const int* actionIds) {
        return AddPreferenceState(actionCount, initialValues, actionIds);
    }
    // Rule C with an inclusive upper bound: 0 (no behaviour) only for a draw of 0 or one
    // beyond a total that rounding left below 1.
    int SelectAction(int state) override;
    // Restarts the reward mean and re-measures the ethogram file; preferences stay.
    void EndEpisode() override;
    // Reads prevState, prevAction and reward.
    void Update(int prevState, int prevAction, double reward, int state, int action) override;

    // The number of the ethogram file that the next EndEpisode reads: the swarm number.
    void SetEthogramNumber(int n) { ethogramNumber_ = n; }
    double ActionProbability(int state, int actionId) const;
    double ActionPreference(int state, int action, bool byIndex) const;
    long double AverageReward() const { return averageReward_; }

    double TableMeasure() const { return tableMeasure_; }
    const EthogramTable& Table() const { return ethogram_; }
    const pieRCEntry& Entry(int state) const { return table_[state]; }

private:
    bool AddPreferenceState(int actionCount, const double* initialValues, const int* actionIds);

    double tableMeasure_ = 0.0;  // 0 until the first table with a result
    long double averageReward_ = 0.0L;
    long double rewardCount_ = 0.0L;
    int ethogramNumber_ = 0;
    std::vector<pieRCEntry> table_;
    EthogramTable ethogram_;
};

}  // namespace ecosim
