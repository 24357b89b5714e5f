#include "plot/CurveDisplay.h"

#include <algorithm>
#include <cmath>

namespace ecosim {

Curve CurveForDisplay(const Curve& curve, std::size_t maxPoints) {
    int allSeeds = 0;
    for (const auto& point : curve.points) allSeeds = std::max(allSeeds, point.seeds);
    std::vector<CurvePoint> shown;
    for (const auto& point : curve.points) {
        if (point.seeds == allSeeds) shown.push_back(point);
    }
    if (maxPoints == 0 || shown.size() <= maxPoints) return {curve.label, shown};

    Curve binned{curve.label, {}};
    const std::size_t width = (shown.size() + maxPoints - 1) / maxPoints;
    for (std::size_t first = 0; first < shown.size(); first += width) {
        const std::size_t last = std::min(first + width, shown.size());
        CurvePoint sum{0, 0, 0, allSeeds};
        int sdCount = 0;
        for (std::size_t i = first; i < last; ++i) {
            sum.episode += shown[i].episode;
            sum.mean += shown[i].mean;
            if (std::isfinite(shown[i].sd)) sum.sd += shown[i].sd, ++sdCount;
        }
        const double n = static_cast<double>(last - first);
        binned.points.push_back(
            {sum.episode / n, sum.mean / n, sdCount > 0 ? sum.sd / sdCount : NAN, allSeeds});
    }
    return binned;
}

}  // namespace ecosim
