#include "learning/algorithms/OFFPMCRS.h"

namespace ecosim {

void OFFPMCRS::EndEpisode() {
    RefreshMeasure(Context());
    // Unlike the importance weight, every measure is added, also 0 or a repeated one.
    weightSum_ = weightSum_ + tableMeasure_;
    LearnFromTail(tableMeasure_);
}

}  // namespace ecosim
