#pragma once

#include <vector>

#include "ethogram/EthogramTable.h"
#include "learning/ControlInterface.h"
#include "learning/Records.h"

namespace ecosim {

// Actor-critic whose actor error is reduced by the ethogram table measure: the critic keeps
// each state's mean reward, and the taken action's preference moves by
// beta (delta - measure), the measure acting as a baseline recomputed from the swarm's
// ethogram file at every episode end. alpha, epsilon and lambda play no part.
class ActorCriticRS : public ControlInterface {
public:
    explicit ActorCriticRS(int stateCapacity, ControllerContext context = {});

    bool IsComplete() const override { return CapacityReached(); }
    // The class's own AddState, called on the class directly: the initial values become the
    // preferences. A member template never overrides, so through ControlInterface the
    // virtual AddState stays the base's, which reports true and adds nothing.
    template <class = void>
    bool AddState(int actionCount, const double* initialValues, const int* actionIds) {
        return AddPreferenceState(actionCount, initialValues, actionIds);
    }
    // Rule C with an inclusive upper bound.
    int SelectAction(int state) override;
    // Restarts the reward mean and re-measures the ethogram file; critic and actor stay.
    void EndEpisode() override;
    // Reads prevState, prevAction, reward and state.
    void Update(int prevState, int prevAction, double reward, int state, int action) override;

    // The number of the ethogram file that the next EndEpisode reads: the swarm number.
    void SetEthogramNumber(int n) { ethogramNumber_ = n; }
    double ActionProbability(int state, int actionId) const;
    double ActionPreference(int state, int action, bool byIndex) const;
    long double AverageReward() const { return averageReward_; }

    double TableMeasure() const { return tableMeasure_; }
    const EthogramTable& Table() const { return ethogram_; }
    const pieRCEntry& Entry(int state) const { return table_[state]; }
    double StateValue(int state) const { return stateValues_[state]; }
    double StateVisits(int state) const { return stateVisits_[state]; }

private:
    bool AddPreferenceState(int actionCount, const double* initialValues, const int* actionIds);

    std::vector<double> stateVisits_;  // Updates made from each state, never reset
    std::vector<double> stateValues_;  // the critic's V: the mean reward from each state
    double tableMeasure_ = 0.0;        // 0 until the first table with a result
    long double averageReward_ = 0.0L;
    long double rewardCount_ = 0.0L;
    int ethogramNumber_ = 0;
    std::vector<pieRCEntry> table_;
    EthogramTable ethogram_;
};

}  // namespace ecosim
