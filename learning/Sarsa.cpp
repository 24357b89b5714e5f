#include "learning/Sarsa.h"

#include "learning/SelectionRules.h"
#include "learning/ValueTable.h"

namespace ecosim {

// Placeholder until the algorithm is built: the base's behaviour over an empty table.
Sarsa::Sarsa(int stateCapacity, ControllerContext context) : ControlInterface(stateCapacity, context) {}
bool Sarsa::AddState(int actionCount, const double* initialValues, const int* actionIds) {
    if (IsFull()) return false;
    table_.push_back(MakeValueEntry<qEntry>(actionCount, initialValues, actionIds));
    ++stateCount_;
    return true;
}
int Sarsa::SelectAction(int) { return 0; }
int Sarsa::GreedyAction(int) { return 0; }
void Sarsa::EndEpisode() {}
void Sarsa::Update(int, int, double, int, int) {}
int Sarsa::ActionCount(int state) const { return ActionCountOf(table_, state); }
double Sarsa::ActionProbability(int, int) const { return 0.0; }
double Sarsa::ActionValue(int state, int action, bool byIndex) const {
    return ActionValueOf(table_, state, action, byIndex);
}
double Sarsa::GreedyValueSum() { return GreedyValueSumOf(*this); }
double Sarsa::MeanValue() const { return MeanValueOf(table_); }

}  // namespace ecosim
