#include "learning/ActorCritic.h"

#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

// Placeholder until the algorithm is built.
ActorCritic::ActorCritic(int stateCapacity, ControllerContext context) : ControlInterface(stateCapacity, context) {}
bool ActorCritic::AddState(int actionCount, const double* initialValues, const int* actionIds) {
    if (IsFull()) return false;
    table_.push_back(MakePreferenceEntry(actionCount, initialValues, actionIds));
    ++stateCount_;
    return true;
}
int ActorCritic::SelectAction(int) { return 0; }
void ActorCritic::EndEpisode() {}
void ActorCritic::Update(int, int, double, int, int) {}
double ActorCritic::ActionProbability(int, int) const { return 0.0; }
double ActorCritic::ActionPreference(int state, int action, bool byIndex) const {
    return ActionPreferenceOf(table_, state, action, byIndex);
}

}  // namespace ecosim
