#include "ethogram/RCIRS.h"

#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

// Placeholder until the algorithm is built.
RCIRS::RCIRS(int stateCapacity, ControllerContext context) : ControlInterface(stateCapacity, context) {}
bool RCIRS::AddState(int actionCount, const double* initialValues, const int* actionIds) {
    if (IsFull()) return false;
    table_.push_back(MakePreferenceEntry(actionCount, initialValues, actionIds));
    ++stateCount_;
    return true;
}
int RCIRS::SelectAction(int) { return 0; }
void RCIRS::EndEpisode() {}
void RCIRS::Update(int, int, double, int, int) {}
double RCIRS::ActionProbability(int, int) const { return 0.0; }
double RCIRS::ActionPreference(int state, int action, bool byIndex) const {
    return ActionPreferenceOf(table_, state, action, byIndex);
}

}  // namespace ecosim
