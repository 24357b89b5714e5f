/*
 * Draws a progress line on standard error by returning to its start and printing over it. Update
 * remembers the last percentage and extra text to skip needless draws, and End closes a line that
 * never reached the total.
 */
#include "runner/ProgressBar.h"

#include <cstdio>
#include <utility>

namespace ecosim {

// A total of zero turns the bar off, which also keeps Update from dividing by it.
ProgressBar::ProgressBar(long long total, bool shown, std::string unit)
    : total_(total), shown_(shown && total > 0), unit_(std::move(unit)) {}

void ProgressBar::Update(long long done, const std::string& extra) {
    if (!shown_) return;
    // Rounded down: 2999 of 3000 is 99, so 100 appears only once the total is reached.
    const int percent = static_cast<int>(done * 100 / total_);
    if (percent == lastPercent_ && extra == lastExtra_) return;
    lastPercent_ = percent;
    // Spaces wipe what is left of a longer extra text of the last draw.
    const int wipe =
        lastExtra_.size() > extra.size() ? static_cast<int>(lastExtra_.size() - extra.size()) : 0;
    lastExtra_ = extra;
    constexpr int kWidth = 40;
    // 50% fills 20 of the 40 places.
    const int filled = percent * kWidth / 100;
    std::fprintf(stderr, "\r[%.*s%*s] %3d%% %lld/%lld %s%s%*s", filled,
                 "########################################", kWidth - filled, "", percent, done,
                 total_, unit_.c_str(), extra.c_str(), wipe, "");
    lineOpen_ = done != total_;
    if (!lineOpen_) std::fputc('\n', stderr);
    std::fflush(stderr);
}

void ProgressBar::End() {
    if (!lineOpen_) return;
    std::fputc('\n', stderr);
    lineOpen_ = false;
}

}  // namespace ecosim
