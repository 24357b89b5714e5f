#include "learning/OFFPMC.h"

#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

// Placeholder until the algorithm is built: the base's behaviour over an empty table.
OFFPMC::OFFPMC(int stateCapacity, ControllerContext context) : ControlInterface(stateCapacity, context) {}
bool OFFPMC::AddState(int actionCount, const double* initialValues, const int* actionIds) {
    if (IsFull()) return false;
    table_.push_back(MakeValueEntry<qEntry>(actionCount, initialValues, actionIds));
    ++stateCount_;
    return true;
}
int OFFPMC::SelectAction(int) { return 0; }
int OFFPMC::GreedyAction(int) { return 0; }
void OFFPMC::EndEpisode() {}
void OFFPMC::Update(int, int, double, int, int) {}
int OFFPMC::ActionCount(int state) const { return ActionCountOf(table_, state); }
double OFFPMC::ActionProbability(int, int) const { return 0.0; }
double OFFPMC::ActionValue(int state, int action, bool byIndex) const {
    return ActionValueOf(table_, state, action, byIndex);
}
double OFFPMC::GreedyValueSum() { return GreedyValueSumOf(*this); }
double OFFPMC::MeanValue() const { return MeanValueOf(table_); }

}  // namespace ecosim
