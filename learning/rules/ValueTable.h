#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "learning/contract/ControlInterface.h"
#include "learning/contract/StateEntries.h"
#include "learning/rules/SelectionRules.h"
#include "learning/contract/StateTable.h"

// Accessors shared by the controllers that keep action values in `values`, and by those
// that keep preferences in `preferences`.

namespace ecosim {

template <class Table>
int ActionCountOf(const Table& table, int state) {
    return table[state].actionCount;
}

// values[p] of the state: p = action itself when byIndex, else the action's position.
template <class Table>
double ActionValueOf(const Table& table, int state, int action, bool byIndex) {
    const auto& entry = table[state];
    return entry.values[byIndex ? action : ActionIndex(entry.actionIds, action)];
}

template <class Table>
double ActionPreferenceOf(const Table& table, int state, int action, bool byIndex) {
    const auto& entry = table[state];
    return entry.preferences[byIndex ? action : ActionIndex(entry.actionIds, action)];
}

// The mean of every value of every state.
template <class Table>
double MeanValueOf(const Table& table) {
    double sum = 0.0;
    int count = 0;
    for (const auto& entry : table) {
        for (int p = 0; p < entry.actionCount; ++p) sum += entry.values[p];
        count += entry.actionCount;
    }
    return sum / count;
}

// The sum over all states of the value of the controller's greedy action.
template <class Controller>
double GreedyValueSumOf(Controller& controller) {
    double sum = 0.0;
    for (int s = 0; s < controller.StateCount(); ++s) {
        sum += controller.ActionValue(s, controller.GreedyAction(s), false);
    }
    return sum;
}

// A new value entry: the initial values and the action ids copied, visits at 0 when the
// entry keeps them.
template <class Entry>
Entry MakeValueEntry(const StateActions& state) {
    Entry entry;
    entry.actionCount = static_cast<int>(state.actionIds.size());
    entry.actionIds.assign(state.actionIds.begin(), state.actionIds.end());
    for (int p = 0; p < entry.actionCount; ++p) entry.values.push_back(state.InitialValue(p));
    if constexpr (requires { entry.visits; }) entry.visits.assign(entry.actionCount, 0);
    return entry;
}


// The sample-mean step of the visit-counting controllers: the pair's count grows by one
// and its value moves to reward by 1 / count, the factor rounded to double before the
// product, so the first visit of an episode replaces the value.
// A count at the largest int stays there rather than overflow.
template <class Entry>
void StepSampleMean(Entry& entry, int position, double reward) {
    if (entry.visits[position] < std::numeric_limits<int>::max()) entry.visits[position] += 1;
    const double step = 1.0 / entry.visits[position];
    entry.values[position] = entry.values[position] + (reward - entry.values[position]) * step;
}

// Restarts every visit count; the values stay. A state whose counts are all 0 already is
// left as it is, and so stays shared.
template <class Entry>
void ClearVisits(StateTable<Entry>& table) {
    for (std::size_t s = 0; s < table.size(); ++s) {
        const Entry& entry = table[s];
        const bool cleared = entry.visits.size() == static_cast<std::size_t>(entry.actionCount) &&
                             std::all_of(entry.visits.begin(), entry.visits.end(),
                                         [](int visits) { return visits == 0; });
        if (!cleared) {
            Entry& own = table.Mutable(s);
            own.visits.assign(own.actionCount, 0);
        }
    }
}

// A new trace entry: one trace per position, all 0.
inline eEntry MakeTraceEntry(int actionCount) {
    eEntry entry;
    entry.actionCount = actionCount;
    entry.traces.assign(actionCount, 0.0);
    return entry;
}

// The sweep of the traced controllers over every state and position, in order: each value
// moves by alpha * delta * its trace, then the trace decays by gamma * lambda, or is cut to
// 0 when cutTraces (Sutton & Barto, 7.5-7.6).
inline void SweepTraces(WholeTable<qEntry>& table, WholeTable<eEntry>& eligibility,
                        double alpha, double delta, double discountRate, double lambda,
                        bool cutTraces) {
    for (std::size_t k = 0; k < table.size(); ++k) {
        qEntry& entry = table.Mutable(k);
        auto& values = entry.values;
        auto& traces = eligibility.Mutable(k).traces;
        for (int m = 0; m < entry.actionCount; ++m) {
            values[m] = values[m] + alpha * delta * traces[m];
            traces[m] = cutTraces ? 0.0 : discountRate * lambda * traces[m];
        }
    }
}

// probabilities[p] of the state at the action's position.
template <class Table>
double ActionProbabilityOf(const Table& table, int state, int actionId) {
    const auto& entry = table[state];
    return entry.probabilities[ActionIndex(entry.actionIds, actionId)];
}

// Moves the preference at position by change and refreshes the state's softmax.
inline void MovePreference(pieRCEntry& entry, int position, double change) {
    entry.preferences[position] = entry.preferences[position] + change;
    RefreshSoftmax(entry);
}

// A new preference entry: the initial values as preferences, probabilities by softmax.
inline pieRCEntry MakePreferenceEntry(const StateActions& state) {
    pieRCEntry entry;
    entry.actionCount = static_cast<int>(state.actionIds.size());
    entry.actionIds.assign(state.actionIds.begin(), state.actionIds.end());
    for (int p = 0; p < entry.actionCount; ++p) entry.preferences.push_back(state.InitialValue(p));
    entry.probabilities.assign(entry.actionCount, 0.0);
    RefreshSoftmax(entry);
    return entry;
}

}  // namespace ecosim
