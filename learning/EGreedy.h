#pragma once

#include <vector>

#include "learning/ControlInterface.h"
#include "learning/Records.h"
#include "learning/SelectionRules.h"

namespace ecosim {

// Each state as a multi-armed bandit: an action's value is the mean of the rewards it
// received in that state during the current episode, and actions are chosen
// epsilon-greedily (Sutton & Barto, 2.2). alpha, the discount rate, lambda and beta play no
// part.
class EGreedy : public ControlInterface {
public:
    explicit EGreedy(int stateCapacity, ControllerContext context = {});

    bool IsComplete() const override { return CapacityReached(); }
    bool AddState(int actionCount, const double* initialValues, const int* actionIds) override;
    int SelectAction(int state) override;
    int GreedyAction(int state) override;
    // Clears the reward statistics and every visit count; the values stay.
    void EndEpisode() override;
    // Reads prevState, prevAction and reward: the sample mean of the pair moves to reward.
    void Update(int prevState, int prevAction, double reward, int state, int action) override;

    int ActionCount(int state) const;
    double ActionProbability(int state, int actionId) const;
    // ActionProbability of every action of the state at once.
    EpsilonGreedyPolicy Policy(int state) const {
        return {table_[state].values, table_[state].actionIds, epsilon_};
    }
    double ActionValue(int state, int action, bool byIndex) const;
    double GreedyValueSum();
    double MeanValue() const;

    const qGEntry& Entry(int state) const { return table_[state]; }

private:
    double averageReward_ = 0.0;
    double rewardCount_ = 0.0;
    std::vector<qGEntry> table_;
};

}  // namespace ecosim
