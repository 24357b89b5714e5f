#pragma once

#include <string>

namespace ecosim {

// A one-line bar on standard error, redrawn only when its percentage changes:
// "[#####     ]  50% 1500/3000 ticks". Shown only when asked (callers pass whether
// standard error is a terminal) and when there is something to count.
class ProgressBar {
  public:
    ProgressBar(long long total, bool shown, std::string unit);

    // done of total; extra is appended after the count, e.g. ", 2 failed".
    void Update(long long done, const std::string& extra = "");
    // Ends the bar's line when it stopped short of the total, so that text can follow.
    void End();

  private:
    long long total_;
    bool shown_;
    std::string unit_;
    int lastPercent_ = -1;
    std::string lastExtra_;
    bool lineOpen_ = false;
};

}  // namespace ecosim
