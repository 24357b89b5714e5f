#pragma once

#include <chrono>
#include <deque>

namespace ecosim {

// Main ticks per second over about the last second, from (time, tick count) samples taken
// whenever the window shows the world.
class TickRate {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kWindow{1000};

    void Sample(Clock::time_point now, long long ticks) {
        if (!samples_.empty() && ticks < samples_.back().ticks) samples_.clear();  // a new run
        samples_.push_back({now, ticks});
        while (samples_.size() > 2 && now - samples_[1].time >= kWindow) samples_.pop_front();
    }
    void Clear() { samples_.clear(); }

    double PerSecond() const {
        if (samples_.size() < 2) return 0.0;
        const double seconds =
            std::chrono::duration<double>(samples_.back().time - samples_.front().time).count();
        return seconds > 0 ? (samples_.back().ticks - samples_.front().ticks) / seconds : 0.0;
    }

private:
    struct Point {
        Clock::time_point time;
        long long ticks;
    };
    std::deque<Point> samples_;
};

}  // namespace ecosim
