#pragma once

#include <string>

#include "ecosystem/Ecosystem.h"
#include "ecosystem/ParameterTexts.h"

namespace ecosim {

// The ecosim-run command line that runs the ecosystem's current run again without a
// window: its algorithm, seed, parameter texts, world size, population options and records
// off, for as many main ticks as it has run. It gives the same records when every environment
// tick came after a 25th main tick (any speed but 1x, or Step) and nothing was placed
// with the mouse.
std::string RunnerCommand(const Ecosystem& ecosystem, const ParameterTexts& texts);

// The ecosim-run command that goes on from the saved world a run was opened from, to as
// many main ticks as it has run: the file, the ticks, the window's data folder when it is
// not the one the world was saved from (savedDirectory), and the population options that
// differ from the file's.
std::string ResumeCommand(const Ecosystem& ecosystem, const std::string& checkpoint,
                          const std::string& savedDirectory, const PopulationOptions& saved);

}  // namespace ecosim
