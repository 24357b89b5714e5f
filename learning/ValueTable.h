#pragma once

#include <vector>

#include "learning/SelectionRules.h"

// Accessors shared by the controllers that keep action values in `values`, and by those
// that keep preferences in `preferences`.

namespace ecosim {

template <class Entry>
int ActionCountOf(const std::vector<Entry>& table, int state) {
    return table[state].actionCount;
}

// values[p] of the state: p = action itself when byIndex, else the action's position.
template <class Entry>
double ActionValueOf(const std::vector<Entry>& table, int state, int action, bool byIndex) {
    const Entry& entry = table[state];
    return entry.values[byIndex ? action : ActionIndex(entry.actionIds, action)];
}

template <class Entry>
double ActionPreferenceOf(const std::vector<Entry>& table, int state, int action, bool byIndex) {
    const Entry& entry = table[state];
    return entry.preferences[byIndex ? action : ActionIndex(entry.actionIds, action)];
}

// The mean of every value of every state.
template <class Entry>
double MeanValueOf(const std::vector<Entry>& table) {
    double sum = 0.0;
    int count = 0;
    for (const Entry& entry : table) {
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

// A new value record: the initial values and the action ids copied, visits at 0 when the
// record keeps them.
template <class Entry>
Entry MakeValueEntry(int actionCount, const double* initialValues, const int* actionIds) {
    Entry entry;
    entry.actionCount = actionCount;
    entry.values.assign(initialValues, initialValues + actionCount);
    entry.actionIds.assign(actionIds, actionIds + actionCount);
    if constexpr (requires { entry.visits; }) entry.visits.assign(actionCount, 0);
    return entry;
}

// A new preference record: the initial values as preferences, probabilities by softmax.
inline pieRCEntry MakePreferenceEntry(int actionCount, const double* initialValues,
                                      const int* actionIds) {
    pieRCEntry entry;
    entry.actionCount = actionCount;
    entry.preferences.assign(initialValues, initialValues + actionCount);
    entry.actionIds.assign(actionIds, actionIds + actionCount);
    entry.probabilities.assign(actionCount, 0.0);
    RefreshSoftmax(entry);
    return entry;
}

}  // namespace ecosim
