#pragma once

#include <cstddef>
#include <vector>

namespace ecosim {

// A chart's series that stays cheap to draw however long a run goes: it keeps at most
// `capacity` points. Until the capacity is reached every point received is kept as it
// came; then neighbouring pairs merge into their mean, and from there on each kept point
// stands for twice as many received ones, with the range of their y. Adding a point
// costs O(1) amortised.
class ThinnedSeries {
public:
    struct Point {
        double x = 0.0;
        double y = 0.0;  // the mean of the received points it stands for
        double low = 0.0;  // the least and the largest of their y
        double high = 0.0;
    };

    // capacity: an even number of at least 2.
    explicit ThinnedSeries(std::size_t capacity);

    void Add(double x, double y);
    void Clear();

    // The points to draw, oldest first: the merged ones and the mean of the points
    // received since the last one kept.
    std::vector<Point> Points() const;
    // Every point received since the last Clear.
    long long Received() const { return received_; }
    // How many received points each kept point stands for.
    long long Span() const { return span_; }
    struct Range {
        double low = 0.0;
        double high = 0.0;
    };
    // The smallest and largest y of the points to draw; {0, 0} when there are none.
    Range YRange() const;
    // The smallest low and the largest high of the points to draw; {0, 0} when none.
    Range SpreadRange() const;

private:
    void MergePairs();
    Point OpenPoint() const;

    std::size_t capacity_;
    std::vector<Point> kept_;
    // The points received since the last kept one: their sums and count.
    double openX_ = 0.0;
    double openY_ = 0.0;
    double openLow_ = 0.0;
    double openHigh_ = 0.0;
    long long openCount_ = 0;
    long long span_ = 1;
    long long received_ = 0;
};

}  // namespace ecosim
