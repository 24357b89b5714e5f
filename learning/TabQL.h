/*
 * Declares a tabular controller that learns from whole transitions: the pair left, its reward, and
 * the state and action that follow.
 */
#pragma once

#include <vector>

#include "learning/ControlInterface.h"
#include "learning/Records.h"

namespace ecosim {

// Watkins-style Q(lambda) with accumulating traces over the whole table.
class TabQL : public ControlInterface {
public:
    explicit TabQL(int stateCapacity, ControllerContext context = {});

    bool IsComplete() const override { return CapacityReached(); }
    bool AddState(int actionCount, const double* initialValues, const int* actionIds) override;
    int SelectAction(int state) override;
    int GreedyAction(int state) override;
    void EndEpisode() override;
    // The next action does not enter the error; it only decides whether the traces survive.
    void Update(int prevState, int prevAction, double reward, int state, int action) override;

    int ActionCount(int state) const;
    double ActionProbability(int state, int actionId) const;
    // The flag byIndex tells whether action is a position in the state's list or an action id.
    double ActionValue(int state, int action, bool byIndex) const;
    double GreedyValueSum();
    double MeanValue() const;

private:
    double averageReward_ = 0.0;
    double rewardCount_ = 0.0;
    // Indexed by state number, in the order AddState accepted the states.
    std::vector<qEntry> table_;
};

}  // namespace ecosim
