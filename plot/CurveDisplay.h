#pragma once

#include <cstddef>

#include "plot/CurveFile.h"

namespace ecosim {

// What of a curve a picture shows. A swarm's file holds the records of all its leaders one
// after the other, so that neighbouring episodes jump between leaders, and its longest
// files run far past the others. So: only the episodes that every seed of the curve
// reached, and these averaged in runs of consecutive episodes, at most maxPoints of them.
Curve CurveForDisplay(const Curve& curve, std::size_t maxPoints);

}  // namespace ecosim
