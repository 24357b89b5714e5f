#pragma once

#include <ostream>
#include <string_view>

namespace ecosim {

class Ecosystem;

// A plain-text dump of the world's state after a step, for finding the first tick at which
// two runs part: a header line ("main 12 rng=... env=0010 episode=3/17 objects=53"), then
// one line per object that is not a tower, in list order.
void WriteTrace(std::ostream& out, const Ecosystem& ecosystem, std::string_view phase,
                long long tick);

}  // namespace ecosim
