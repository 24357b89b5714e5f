#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/SavedValues.h"
#include "learning/contract/ControlInterface.h"
#include "learning/contract/StateEntries.h"
#include "learning/rules/RewardMean.h"
#include "learning/rules/SelectionRules.h"
#include "learning/rules/ValueTable.h"

namespace ecosim {

// Rule C's upper bound: the classic preference controllers take a draw strictly inside a
// position's bounds, the table-steered ones also a draw on its upper bound.
enum class UpperBound { Exclusive, Inclusive };

// The family of the softmax preference controllers (RCInc, ActorCritic, RCIRS,
// ActorCriticRS): a preference per state and action, the state's probabilities always its
// softmax, actions drawn by rule C, and a running reward mean in long double. Each algorithm
// adds what moves the taken action's preference.
template <UpperBound kBound>
class PreferenceController : public ControlInterface {
public:
    static constexpr Shows kShows = Shows::Preferences;

    // The initial values become the preferences.
    PreferenceController(const AgentParameters& parameters, std::span<const StateActions> states,
                         ControllerContext context = {})
        : ControlInterface(parameters, states, context) {
        table_.reserve(states.size());
        for (const StateActions& state : states) table_.push_back(MakePreferenceEntry(state));
    }

    // Samples the stored probabilities; 0 (no behaviour) when the draw falls on a bound
    // (with the inclusive bound only for a draw of 0, or one beyond a total that rounding
    // left below 1).
    int SelectAction(int state) const {
        const pieRCEntry& entry = table_[state];
        return SelectByProbability(entry.probabilities, entry.actionIds,
                                   /*inclusiveUpper=*/kBound == UpperBound::Inclusive, Rng());
    }
    // Restarts the reward statistics; the preferences stay.
    void EndEpisode() { rewardMean_.Restart(); }

    double ActionProbability(int state, int actionId) const {
        return ActionProbabilityOf(table_, state, actionId);
    }
    auto Policy(int state) const {
        return [this, state](int actionId) { return ActionProbability(state, actionId); };
    }
    double ActionPreference(int state, int action, bool byIndex) const {
        return ActionPreferenceOf(table_, state, action, byIndex);
    }
    long double AverageReward() const { return rewardMean_.average; }

    // What the records show (Shows::Preferences): no mean of values is taken.
    long double Summary() const { return AverageReward(); }
    double ShownValue(int state, int actionId) const {
        return ActionPreference(state, actionId, false);
    }
    std::span<const double> ShownValues(int state) const { return table_[state].preferences; }
    std::optional<double> MeanValue() const { return std::nullopt; }
    std::span<const int> Actions(int state) const { return table_[state].actionIds; }

    const pieRCEntry& Entry(int state) const { return table_[state]; }

    // The probabilities are always the softmax of the preferences, made again after every
    // change; they are compared with a margin, as another build's exp may round otherwise.
    template <class A>
    void Fields(A& a) {
        TableFields(a, table_);
        a(rewardMean_);
        if constexpr (A::kLoading) {
            a.Check(std::all_of(table_.begin(), table_.end(),
                                [](const pieRCEntry& entry) {
                                    pieRCEntry softmax = entry;
                                    RefreshSoftmax(softmax);
                                    for (int j = 0; j < entry.actionCount; ++j) {
                                        if (!(std::abs(entry.probabilities[j] - softmax.probabilities[j]) <= 1e-9)) {
                                            return false;
                                        }
                                    }
                                    return true;
                                }),
                    "a controller's probabilities are not the softmax of its preferences");
        }
    }

protected:
    // Moves the preference of the action taken in state by change and refreshes the
    // state's softmax.
    void MoveTakenPreference(int state, int actionId, double change) {
        pieRCEntry& entry = table_.Mutable(state);
        MovePreference(entry, ActionIndex(entry.actionIds, actionId), change);
    }

    RewardMean rewardMean_;
    StateTable<pieRCEntry> table_;
};

// The critic of the actor-critic controllers: a value per state, the plain mean of every
// reward received from that state over the controller's life, never reset.
class StateCritic {
public:
    double StateValue(int state) const { return stateValues_[state]; }
    double StateVisits(int state) const { return stateVisits_[state]; }

    // One value and one count for every state of the capacity, as made: a whole count,
    // and the finite mean of that many rewards.
    template <class A>
    void Fields(A& a) {
        const std::size_t states = stateValues_.size();
        a.Sequence(stateVisits_, states);
        a.Sequence(stateValues_, states);
        a.Check(stateVisits_.size() == states && stateValues_.size() == states,
                "a critic holds another number of states");
        for (std::size_t s = 0; A::kLoading && s < states; ++s) {
            const double visits = stateVisits_[s];
            a.Check(IsSavedCount(visits) && std::floor(visits) == visits && std::isfinite(stateValues_[s]),
                    "a critic's count of a state is not a whole count, or its value not finite");
        }
    }

protected:
    explicit StateCritic(std::size_t states) : stateVisits_(states, 0.0), stateValues_(states, 0.0) {}

    // Moves the value of state by reward, then gives the temporal-difference error towards
    // next, with the value of state already moved: from a fresh state to a different fresh
    // state it is 0.
    double Criticise(int state, double reward, int next, double discountRate) {
        double& value = stateValues_[state];
        stateVisits_[state] += 1.0;
        value = value + (reward - value) / stateVisits_[state];
        return TemporalDifferenceError(reward, discountRate, stateValues_[next], value);
    }

private:
    std::vector<double> stateVisits_;  // Updates made from each state
    std::vector<double> stateValues_;  // V: the mean reward from each state
};

}  // namespace ecosim
