#pragma once

namespace ecosim {

// The three population check boxes, read at every environment tick.
struct PopulationOptions {
    bool generateAgents = true;
    bool killAgents = true;
    bool generateAdversaries = true;

    template <class A>
    void Fields(A& a) {
        a(generateAgents, killAgents, generateAdversaries);
    }
};

}  // namespace ecosim
