/*
 * Collects the reasons why a run could not be repeated exactly, as flags that are set and never
 * lowered here. The two tick hooks judge the environment's cadence from the ecosystem, while the
 * other flags are raised by the caller. None and Text read the same four flags, so a new reason
 * has to be added to both.
 */
#include "app/session/ReplayCaveats.h"

#include <vector>

#include "ecosystem/TickLoop.h"

namespace ecosim {

void ReplayCaveats::BeforeEnvironmentTick(const Ecosystem& ecosystem) {
    if (!EnvironmentTickDue(ecosystem) || EnvironmentTickOverdue(ecosystem)) {
        environmentOffCadence_ = true;
    }
}

void ReplayCaveats::AtTickEnd(const Ecosystem& ecosystem) {
    // Catches a late environment tick even if the run ends before that tick comes.
    if (EnvironmentTickOverdue(ecosystem)) environmentOffCadence_ = true;
}

bool ReplayCaveats::None() const {
    return !environmentOffCadence_ && !objectsBeforeStart_ && !objectsPlaced_ &&
           !populationChanged_;
}

std::string ReplayCaveats::Text() const {
    std::vector<std::string> reasons;
    if (environmentOffCadence_) {
        // Only the 1x timers let the environment off the count.
        reasons.push_back("at 1x the environment ticks followed their own clock, not every "
                          "25th main tick");
    }
    if (objectsBeforeStart_) reasons.push_back("objects were in the world before Start");
    if (objectsPlaced_) reasons.push_back("objects were placed with the mouse");
    if (populationChanged_) reasons.push_back("a population check box was changed");
    if (reasons.empty()) return "";
    std::string text = "It will not give the same records: ";
    for (std::size_t i = 0; i < reasons.size(); ++i) text += (i > 0 ? "; " : "") + reasons[i];
    return text + ".";
}

}  // namespace ecosim
