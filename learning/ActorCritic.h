#pragma once

#include <vector>

#include "learning/ControlInterface.h"
#include "learning/Records.h"

namespace ecosim {

// Actor-critic (Sutton & Barto, 6.6): the actor is a softmax over preferences per state, the
// critic a value per state, the plain mean of every reward received from that state over
// the controller's life. The preference of the action taken moves by beta times the
// critic's temporal-difference error. alpha, epsilon and lambda play no part.
class ActorCritic : public ControlInterface {
public:
    explicit ActorCritic(int stateCapacity, ControllerContext context = {});

    bool IsComplete() const override { return CapacityReached(); }
    // The class's own AddState, which the agent calls on the class directly: the initial
    // values become the preferences. It is a template only so that it cannot override
    // (C++ [temp.mem]): through ControlInterface the virtual AddState stays the base's,
    // which reports true and adds nothing.
    template <class = void>
    bool AddState(int actionCount, const double* initialValues, const int* actionIds) {
        return AddPreferenceState(actionCount, initialValues, actionIds);
    }
    // Samples the stored probabilities; 0 (no behaviour) when the draw falls on a bound.
    int SelectAction(int state) override;
    // Restarts the reward statistics; critic and actor stay.
    void EndEpisode() override;
    // Reads prevState, prevAction, reward and state; the next action is not used.
    void Update(int prevState, int prevAction, double reward, int state, int action) override;

    double ActionProbability(int state, int actionId) const;
    double ActionPreference(int state, int action, bool byIndex) const;
    long double AverageReward() const { return averageReward_; }

    const pieRCEntry& Entry(int state) const { return table_[state]; }
    double StateValue(int state) const { return stateValues_[state]; }
    double StateVisits(int state) const { return stateVisits_[state]; }

private:
    bool AddPreferenceState(int actionCount, const double* initialValues, const int* actionIds);

    std::vector<double> stateVisits_;
    std::vector<double> stateValues_;
    long double averageReward_ = 0.0L;
    long double rewardCount_ = 0.0L;
    std::vector<pieRCEntry> table_;
};

}  // namespace ecosim
