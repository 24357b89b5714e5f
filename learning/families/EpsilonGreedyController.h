#pragma once

#include <vector>

#include "learning/contract/ControlInterface.h"
#include "learning/families/ValueController.h"
#include "learning/contract/StateEntries.h"
#include "learning/rules/SelectionRules.h"
#include "learning/rules/ValueTable.h"

namespace ecosim {

// The family of the epsilon-greedy value controllers (EGreedy, QL, Sarsa, TabSarsa, TabQL):
// an entry of action values per state and actions chosen by rule A over the current values.
// All of it is the same in the five and written here; each algorithm adds its Update (and
// EGreedy its end of episode).
// The entries are shared state by state between copies (StateTable), or copied whole
// (WholeTable) for the traced controllers, whose every step changes every state.
template <class StateEntry, class Table = StateTable<StateEntry>>
class EpsilonGreedyController : public ValueController<StateEntry, Table> {
    using Base = ValueController<StateEntry, Table>;

public:
    using Base::Base;

    int SelectAction(int state) const {
        const StateEntry& entry = table_[state];
        return SelectEpsilonGreedy(entry.values, entry.actionIds, epsilon_, Rng());
    }
    // The values persist across episodes.
    void EndEpisode() {}

    double ActionProbability(int state, int actionId) const { return Policy(state)(actionId); }
    // ActionProbability of every action of the state at once.
    EpsilonGreedyPolicy Policy(int state) const {
        return {table_[state].values, table_[state].actionIds, epsilon_};
    }

    template <class A>
    void Fields(A& a) {
        this->TableFields(a, table_);
    }

protected:
    using Base::table_;
    using ControlInterface::alpha_;
    using ControlInterface::discountRate_;
    using ControlInterface::epsilon_;
    using ControlInterface::Rng;

    // The one-step temporal-difference move of the pair (prevState, prevAction) towards the
    // reward plus the discounted nextValue, which the caller reads before the pair changes.
    void StepTowards(int prevState, int prevAction, double reward, double nextValue) {
        StateEntry& entry = table_.Mutable(prevState);
        double& value = entry.values[ActionIndex(entry.actionIds, prevAction)];
        value = value + alpha_ * TemporalDifferenceError(reward, discountRate_, nextValue, value);
    }
};

// The epsilon-greedy controllers with accumulating eligibility traces over the whole table
// (TabSarsa, TabQL): a trace per state and position beside the values, 0 when the state is
// added, never cleared by an episode end.
class TracedController : public EpsilonGreedyController<qEntry, WholeTable<qEntry>> {
public:
    // The values, and a trace of 0 per position.
    TracedController(const AgentParameters& parameters, std::span<const StateActions> states,
                     ControllerContext context = {})
        : EpsilonGreedyController(parameters, states, context) {
        eligibility_.reserve(states.size());
        for (const qEntry& entry : table_) eligibility_.push_back(MakeTraceEntry(entry.actionCount));
    }

    double Trace(int state, int position) const { return eligibility_[state].traces[position]; }

    template <class A>
    void Fields(A& a) {
        EpsilonGreedyController::Fields(a);
        SequenceOfStates(a, eligibility_, static_cast<std::size_t>(stateCount_));
        CheckSameShape(a, table_, eligibility_);
    }

protected:
    // The step both take once their error is known: the taken pair's trace grows by one,
    // then every value of every state moves by alpha * delta * its trace, and every trace
    // decays by gamma * lambda, or is cut to 0 when cutTraces.
    void SweepWithTraces(int prevState, int position, double delta, bool cutTraces) {
        eligibility_.Mutable(prevState).traces[position] += 1.0;
        SweepTraces(table_, eligibility_, alpha_, delta, discountRate_, lambda_, cutTraces);
    }

    WholeTable<eEntry> eligibility_;
};

}  // namespace ecosim
