#pragma once

#include <cstddef>
#include <deque>
#include <optional>

namespace ecosim {

// The learning chart's numbers. At an episode end every swarm leader records its mean
// reward; those of one episode end are gathered into their mean, and the means of the
// last kWindow episode ends into a moving average, so that a long run reads as a curve
// rather than a cloud of points.
class EpisodeRewards {
public:
    static constexpr std::size_t kWindow = 20;

    struct Point {
        long long tick = 0;  // the main tick of the episode end
        double mean = 0.0;   // of the leaders' records at that episode end
        double movingAverage = 0.0;  // of the means of the last kWindow episode ends
    };

    // One leader's record at the episode end now open.
    void Add(double meanReward);
    // Ends the episode end now open, at this main tick: its point, or nothing when no
    // leader recorded at it.
    std::optional<Point> Close(long long tick);
    void Clear();

private:
    double sum_ = 0.0;
    long long count_ = 0;
    std::deque<double> lastMeans_;
};

}  // namespace ecosim
