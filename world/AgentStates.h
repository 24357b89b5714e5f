#pragma once

#include <span>

#include "learning/contract/ControlInterface.h"

namespace ecosim {

// An agent's 17 states as its controllers are made with them: each state's action list, the
// behaviours a leader may choose there, every value starting at 0 (world/Agent.cpp).
std::span<const StateActions> AgentStates();

}  // namespace ecosim
