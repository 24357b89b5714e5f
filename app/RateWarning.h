#pragma once

#include <string>

#include "common/Types.h"

namespace ecosim {

// The five parameters are rates and step sizes meant to lie in 0 to 1; others are taken
// as given, with this warning: "epsilon 2 and lambda -1 lie outside 0 to 1; the run uses
// them as given". Empty when all lie inside.
std::string RatesWarning(const AgentParameters& parameters);

}  // namespace ecosim
