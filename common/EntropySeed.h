#pragma once

#include <sys/random.h>

#include <cstdint>
#include <ctime>

namespace ecosim {

// A seed for a run given none, from the operating system's entropy: runs started in the
// same second (replicates, a script's loop) never share one by accident, as they would
// with the calendar time.
inline std::uint32_t EntropySeed() {
    std::uint32_t seed = 0;
    if (getrandom(&seed, sizeof seed, 0) == static_cast<ssize_t>(sizeof seed)) return seed;
    // Without the call (an old kernel): the time, down to the nanosecond.
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::uint32_t>(now.tv_sec) * 2654435761u ^ static_cast<std::uint32_t>(now.tv_nsec);
}

}  // namespace ecosim
