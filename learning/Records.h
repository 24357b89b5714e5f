#pragma once

#include <vector>

// The per-state records of the controllers. Every array of a record has actionCount
// elements and is indexed by position: the index of an action inside its state's list.
// The names follow the records' established names.

namespace ecosim {

// Action values with visit counts (EGreedy).
struct qGEntry {
    std::vector<double> values;
    std::vector<int> actionIds;
    std::vector<int> visits;
    int actionCount = 0;
};

// Action values (OFFPMC, QL, Sarsa, TabSarsa, TabQL, OFFPMCRS).
struct qEntry {
    std::vector<double> values;
    std::vector<int> actionIds;
    int actionCount = 0;
};

// Action values with visit counts (OPMC).
struct qMCEntry {
    std::vector<double> values;
    std::vector<int> actionIds;
    std::vector<int> visits;
    int actionCount = 0;
};

// Behaviour-policy probabilities (OFFPMC, OFFPMCRS).
struct pieEntry {
    std::vector<double> probabilities;
    int actionCount = 0;
};

// Eligibility traces (TabSarsa, TabQL).
struct eEntry {
    std::vector<double> traces;
    int actionCount = 0;
};

// Softmax preferences (RCInc, ActorCritic, RCIRS, ActorCriticRS).
struct pieRCEntry {
    std::vector<double> probabilities;
    std::vector<double> preferences;
    std::vector<int> actionIds;
    int actionCount = 0;
};

}  // namespace ecosim
