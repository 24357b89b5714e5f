#include "learning/algorithms/TabQL.h"

namespace ecosim {

// The comparison is by position: a next action that ties for the greatest value but is not
// the last of the tied positions still cuts the traces.
void TabQL::Update(int prevState, int prevAction, double reward, int state, int action) {
    const int p = ActionIndex(table_[prevState].actionIds, prevAction);
    const int nextP = ActionIndex(table_[state].actionIds, action);
    const int greedy = GreedyPosition(table_[state].values);
    const double delta = TemporalDifferenceError(
        reward, discountRate_, table_[state].values[greedy], table_[prevState].values[p]);
    SweepWithTraces(prevState, p, delta, /*cutTraces=*/nextP != greedy);
}

}  // namespace ecosim
