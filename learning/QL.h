#pragma once

#include <vector>

#include "learning/ControlInterface.h"
#include "learning/Records.h"
#include "learning/SelectionRules.h"

namespace ecosim {

// One-step Q-learning, off-policy (Sutton & Barto, 6.5): the pair moves towards the reward
// plus the discounted greatest value of the next state, whatever action comes next. Actions
// are chosen epsilon-greedily; lambda and beta play no part.
// There is no terminal state: an episode end bootstraps like any other step.
class QL : public ControlInterface {
public:
    explicit QL(int stateCapacity, ControllerContext context = {});

    bool IsComplete() const override { return CapacityReached(); }
    bool AddState(int actionCount, const double* initialValues, const int* actionIds) override;
    int SelectAction(int state) override;
    int GreedyAction(int state) override;
    // Restarts the reward statistics; the values persist across episodes.
    void EndEpisode() override;
    // Reads prevState, prevAction, reward and state; the next action is not used.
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

    const qEntry& Entry(int state) const { return table_[state]; }

private:
    double averageReward_ = 0.0;
    double rewardCount_ = 0.0;
    std::vector<qEntry> table_;
};

}  // namespace ecosim
