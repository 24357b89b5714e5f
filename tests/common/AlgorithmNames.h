#pragma once

#include <string>
#include <vector>

#include "common/Types.h"
#include "world/ControllerKinds.h"

namespace ecosim::test {

// A test name for the algorithm of an index: its command-line name without hyphens.
inline std::string AlgorithmTestName(int index) {
    std::string name(InfoOf(static_cast<ControllerKind>(index)).name);
    std::erase(name, '-');
    return name;
}

// The indexes of the built-in kinds, for the suites run over every one of them.
inline std::vector<int> BuiltInKindIndices() {
    std::vector<int> indices;
    for (const ControllerKind kind : kBuiltInKinds) indices.push_back(static_cast<int>(kind));
    return indices;
}

}  // namespace ecosim::test
