#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace ecosim {

// How fast the window runs the world. At 1x the two clocks tick every 200 ms and 5000 ms;
// at k times that speed every 200/k and 5000/k ms; at the fastest, main ticks follow each
// other in batches as the machine allows.
enum class RunSpeed { x1, x2, x5, x10, Fastest };

struct RunSpeedInfo {
    RunSpeed speed;
    int factor;                 // multiple of the 1x speed; 0 for the fastest
    std::string_view label;     // as the speed choice shows it
    std::string_view name;      // on the command line
    std::string_view shortcut;  // the key that chooses it
};

inline constexpr std::array<RunSpeedInfo, 5> kRunSpeeds{{
    {RunSpeed::x1, 1, "1x", "1x", "1"},
    {RunSpeed::x2, 2, "2x", "2x", "2"},
    {RunSpeed::x5, 5, "5x", "5x", "3"},
    {RunSpeed::x10, 10, "10x", "10x", "4"},
    {RunSpeed::Fastest, 0, "As fast as possible", "max", "5"},
}};

inline const RunSpeedInfo& InfoOf(RunSpeed speed) { return kRunSpeeds[static_cast<int>(speed)]; }

inline std::optional<RunSpeed> ParseRunSpeed(std::string_view name) {
    for (const RunSpeedInfo& info : kRunSpeeds) {
        if (info.name == name) return info.speed;
    }
    return std::nullopt;
}

}  // namespace ecosim
