#include "ethogram/OFFPMCRS.h"

#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

// Placeholder until the algorithm is built.
OFFPMCRS::OFFPMCRS(int stateCapacity, ControllerContext context) : ControlInterface(stateCapacity, context) {}
bool OFFPMCRS::AddState(int actionCount, const double* initialValues, const int* actionIds) {
    if (IsFull()) return false;
    table_.push_back(MakeValueEntry<qEntry>(actionCount, initialValues, actionIds));
    ++stateCount_;
    return true;
}
int OFFPMCRS::SelectAction(int) { return 0; }
int OFFPMCRS::GreedyAction(int) { return 0; }
void OFFPMCRS::EndEpisode() {}
void OFFPMCRS::Update(int, int, double, int, int) {}
int OFFPMCRS::ActionCount(int state) const { return ActionCountOf(table_, state); }
double OFFPMCRS::ActionProbability(int, int) const { return 0.0; }
double OFFPMCRS::ActionValue(int state, int action, bool byIndex) const {
    return ActionValueOf(table_, state, action, byIndex);
}
double OFFPMCRS::GreedyValueSum() { return GreedyValueSumOf(*this); }

}  // namespace ecosim
