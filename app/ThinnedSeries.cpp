/*
 * Thins a stream of points into a bounded list by averaging. Add gathers points into an open group
 * and keeps its mean once it holds span_ of them; a full list is halved by MergePairs, which
 * doubles span_. Points appends the unfinished group, and both range methods work on that result.
 */
#include "app/ThinnedSeries.h"

#include <algorithm>

namespace ecosim {

// Rounds an odd capacity down, so a full list always splits into pairs: 5 becomes 4, and 0 or 1
// becomes 2.
ThinnedSeries::ThinnedSeries(std::size_t capacity)
    : capacity_(std::max<std::size_t>(2, capacity & ~std::size_t{1})) {
    kept_.reserve(capacity_);
}

void ThinnedSeries::Add(double x, double y) {
    ++received_;
    openX_ += x;
    openY_ += y;
    // The first point of a group replaces the old bounds, which is why neither Add nor Clear
    // resets them.
    openLow_ = openCount_ == 0 ? y : std::min(openLow_, y);
    openHigh_ = openCount_ == 0 ? y : std::max(openHigh_, y);
    if (++openCount_ < span_) return;
    kept_.push_back(OpenPoint());
    openX_ = openY_ = 0.0;
    openCount_ = 0;
    if (kept_.size() == capacity_) MergePairs();
}

// Divides by openCount_, so callers make sure the group is not empty.
ThinnedSeries::Point ThinnedSeries::OpenPoint() const {
    const double n = static_cast<double>(openCount_);
    return {openX_ / n, openY_ / n, openLow_, openHigh_};
}

void ThinnedSeries::MergePairs() {
    // Merging in place works because slot i is never ahead of the pair 2i and 2i + 1 being read.
    for (std::size_t i = 0; i < kept_.size() / 2; ++i) {
        const Point& a = kept_[2 * i];
        const Point& b = kept_[2 * i + 1];
        kept_[i] = {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, std::min(a.low, b.low),
                    std::max(a.high, b.high)};
    }
    kept_.resize(kept_.size() / 2);
    span_ *= 2;
}

void ThinnedSeries::Clear() {
    kept_.clear();
    openX_ = openY_ = 0.0;
    openCount_ = 0;
    span_ = 1;
    received_ = 0;
}

std::vector<ThinnedSeries::Point> ThinnedSeries::Points() const {
    std::vector<Point> points = kept_;
    if (openCount_ > 0) points.push_back(OpenPoint());
    return points;
}

ThinnedSeries::Range ThinnedSeries::YRange() const {
    const std::vector<Point> points = Points();
    if (points.empty()) return {};
    Range range{points.front().y, points.front().y};
    for (const Point& p : points) {
        range.low = std::min(range.low, p.y);
        range.high = std::max(range.high, p.y);
    }
    return range;
}

}  // namespace ecosim

namespace ecosim {

ThinnedSeries::Range ThinnedSeries::SpreadRange() const {
    const std::vector<Point> points = Points();
    if (points.empty()) return {};
    Range range{points.front().low, points.front().high};
    for (const Point& p : points) {
        range.low = std::min(range.low, p.low);
        range.high = std::max(range.high, p.high);
    }
    return range;
}

}  // namespace ecosim
