#pragma once

#include <vector>

#include "learning/ControlInterface.h"
#include "learning/Records.h"

namespace ecosim {

// Reinforcement comparison (Sutton & Barto, 2.8): per state a softmax over preferences; the
// preference of the action taken moves by beta times the reward minus a reference reward,
// and the reference, one for all states, then tracks the rewards with step alpha. The
// discount rate, epsilon and lambda play no part.
class RCInc : public ControlInterface {
public:
    explicit RCInc(int stateCapacity, ControllerContext context = {});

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
    // Restarts the reward statistics; preferences and reference reward stay.
    void EndEpisode() override;
    // Reads prevState, prevAction and reward only.
    void Update(int prevState, int prevAction, double reward, int state, int action) override;

    double ActionProbability(int state, int actionId) const;
    double ActionPreference(int state, int action, bool byIndex) const;
    long double AverageReward() const { return averageReward_; }

    const pieRCEntry& Entry(int state) const { return table_[state]; }
    double ReferenceReward() const { return referenceReward_; }

private:
    bool AddPreferenceState(int actionCount, const double* initialValues, const int* actionIds);

    double referenceReward_ = 0.0;
    long double averageReward_ = 0.0L;
    long double rewardCount_ = 0.0L;
    std::vector<pieRCEntry> table_;
};

}  // namespace ecosim
