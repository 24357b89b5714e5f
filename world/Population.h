#pragma once

namespace ecosim {

class World;

// How many of each kind the world holds now.
struct PopulationCount {
    long long agents = 0;
    long long leaders = 0;    // agents leading a swarm of at least two: the agents that learn
    long long followers = 0;  // the other members of those swarms
    long long adversaries = 0;
    long long swarmNumbers = 0;  // distinct swarm numbers among the leaders
};
PopulationCount CountPopulation(const World& world);

}  // namespace ecosim
