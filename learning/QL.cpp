#include "learning/QL.h"

#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

// Placeholder until the algorithm is built: the base's behaviour over an empty table.
QL::QL(int stateCapacity, ControllerContext context) : ControlInterface(stateCapacity, context) {}
bool QL::AddState(int actionCount, const double* initialValues, const int* actionIds) {
    if (IsFull()) return false;
    table_.push_back(MakeValueEntry<qEntry>(actionCount, initialValues, actionIds));
    ++stateCount_;
    return true;
}
int QL::SelectAction(int) { return 0; }
int QL::GreedyAction(int) { return 0; }
void QL::EndEpisode() {}
void QL::Update(int, int, double, int, int) {}
int QL::ActionCount(int state) const { return ActionCountOf(table_, state); }
double QL::ActionProbability(int, int) const { return 0.0; }
double QL::ActionValue(int state, int action, bool byIndex) const {
    return ActionValueOf(table_, state, action, byIndex);
}
double QL::GreedyValueSum() { return GreedyValueSumOf(*this); }
double QL::MeanValue() const { return MeanValueOf(table_); }

}  // namespace ecosim
