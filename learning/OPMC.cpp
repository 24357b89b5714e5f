#include "learning/OPMC.h"

#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

// Placeholder until the algorithm is built: the base's behaviour over an empty table.
OPMC::OPMC(int stateCapacity, ControllerContext context) : ControlInterface(stateCapacity, context) {}
bool OPMC::AddState(int actionCount, const double* initialValues, const int* actionIds) {
    if (IsFull()) return false;
    table_.push_back(MakeValueEntry<qEntry>(actionCount, initialValues, actionIds));
    ++stateCount_;
    return true;
}
int OPMC::SelectAction(int) { return 0; }
int OPMC::GreedyAction(int) { return 0; }
void OPMC::EndEpisode() {}
void OPMC::Update(int, int, double, int, int) {}
int OPMC::ActionCount(int state) const { return ActionCountOf(table_, state); }
double OPMC::ActionProbability(int, int) const { return 0.0; }
double OPMC::ActionValue(int state, int action, bool byIndex) const {
    return ActionValueOf(table_, state, action, byIndex);
}
double OPMC::GreedyValueSum() { return GreedyValueSumOf(*this); }
double OPMC::MeanValue() const { return MeanValueOf(table_); }

}  // namespace ecosim
