#pragma once

#include <vector>

#include "learning/ControlInterface.h"
#include "learning/Records.h"
#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

// The family of the Monte Carlo controllers (OPMC, OFFPMC, OFFPMCRS): a record of action
// values per state, a greedy position per state that only an episode end moves (0, the
// first action, until then) and actions chosen by rule B around it. Each algorithm adds how an
// episode end learns and improves the policy, and how it reports its probabilities.
template <class Record>
class EpsilonSoftController : public ControlInterface {
public:
    static constexpr Shows kShows = Shows::ActionValues;

    EpsilonSoftController(const AgentParameters& parameters, std::span<const StateActions> states,
                          ControllerContext context = {})
        : ControlInterface(parameters, states, context), greedyIndex_(states.size(), 0) {
        table_.reserve(states.size());
        for (const StateActions& state : states) table_.push_back(MakeValueEntry<Record>(state));
    }

    // Rule B around the greedy position fixed by the last episode end.
    int SelectAction(int state) const {
        return SelectEpsilonSoft(table_[state].actionIds, greedyIndex_[state], epsilon_, Rng());
    }
    // Scans the current values; independent of the policy's greedy position.
    int GreedyAction(int state) const {
        const Record& entry = table_[state];
        return entry.actionIds[GreedyPosition(entry.values)];
    }

    int ActionCount(int state) const { return ActionCountOf(table_, state); }
    double ActionValue(int state, int action, bool byIndex) const {
        return ActionValueOf(table_, state, action, byIndex);
    }
    double GreedyValueSum() const { return GreedyValueSumOf(*this); }

    // What the records show (Shows::ActionValues); each algorithm adds ActionProbability.
    long double Summary() const { return GreedyValueSum(); }
    double ShownValue(int state, int actionId) const { return ActionValue(state, actionId, false); }
    std::span<const double> ShownValues(int state) const { return table_[state].values; }
    std::optional<double> MeanValue() const { return MeanValueOf(table_); }
    std::span<const int> Actions(int state) const { return table_[state].actionIds; }

    const Record& Entry(int state) const { return table_[state]; }
    int GreedyIndex(int state) const { return greedyIndex_[state]; }

    template <class A>
    void Fields(A& a) {
        ControlInterface::Fields(a);
        a.Sequence(greedyIndex_, static_cast<std::size_t>(stateCount_));
        SequenceOfStates(a, table_, static_cast<std::size_t>(stateCount_));
        bool fits = table_.size() == static_cast<std::size_t>(stateCount_) &&
                    greedyIndex_.size() == table_.size();
        for (std::size_t s = 0; fits && s < table_.size(); ++s) {
            fits = greedyIndex_[s] >= 0 && greedyIndex_[s] < table_[s].actionCount;
        }
        a.Check(fits, "a controller's greedy positions do not fit its table");
    }

protected:
    std::vector<int> greedyIndex_;
    StateTable<Record> table_;
};

}  // namespace ecosim
