#include "learning/TabSarsa.h"

#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

// Placeholder until the algorithm is built: the base's behaviour over an empty table.
TabSarsa::TabSarsa(int stateCapacity, ControllerContext context) : ControlInterface(stateCapacity, context) {}
bool TabSarsa::AddState(int actionCount, const double* initialValues, const int* actionIds) {
    if (IsFull()) return false;
    table_.push_back(MakeValueEntry<qEntry>(actionCount, initialValues, actionIds));
    ++stateCount_;
    return true;
}
int TabSarsa::SelectAction(int) { return 0; }
int TabSarsa::GreedyAction(int) { return 0; }
void TabSarsa::EndEpisode() {}
void TabSarsa::Update(int, int, double, int, int) {}
int TabSarsa::ActionCount(int state) const { return ActionCountOf(table_, state); }
double TabSarsa::ActionProbability(int, int) const { return 0.0; }
double TabSarsa::ActionValue(int state, int action, bool byIndex) const {
    return ActionValueOf(table_, state, action, byIndex);
}
double TabSarsa::GreedyValueSum() { return GreedyValueSumOf(*this); }
double TabSarsa::MeanValue() const { return MeanValueOf(table_); }

}  // namespace ecosim
