#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace ecosim {

// A quantity over the replicates of one point (runs that differ only in their seed):
// the mean, the sample standard deviation (n - 1), the standard error of the mean and
// the half-width of its 95 % confidence interval from Student's t with n - 1 degrees of
// freedom. Values that are not numbers are left out (a replicate with nothing to say);
// the spreads are not numbers below two values, the mean below one.
struct ReplicateSummary {
    double mean;
    double sd;
    double se;
    double ci95;
    int count;
};
ReplicateSummary OverReplicates(const std::vector<double>& values);

// The 0.975 quantile of Student's t with the given degrees of freedom (at least 1).
double StudentT975(int degreesOfFreedom);

// What a band around a mean curve shows, as a half-width.
enum class Band { Sd, Se, Ci95 };
std::optional<Band> ParseBand(std::string_view text);  // "sd", "se", "ci95"
double HalfWidth(const ReplicateSummary& summary, Band band);

}  // namespace ecosim
