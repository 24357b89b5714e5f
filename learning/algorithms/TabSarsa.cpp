/*
 * Bootstraps from the next pair actually chosen. The error is computed before the sweep, which
 * changes the values it reads, and exploratory actions leave the traces uncut.
 */
#include "learning/algorithms/TabSarsa.h"

namespace ecosim {

void TabSarsa::Update(int prevState, int prevAction, double reward, int state, int action) {
    const int p = ActionIndex(table_[prevState].actionIds, prevAction);
    const int nextP = ActionIndex(table_[state].actionIds, action);
    const double delta = TemporalDifferenceError(reward, discountRate_, table_[state].values[nextP],
                                                 table_[prevState].values[p]);
    SweepWithTraces(prevState, p, delta, /*cutTraces=*/false);
}

}  // namespace ecosim
