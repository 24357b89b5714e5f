#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/SavedValues.h"
#include "learning/contract/ControlInterface.h"
#include "learning/contract/StateEntries.h"

namespace ecosim {

// What a decider outside the world reports with one choice, for the records: the summary
// that the swarm data file shows at the next episode end, and for each action of the
// state's list, in its order, the probability and the value that the ethogram rows show.
// Left empty, the probabilities are uniform over the state's actions and every row shows
// the summary as its value.
struct ExternalReport {
    double summary = 0.0;
    std::vector<double> probabilities;
    std::vector<double> values;
};

// The reported view of one state: its actions with what the decider last said of them.
struct externalEntry {
    ActionArray<double> probabilities;
    ActionArray<double> values;
    ActionArray<int> actionIds;
    int actionCount = 0;
};

// What a decider reports is finite (Report refuses anything else).
template <class A>
void Fields(A& a, externalEntry& e) {
    a(e.probabilities, e.values, e.actionIds, e.actionCount);
    CheckEntryShape(a, e.actionCount, e.probabilities, e.values, e.actionIds);
    CheckActionIds(a, e.actionIds);
    if constexpr (A::kLoading) {
        auto finite = [](const ActionArray<double>& list) {
            return std::all_of(list.begin(), list.end(), [](double x) { return std::isfinite(x); });
        };
        a.Check(finite(e.probabilities) && finite(e.values), "a reported probability or value is not finite");
    }
}

// The controller of the external kind: its leaders' choices come from outside the world,
// which asks at each decision point and waits. It learns nothing itself; it holds what the
// decider needs to know and what the records show, and travels with the rest of the
// learning state (a follower takes its leader's):
// - the state's action lists, the decider's allowed choices;
// - what the decider reported with its last choice in each state, and the summary;
// - the number of the decision that made this learning state (0: a new agent's), so that a
//   decider keeping learning states of its own knows which one an agent holds;
// - whether an episode ended since that decision (EndEpisode), for the decider to end it in
//   its own learning state at the next decision.
class External : public ControlInterface {
public:
    static constexpr Shows kShows = Shows::Reported;

    // The actions' probabilities start uniform, their values at 0.
    External(const AgentParameters& parameters, std::span<const StateActions> states,
             ControllerContext context = {});

    // Never asked within the world: an external leader's choice is given to its agent.
    int SelectAction(int) const { return 0; }
    void EndEpisode() { episodeEnded_ = true; }
    // Learns nothing: what it shows comes with each choice (Report).
    void Update(int, int, double, int, int) {}

    // Stores what the decider reported with decision number `decision` in the state:
    // probabilities and values by position, as many as the state has actions, or none.
    // Throws std::invalid_argument for other lengths.
    void Report(int state, const ExternalReport& report, long long decision);

    int ActionCount(int state) const { return table_[state].actionCount; }
    const externalEntry& Entry(int state) const { return table_[state]; }
    // As reported for the action (an id not in the state's list reads as its first action).
    double ActionProbability(int state, int actionId) const;
    double ReportedValue(int state, int actionId) const;
    // ActionProbability of every action of the state, as the ethogram writer reads it.
    auto Policy(int state) const {
        return [this, state](int actionId) { return ActionProbability(state, actionId); };
    }

    // What the records show (Shows::Reported): as reported; no mean of values is taken.
    double Summary() const { return summary_; }
    double ShownValue(int state, int actionId) const { return ReportedValue(state, actionId); }
    std::span<const double> ShownValues(int state) const { return table_[state].values; }
    std::optional<double> MeanValue() const { return std::nullopt; }
    std::span<const int> Actions(int state) const { return table_[state].actionIds; }

    long long LearningState() const { return decision_; }
    bool EpisodeEnded() const { return episodeEnded_; }

    template <class A>
    void Fields(A& a) {
        ControlInterface::Fields(a);
        SequenceOfStates(a, table_, static_cast<std::size_t>(stateCount_));
        a(summary_, decision_, episodeEnded_);
        a.Check(table_.size() == static_cast<std::size_t>(stateCount_),
                "a controller's table differs from its state count");
        a.Check(std::isfinite(summary_), "a reported summary is not finite");
        a.Check(IsSavedCount(decision_), "a controller's decision number is out of its range");
    }

private:
    StateTable<externalEntry> table_;
    double summary_ = 0.0;
    long long decision_ = 0;
    bool episodeEnded_ = false;
};

}  // namespace ecosim
