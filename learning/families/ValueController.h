#pragma once

#include <optional>
#include <span>

#include "learning/contract/ControlInterface.h"
#include "learning/contract/StateEntries.h"
#include "learning/rules/SelectionRules.h"
#include "learning/contract/StateTable.h"
#include "learning/rules/ValueTable.h"

namespace ecosim {

// What the two value families share (the epsilon-greedy controllers and the Monte Carlo
// ones): an entry of action values per state, made from the states' initial values, the
// greedy scan over the current values and the view the records read. Each family adds its
// rule of choice.
template <class StateEntry, class Table = StateTable<StateEntry>>
class ValueController : public ControlInterface {
public:
    static constexpr Shows kShows = Shows::ActionValues;

    ValueController(const AgentParameters& parameters, std::span<const StateActions> states,
                    ControllerContext context = {})
        : ControlInterface(parameters, states, context) {
        table_.reserve(states.size());
        for (const StateActions& state : states) table_.push_back(MakeValueEntry<StateEntry>(state));
    }

    // The action id of greatest current value (ties to the last position).
    int GreedyAction(int state) const {
        const StateEntry& entry = table_[state];
        return entry.actionIds[GreedyPosition(entry.values)];
    }
    int ActionCount(int state) const { return ActionCountOf(table_, state); }
    double ActionValue(int state, int action, bool byIndex) const {
        return ActionValueOf(table_, state, action, byIndex);
    }
    double GreedyValueSum() const { return GreedyValueSumOf(*this); }

    // What the records show (Shows::ActionValues); each family adds its probabilities.
    long double Summary() const { return GreedyValueSum(); }
    double ShownValue(int state, int actionId) const { return ActionValue(state, actionId, false); }
    std::span<const double> ShownValues(int state) const { return table_[state].values; }
    std::optional<double> MeanValue() const { return MeanValueOf(table_); }
    std::span<const int> Actions(int state) const { return table_[state].actionIds; }

    const StateEntry& Entry(int state) const { return table_[state]; }

protected:
    Table table_;
};

}  // namespace ecosim
