#pragma once

#include <vector>

#include "learning/ControlInterface.h"
#include "learning/Records.h"
#include "learning/SelectionRules.h"

namespace ecosim {

// Sarsa(lambda) with accumulating traces over the whole table (Sutton & Barto, 7.5): every
// Update moves every pair by its trace times the one-step Sarsa error, then decays every
// trace by gamma * lambda.
// Traces run on across episodes; actions are chosen epsilon-greedily and beta plays no
// part. Every Update sweeps all states and positions (17 states of 7 or 8 actions).
class TabSarsa : public ControlInterface {
public:
    explicit TabSarsa(int stateCapacity, ControllerContext context = {});

    bool IsComplete() const override { return CapacityReached(); }
    // Adds the values and a trace of 0 per position.
    bool AddState(int actionCount, const double* initialValues, const int* actionIds) override;
    int SelectAction(int state) override;
    int GreedyAction(int state) override;
    // Restarts the reward statistics; values and traces stay.
    void EndEpisode() override;
    // Reads all five arguments.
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
    double Trace(int state, int position) const { return eligibility_[state].traces[position]; }

private:
    double averageReward_ = 0.0;
    double rewardCount_ = 0.0;
    std::vector<qEntry> table_;
    std::vector<eEntry> eligibility_;
};

}  // namespace ecosim
