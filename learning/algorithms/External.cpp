/*
 * Holds what an outside decider last reported for each state and serves it back by action id. The
 * constructor fills every state with defaults; Report then checks a whole report before it writes
 * any of it, so a refused report leaves the earlier entry, summary and decision number as they
 * were. The two readers turn an action id into a position in the state's id list and read there.
 */
#include "learning/algorithms/External.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "learning/rules/SelectionRules.h"

namespace ecosim {

External::External(const AgentParameters& parameters, std::span<const StateActions> states,
                   ControllerContext context)
    : ControlInterface(parameters, states, context) {
    table_.reserve(states.size());
    for (const StateActions& state : states) {
        externalEntry entry;
        entry.actionCount = static_cast<int>(state.actionIds.size());
        entry.actionIds.assign(state.actionIds.begin(), state.actionIds.end());
        // The base constructor has already refused a state without actions, so the divisor is at
        // least 1; four actions get 0.25 each.
        entry.probabilities.assign(state.actionIds.size(), 1.0 / entry.actionCount);
        entry.values.assign(state.actionIds.size(), 0.0);
        table_.push_back(entry);
    }
}

void External::Report(int state, const ExternalReport& report, long long decision) {
    if (state < 0 || static_cast<std::size_t>(state) >= table_.size()) {
        throw std::out_of_range("no state " + std::to_string(state));
    }
    const auto count = static_cast<std::size_t>(table_[state].actionCount);
    // An empty list passes, as it stands for nothing reported; the defaults are filled in further
    // down.
    auto fits = [count](const std::vector<double>& list, const char* what) {
        if (!list.empty() && list.size() != count) {
            throw std::invalid_argument(std::string(what) + ": " + std::to_string(list.size()) +
                                        " numbers for a state of " + std::to_string(count) +
                                        " actions");
        }
    };
    fits(report.probabilities, "probabilities");
    fits(report.values, "values");
    // The records print every number; one that is not finite would make them unreadable.
    auto finite = [](const std::vector<double>& list, const char* what) {
        for (const double x : list) {
            if (!std::isfinite(x)) throw std::invalid_argument(std::string(what) + ": not finite");
        }
    };
    finite({report.summary}, "summary");
    finite(report.probabilities, "probabilities");
    finite(report.values, "values");
    // This has to follow the finite check: NaN compares false with both bounds and would pass
    // here.
    for (const double p : report.probabilities) {
        if (p < 0.0 || p > 1.0) {
            throw std::invalid_argument("probabilities: " + std::to_string(p) + " is not in 0..1");
        }
    }
    externalEntry& entry = table_.Mutable(static_cast<std::size_t>(state));
    if (report.probabilities.empty()) {
        entry.probabilities.assign(count, 1.0 / static_cast<double>(count));
    } else {
        entry.probabilities.assign(report.probabilities.begin(), report.probabilities.end());
    }
    if (report.values.empty()) {
        entry.values.assign(count, report.summary);
    } else {
        entry.values.assign(report.values.begin(), report.values.end());
    }
    summary_ = report.summary;
    decision_ = decision;
    // An episode end seen before this decision no longer counts; the next EndEpisode raises the
    // flag again.
    episodeEnded_ = false;
}

double External::ActionProbability(int state, int actionId) const {
    const externalEntry& entry = table_[state];
    return entry.probabilities[ActionIndex(entry.actionIds, actionId)];
}

double External::ReportedValue(int state, int actionId) const {
    const externalEntry& entry = table_[state];
    return entry.values[ActionIndex(entry.actionIds, actionId)];
}

}  // namespace ecosim
