#pragma once

#include <vector>

#include "learning/ControlInterface.h"
#include "learning/Records.h"
#include "learning/RewardMean.h"
#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

// The family of the epsilon-greedy value controllers (EGreedy, QL, Sarsa, TabSarsa, TabQL):
// a record of action values per state, actions chosen by rule A over the current values, and
// a running reward mean in double. All of it is the same in the five and written here; each
// algorithm adds its Update (and EGreedy its end of episode).
// The records are shared state by state between copies (StateTable), or copied whole
// (WholeTable) for the traced controllers, whose every step changes every state.
template <class Record, class Table = StateTable<Record>>
class EpsilonGreedyController : public ControlInterface {
public:
    bool IsComplete() const override { return CapacityReached(); }
    bool AddState(int actionCount, const double* initialValues, const int* actionIds) override {
        if (Refuses(actionCount)) return false;
        table_.push_back(MakeValueEntry<Record>(actionCount, initialValues, actionIds));
        ++stateCount_;
        return true;
    }
    int SelectAction(int state) const override {
        const Record& entry = table_[state];
        return SelectEpsilonGreedy(entry.values, entry.actionIds, epsilon_, Rng());
    }
    int GreedyAction(int state) const override {
        const Record& entry = table_[state];
        return entry.actionIds[GreedyPosition(entry.values)];
    }
    // Restarts the reward statistics; the values persist across episodes.
    void EndEpisode() override { rewardMean_.Restart(); }

    int ActionCount(int state) const { return ActionCountOf(table_, state); }
    double ActionProbability(int state, int actionId) const { return Policy(state)(actionId); }
    // ActionProbability of every action of the state at once.
    EpsilonGreedyPolicy Policy(int state) const {
        return {table_[state].values, table_[state].actionIds, epsilon_};
    }
    double ActionValue(int state, int action, bool byIndex) const {
        return ActionValueOf(table_, state, action, byIndex);
    }
    double GreedyValueSum() const { return GreedyValueSumOf(*this); }
    double MeanValue() const { return MeanValueOf(table_); }

    const Record& Entry(int state) const { return table_[state]; }

    template <class A>
    void Fields(A& a) {
        TableFields(a, rewardMean_, table_);
    }

protected:
    EpsilonGreedyController(int stateCapacity, ControllerContext context)
        : ControlInterface(stateCapacity, context) {
        table_.reserve(stateCapacity);
    }

    // The one-step temporal-difference move of the pair (prevState, prevAction) towards the
    // reward plus the discounted nextValue, which the caller reads before the pair changes.
    void StepTowards(int prevState, int prevAction, double reward, double nextValue) {
        Record& entry = table_.Mutable(prevState);
        double& value = entry.values[ActionIndex(entry.actionIds, prevAction)];
        value = value + alpha_ * TemporalDifferenceError(reward, discountRate_, nextValue, value);
    }

    RewardMean<double> rewardMean_;
    Table table_;
};

// The epsilon-greedy controllers with accumulating eligibility traces over the whole table
// (TabSarsa, TabQL): a trace per state and position beside the values, 0 when the state is
// added, never cleared by an episode end.
class TracedController : public EpsilonGreedyController<qEntry, WholeTable<qEntry>> {
public:
    // Adds the values and a trace of 0 per position.
    bool AddState(int actionCount, const double* initialValues, const int* actionIds) override {
        if (!EpsilonGreedyController::AddState(actionCount, initialValues, actionIds)) return false;
        eligibility_.push_back(MakeTraceEntry(actionCount));
        return true;
    }

    double Trace(int state, int position) const { return eligibility_[state].traces[position]; }

    template <class A>
    void Fields(A& a) {
        EpsilonGreedyController::Fields(a);
        SequenceOfStates(a, eligibility_, static_cast<std::size_t>(stateCapacity_));
        CheckSameShape(a, table_, eligibility_);
    }

protected:
    TracedController(int stateCapacity, ControllerContext context)
        : EpsilonGreedyController(stateCapacity, context) {
        eligibility_.reserve(stateCapacity);
    }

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
