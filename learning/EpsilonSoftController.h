#pragma once

#include <vector>

#include "learning/ControlInterface.h"
#include "learning/Records.h"
#include "learning/RewardMean.h"
#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

// The family of the Monte Carlo controllers (OPMC, OFFPMC, OFFPMCRS): a record of action
// values per state, a greedy position per state that only an episode end moves (0, the
// first action, until then), actions chosen by rule B around it, and a running reward mean
// in double. Each algorithm adds how an episode end learns and improves the policy, and how
// it reports its probabilities.
template <class Record>
class EpsilonSoftController : public ControlInterface {
public:
    bool IsComplete() const override { return CapacityReached(); }
    bool AddState(int actionCount, const double* initialValues, const int* actionIds) override {
        if (Refuses(actionCount)) return false;
        table_.push_back(MakeValueEntry<Record>(actionCount, initialValues, actionIds));
        greedyIndex_.push_back(0);
        ++stateCount_;
        return true;
    }
    // Rule B around the greedy position fixed by the last episode end.
    int SelectAction(int state) const override {
        return SelectEpsilonSoft(table_[state].actionIds, greedyIndex_[state], epsilon_, Rng());
    }
    // Scans the current values; independent of the policy's greedy position.
    int GreedyAction(int state) const override {
        const Record& entry = table_[state];
        return entry.actionIds[GreedyPosition(entry.values)];
    }

    int ActionCount(int state) const { return ActionCountOf(table_, state); }
    double ActionValue(int state, int action, bool byIndex) const {
        return ActionValueOf(table_, state, action, byIndex);
    }
    double GreedyValueSum() const { return GreedyValueSumOf(*this); }
    double MeanValue() const { return MeanValueOf(table_); }

    const Record& Entry(int state) const { return table_[state]; }
    int GreedyIndex(int state) const { return greedyIndex_[state]; }

    template <class A>
    void Fields(A& a) {
        ControlInterface::Fields(a);
        a(rewardMean_);
        a.Sequence(greedyIndex_, static_cast<std::size_t>(stateCapacity_));
        SequenceOfStates(a, table_, static_cast<std::size_t>(stateCapacity_));
        bool fits = table_.size() == static_cast<std::size_t>(stateCount_) &&
                    greedyIndex_.size() == table_.size();
        for (std::size_t s = 0; fits && s < table_.size(); ++s) {
            fits = greedyIndex_[s] >= 0 && greedyIndex_[s] < table_[s].actionCount;
        }
        a.Check(fits, "a controller's greedy positions do not fit its table");
    }

protected:
    EpsilonSoftController(int stateCapacity, ControllerContext context)
        : ControlInterface(stateCapacity, context) {
        greedyIndex_.reserve(stateCapacity);
        table_.reserve(stateCapacity);
    }

    RewardMean<double> rewardMean_;
    std::vector<int> greedyIndex_;
    StateTable<Record> table_;
};

}  // namespace ecosim
