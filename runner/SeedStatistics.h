#pragma once

#include <vector>

namespace ecosim {

// The mean and the sample standard deviation (n - 1) of values over seeds, leaving out
// values that are not numbers (a run without records has no final mean reward). The
// deviation is not a number below two values, the mean below one.
struct MeanAndSpread {
    double mean;
    double sd;
    int count;
};
MeanAndSpread OverSeeds(const std::vector<double>& values);

}  // namespace ecosim
