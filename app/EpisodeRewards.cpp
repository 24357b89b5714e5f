/*
 * Averages rewards in two stages: Add gathers the values of one episode end, then Close turns them
 * into a mean and smooths it over the recent means.
 */
#include "app/EpisodeRewards.h"

#include <numeric>

namespace ecosim {

void EpisodeRewards::Add(double meanReward) {
    sum_ += meanReward;
    ++count_;
}

// Closing after 2 and 4 gives mean 3; closing again after a single 5 gives mean 5 and moving
// average 4.
std::optional<EpisodeRewards::Point> EpisodeRewards::Close(long long tick) {
    if (count_ == 0) return std::nullopt;
    Point point;
    point.tick = tick;
    point.mean = sum_ / static_cast<double>(count_);
    sum_ = 0.0;
    count_ = 0;
    lastMeans_.push_back(point.mean);
    if (lastMeans_.size() > kWindow) lastMeans_.pop_front();
    // Summed afresh: a running sum would gather rounding over a long run.
    point.movingAverage = std::accumulate(lastMeans_.begin(), lastMeans_.end(), 0.0) /
                          static_cast<double>(lastMeans_.size());
    return point;
}

void EpisodeRewards::Clear() {
    sum_ = 0.0;
    count_ = 0;
    lastMeans_.clear();
}

}  // namespace ecosim
