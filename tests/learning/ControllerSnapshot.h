#pragma once

#include <cstdint>
#include <vector>

#include "common/Random.h"
#include "learning/ActorCritic.h"
#include "learning/EGreedy.h"
#include "learning/OPMC.h"
#include "learning/QL.h"
#include "learning/RCInc.h"
#include "learning/Sarsa.h"
#include "learning/TabQL.h"
#include "learning/TabSarsa.h"

// Everything a controller has learned, flattened into one list so that two controllers can
// be compared whole, and a scripted run that makes a controller learn something.

namespace ecosim::test {

using Snapshot = std::vector<long double>;

inline void Append(Snapshot& out, const auto& numbers) {
    for (auto x : numbers) out.push_back(static_cast<long double>(x));
}

inline void AppendParameters(Snapshot& out, const ControlInterface& c) {
    Append(out,
           std::vector<double>{c.Alpha(), c.DiscountRate(), c.Beta(), c.Epsilon(), c.Lambda()});
    out.push_back(c.StateCount());
}

template <class C>
Snapshot ValuesOf(const C& c) {
    Snapshot out;
    AppendParameters(out, c);
    for (int s = 0; s < c.StateCount(); ++s) Append(out, c.Entry(s).values);
    return out;
}

inline Snapshot Everything(const QL& c) { return ValuesOf(c); }
inline Snapshot Everything(const Sarsa& c) { return ValuesOf(c); }

inline Snapshot Everything(const EGreedy& c) {
    Snapshot out = ValuesOf(c);
    for (int s = 0; s < c.StateCount(); ++s) Append(out, c.Entry(s).visits);
    return out;
}

inline Snapshot Everything(const OPMC& c) {
    Snapshot out = ValuesOf(c);
    for (int s = 0; s < c.StateCount(); ++s) {
        Append(out, c.Entry(s).visits);
        out.push_back(c.GreedyIndex(s));
    }
    return out;
}

template <class C>
Snapshot WithTraces(const C& c) {
    Snapshot out = ValuesOf(c);
    for (int s = 0; s < c.StateCount(); ++s) {
        for (int p = 0; p < c.ActionCount(s); ++p) out.push_back(c.Trace(s, p));
    }
    return out;
}

inline Snapshot Everything(const TabSarsa& c) { return WithTraces(c); }
inline Snapshot Everything(const TabQL& c) { return WithTraces(c); }

template <class C>
Snapshot PreferencesOf(const C& c) {
    Snapshot out;
    AppendParameters(out, c);
    out.push_back(c.AverageReward());
    for (int s = 0; s < c.StateCount(); ++s) {
        Append(out, c.Entry(s).preferences);
        Append(out, c.Entry(s).probabilities);
    }
    return out;
}

inline Snapshot Everything(const RCInc& c) {
    Snapshot out = PreferencesOf(c);
    out.push_back(c.ReferenceReward());
    return out;
}

inline Snapshot Everything(const ActorCritic& c) {
    Snapshot out = PreferencesOf(c);
    for (int s = 0; s < c.StateCount(); ++s) {
        out.push_back(c.StateValue(s));
        out.push_back(c.StateVisits(s));
    }
    return out;
}

// Drives c as a swarm leader does: at every tick EndEpisode when an episode of 13 ticks
// has ended, SelectAction for the new state, then Update for the transition just completed.
// States and rewards come from a script generator of their own.
template <class C>
std::vector<int> Drive(C& c, int ticks, std::uint32_t scriptSeed) {
    Random script(scriptSeed);
    std::vector<int> chosen;
    int prevState = 0;
    int prevAction = c.SelectAction(prevState);
    for (int t = 1; t <= ticks; ++t) {
        if (t % 13 == 0) c.EndEpisode();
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

}  // namespace ecosim::test
