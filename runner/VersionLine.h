#pragma once

#include <string>

#include "common/Version.h"

namespace ecosim {

// "ecosim-run 0.1.0 (commit 3dca886)": what --version prints and collected tables state.
inline std::string VersionLine() {
    return std::string("ecosim-run ") + kProgramVersion + " (commit " + kSourceCommit + ")";
}

}  // namespace ecosim
