#include "ethogram/ActorCriticRS.h"

#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

// Placeholder until the algorithm is built.
ActorCriticRS::ActorCriticRS(int stateCapacity, ControllerContext context) : ControlInterface(stateCapacity, context) {}
bool ActorCriticRS::AddState(int actionCount, const double* initialValues, const int* actionIds) {
    if (IsFull()) return false;
    table_.push_back(MakePreferenceEntry(actionCount, initialValues, actionIds));
    ++stateCount_;
    return true;
}
int ActorCriticRS::SelectAction(int) { return 0; }
void ActorCriticRS::EndEpisode() {}
void ActorCriticRS::Update(int, int, double, int, int) {}
double ActorCriticRS::ActionProbability(int, int) const { return 0.0; }
double ActorCriticRS::ActionPreference(int state, int action, bool byIndex) const {
    return ActionPreferenceOf(table_, state, action, byIndex);
}

}  // namespace ecosim
