#pragma once

#include <vector>

#include "learning/contract/ControlInterface.h"
#include "learning/families/ValueController.h"
#include "learning/contract/StateEntries.h"
#include "learning/rules/SelectionRules.h"
#include "learning/rules/ValueTable.h"

namespace ecosim {

// The family of the Monte Carlo controllers (OPMC, OFFPMC, OFFPMCRS): an entry of action
// values per state, a greedy position per state that only an episode end moves (0, the
// first action, until then) and actions chosen by rule B around it. Each algorithm adds how an
// episode end learns and improves the policy, and how it reports its probabilities.
template <class StateEntry>
class EpsilonSoftController : public ValueController<StateEntry> {
    using Base = ValueController<StateEntry>;

public:
    EpsilonSoftController(const AgentParameters& parameters, std::span<const StateActions> states,
                          ControllerContext context = {})
        : Base(parameters, states, context), greedyIndex_(states.size(), 0) {}

    // Rule B around the greedy position fixed by the last episode end. GreedyAction scans
    // the current values, independent of it; each algorithm adds ActionProbability.
    int SelectAction(int state) const {
        return SelectEpsilonSoft(table_[state].actionIds, greedyIndex_[state], epsilon_, Rng());
    }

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
    using Base::table_;
    using ControlInterface::epsilon_;
    using ControlInterface::Rng;
    using ControlInterface::stateCount_;

    std::vector<int> greedyIndex_;
};

}  // namespace ecosim
