#pragma once

#include <string>

#include "common/Types.h"

namespace ecosim::test {

// A test name for the algorithm of an index: its command-line name without hyphens.
inline std::string AlgorithmTestName(int index) {
    std::string name(InfoOf(static_cast<ControllerKind>(index)).name);
    std::erase(name, '-');
    return name;
}

}  // namespace ecosim::test
