#pragma once

#include <string>
#include <variant>
#include <vector>

#include "runner/RunOptions.h"

namespace ecosim {

// The options of one run read from its argument list (without the program name), exactly
// as its own command line would be read.
std::variant<RunOptions, ParseExit> ParseRunArguments(const std::vector<std::string>& arguments);

}  // namespace ecosim
