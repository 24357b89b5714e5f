#pragma once

#include <vector>

#include "learning/ControlInterface.h"
#include "learning/Records.h"

namespace ecosim {

// Actor-critic: softmax preferences moved by the critic's temporal-difference error.
class ActorCritic : public ControlInterface {
public:
    explicit ActorCritic(int stateCapacity, ControllerContext context = {});

    bool IsComplete() const override { return CapacityReached(); }
    // The class's own AddState, called directly; the virtual one stays the base's.
    bool AddState(int actionCount, const double* initialValues, const int* actionIds);
    int SelectAction(int state) override;
    void EndEpisode() override;
    void Update(int prevState, int prevAction, double reward, int state, int action) override;

    double ActionProbability(int state, int actionId) const;
    double ActionPreference(int state, int action, bool byIndex) const;
    long double AverageReward() const { return averageReward_; }

private:
    long double averageReward_ = 0.0L;
    long double rewardCount_ = 0.0L;
    std::vector<pieRCEntry> table_;
};

}  // namespace ecosim
