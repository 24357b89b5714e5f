#include "learning/TabQL.h"

#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

// Placeholder until the algorithm is built: the base's behaviour over an empty table.
TabQL::TabQL(int stateCapacity, ControllerContext context) : ControlInterface(stateCapacity, context) {}
bool TabQL::AddState(int actionCount, const double* initialValues, const int* actionIds) {
    if (IsFull()) return false;
    table_.push_back(MakeValueEntry<qEntry>(actionCount, initialValues, actionIds));
    ++stateCount_;
    return true;
}
int TabQL::SelectAction(int) { return 0; }
int TabQL::GreedyAction(int) { return 0; }
void TabQL::EndEpisode() {}
void TabQL::Update(int, int, double, int, int) {}
int TabQL::ActionCount(int state) const { return ActionCountOf(table_, state); }
double TabQL::ActionProbability(int, int) const { return 0.0; }
double TabQL::ActionValue(int state, int action, bool byIndex) const {
    return ActionValueOf(table_, state, action, byIndex);
}
double TabQL::GreedyValueSum() { return GreedyValueSumOf(*this); }
double TabQL::MeanValue() const { return MeanValueOf(table_); }

}  // namespace ecosim
