#pragma once

#include <string_view>

namespace ecosim {

// The manifest of a run, beside its Program_Data and Run_Tables.
inline constexpr std::string_view kManifestFile = "run.json";

}  // namespace ecosim
