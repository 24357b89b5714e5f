#pragma once

#include <stdexcept>

// What the classes below the save format need of it when they check a loaded value: the
// error a refused value raises and the range of a saved count. The format itself is
// ecosystem/Archive.h.

namespace ecosim {

// The largest count or tick a saved world holds: 2^53, beyond the reach of any run (285
// years at a million main ticks a second). Every count below it is exact as a double and
// can still grow without overflow.
inline constexpr long long kLargestSavedCount = 1LL << 53;

template <class T>
constexpr bool IsSavedCount(T value) {
    return value >= 0 && static_cast<long double>(value) <= kLargestSavedCount;
}

// A loaded value that breaks its rules, or bytes that end too early.
class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace ecosim
