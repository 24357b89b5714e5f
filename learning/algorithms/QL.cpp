#include "learning/algorithms/QL.h"

namespace ecosim {

// The next value is read before the pair is written, which matters when state == prevState.
void QL::Update(int prevState, int prevAction, double reward, int state, int) {
    const auto& next = table_[state].values;
    StepTowards(prevState, prevAction, reward, next[GreedyPosition(next)]);
}

}  // namespace ecosim
