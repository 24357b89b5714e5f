#pragma once

#include <vector>

#include "ethogram/EthogramTable.h"
#include "learning/ControlInterface.h"
#include "learning/Records.h"

namespace ecosim {

// Reinforcement comparison whose reference is the ethogram table measure.
class RCIRS : public ControlInterface {
public:
    explicit RCIRS(int stateCapacity, ControllerContext context = {});

    bool IsComplete() const override { return CapacityReached(); }
    // The class's own AddState, called directly; the virtual one stays the base's.
    bool AddState(int actionCount, const double* initialValues, const int* actionIds);
    int SelectAction(int state) override;
    void EndEpisode() override;
    void Update(int prevState, int prevAction, double reward, int state, int action) override;

    void SetEthogramNumber(int n) { ethogramNumber_ = n; }
    double ActionProbability(int state, int actionId) const;
    double ActionPreference(int state, int action, bool byIndex) const;
    long double AverageReward() const { return averageReward_; }

private:
    double tableMeasure_ = 0.0;
    long double averageReward_ = 0.0L;
    long double rewardCount_ = 0.0L;
    int ethogramNumber_ = 0;
    std::vector<pieRCEntry> table_;
    EthogramTable ethogram_;
};

}  // namespace ecosim
