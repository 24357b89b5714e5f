#pragma once

#include <vector>

#include "ethogram/EthogramTable.h"
#include "learning/ControlInterface.h"
#include "learning/Records.h"

namespace ecosim {

// Off-policy Monte Carlo control weighted by the ethogram table measure.
class OFFPMCRS : public ControlInterface {
public:
    explicit OFFPMCRS(int stateCapacity, ControllerContext context = {});

    bool IsComplete() const override { return CapacityReached(); }
    bool AddState(int actionCount, const double* initialValues, const int* actionIds) override;
    int SelectAction(int state) override;
    int GreedyAction(int state) override;
    void EndEpisode() override;
    void Update(int prevState, int prevAction, double reward, int state, int action) override;

    void SetEthogramNumber(int n) { ethogramNumber_ = n; }
    int ActionCount(int state) const;
    double ActionProbability(int state, int actionId) const;
    double ActionValue(int state, int action, bool byIndex) const;
    double GreedyValueSum();

private:
    int ethogramNumber_ = 0;
    std::vector<qEntry> table_;
    EthogramTable ethogram_;
};

}  // namespace ecosim
