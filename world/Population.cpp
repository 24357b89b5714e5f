/*
 * Tallies the world's objects by kind in one pass, splitting agents by the perception they hold
 * now, so a lone agent counts as neither leader nor follower.
 */
#include "world/Population.h"

#include <algorithm>
#include <vector>

#include "world/RLObject.h"
#include "world/World.h"

namespace ecosim {

PopulationCount CountPopulation(const World& world) {
    PopulationCount count;
    std::vector<int> numbers;
    for (const auto& object : world.Objects()) {
        if (object->kind == ObjectKind::Adversary) ++count.adversaries;
        if (object->kind != ObjectKind::Agent) continue;
        ++count.agents;
        const Perception& p = object->perception;
        if (!p.inSwarm) continue;
        if (p.isLeader) {
            ++count.leaders;
            numbers.push_back(p.swarmNumber);
        } else {
            ++count.followers;
        }
    }
    // unique drops only neighbouring repeats, hence the sort: 7, 3, 7 becomes 3, 7, 7 and counts
    // 2.
    std::sort(numbers.begin(), numbers.end());
    count.swarmNumbers =
        static_cast<long long>(std::unique(numbers.begin(), numbers.end()) - numbers.begin());
    return count;
}

}  // namespace ecosim
