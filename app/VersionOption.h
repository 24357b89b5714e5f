#pragma once

#include <cstdio>
#include <string_view>

#include "common/Version.h"

namespace ecosim {

// "--version" anywhere on the command line: prints "ecosim 0.1.0 (commit 3dca886)" and
// tells main to end. Checked before the QApplication exists, so that it needs no display.
inline bool PrintVersionIfAsked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--version") {
            std::printf("ecosim %s (commit %s)\n", kProgramVersion, kSourceCommit);
            return true;
        }
    }
    return false;
}

}  // namespace ecosim
