#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ecosim {

// The seed of a run as the user gives it, in the seed field or on the command line: a
// whole number from 0 to 4294967295, or nothing for the calendar time. Either the seed
// (none: the calendar time) or a sentence saying what is wrong.
using SeedReading = std::variant<std::optional<std::uint32_t>, std::string>;

SeedReading ReadSeed(std::string_view text);

}  // namespace ecosim
