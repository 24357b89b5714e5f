#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/Random.h"
#include "learning/contract/ControlInterface.h"

// Everything a controller has learned, flattened so that two controllers can be compared
// whole, and a scripted run that makes a controller learn something.

namespace ecosim::test {

struct Snapshot {
    std::vector<long double> numbers;
    std::vector<std::string> texts;  // an ethogram table's rows
    bool operator==(const Snapshot&) const = default;
};

inline void Append(Snapshot& out, const auto& numbers) {
    for (auto x : numbers) out.numbers.push_back(static_cast<long double>(x));
}

// Whatever of it the controller shows: the parameters and the state count, every record of
// every state, the per-state arrays, the reward statistics, the episode's buffer and
// weights, and the ethogram table with its measure.
template <class C>
Snapshot Everything(const C& c) {
    Snapshot out;
    Append(out,
           std::vector<double>{c.Alpha(), c.DiscountRate(), c.Beta(), c.Epsilon(), c.Lambda()});
    out.numbers.push_back(c.StateCount());
    for (int s = 0; s < c.StateCount(); ++s) {
        const auto& entry = c.Entry(s);
        Append(out, entry.actionIds);
        if constexpr (requires { entry.values; }) Append(out, entry.values);
        if constexpr (requires { entry.visits; }) Append(out, entry.visits);
        if constexpr (requires { entry.preferences; }) {
            Append(out, entry.preferences);
            Append(out, entry.probabilities);
        }
        for (const int id : entry.actionIds) out.numbers.push_back(c.ActionProbability(s, id));
        if constexpr (requires { c.GreedyIndex(s); }) out.numbers.push_back(c.GreedyIndex(s));
        if constexpr (requires { c.Trace(s, 0); }) {
            for (int p = 0; p < entry.actionCount; ++p) out.numbers.push_back(c.Trace(s, p));
        }
        if constexpr (requires { c.StateValue(s); }) {
            out.numbers.push_back(c.StateValue(s));
            out.numbers.push_back(c.StateVisits(s));
        }
    }
    if constexpr (requires { c.AverageReward(); }) out.numbers.push_back(c.AverageReward());
    if constexpr (requires { c.ReferenceReward(); }) out.numbers.push_back(c.ReferenceReward());
    if constexpr (requires { c.Buffer(); }) {
        out.numbers.push_back(c.Buffer().GreedyTail());
        for (const auto& step : c.Buffer().Steps()) {
            Append(out, std::vector<long double>{static_cast<long double>(step.state),
                                                 static_cast<long double>(step.action),
                                                 static_cast<long double>(step.reward)});
        }
        out.numbers.push_back(c.WeightSum());
    }
    if constexpr (requires { c.TableMeasure(); }) {
        out.numbers.push_back(c.TableMeasure());
        for (const auto& rows : {c.Table().RawRows(), c.Table().Rows()}) {
            for (const auto& row : rows) out.texts.insert(out.texts.end(), row.begin(), row.end());
            out.texts.emplace_back("|");
        }
        for (const auto& bounds : c.Table().IntervalBounds()) Append(out, bounds);
    }
    return out;
}

// Drives c as a swarm leader does: at every tick EndEpisode when an episode of 13 ticks
// has ended (after beforeEpisodeEnd(t)), SelectAction for the new state, then Update for
// the transition just completed. States and rewards come from a script generator of their
// own.
template <class C, class BeforeEpisodeEnd>
std::vector<int> Drive(C& c, int ticks, std::uint32_t scriptSeed,
                       BeforeEpisodeEnd beforeEpisodeEnd) {
    Random script(scriptSeed);
    std::vector<int> chosen;
    int prevState = 0;
    int prevAction = c.SelectAction(prevState);
    for (int t = 1; t <= ticks; ++t) {
        if (t % 13 == 0) {
            beforeEpisodeEnd(t);
            c.EndEpisode();
        }
        const int state = script.Below(c.StateCount());
        const int action = c.SelectAction(state);
        const double reward = (script.Below(21) - 10) / 4.0;
        c.Update(prevState, prevAction, reward, state, action);
        chosen.push_back(action);
        prevState = state;
        prevAction = action;
    }
    return chosen;
}

template <class C>
std::vector<int> Drive(C& c, int ticks, std::uint32_t scriptSeed) {
    return Drive(c, ticks, scriptSeed, [](int) {});
}

}  // namespace ecosim::test
