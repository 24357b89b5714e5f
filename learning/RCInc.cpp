#include "learning/RCInc.h"

#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

// Placeholder until the algorithm is built.
RCInc::RCInc(int stateCapacity, ControllerContext context) : ControlInterface(stateCapacity, context) {}
bool RCInc::AddState(int actionCount, const double* initialValues, const int* actionIds) {
    if (IsFull()) return false;
    table_.push_back(MakePreferenceEntry(actionCount, initialValues, actionIds));
    ++stateCount_;
    return true;
}
int RCInc::SelectAction(int) { return 0; }
void RCInc::EndEpisode() {}
void RCInc::Update(int, int, double, int, int) {}
double RCInc::ActionProbability(int, int) const { return 0.0; }
double RCInc::ActionPreference(int state, int action, bool byIndex) const {
    return ActionPreferenceOf(table_, state, action, byIndex);
}

}  // namespace ecosim
