#include "learning/algorithms/Sarsa.h"

namespace ecosim {

// The next value is read before the pair is written, which matters when state == prevState.
void Sarsa::Update(int prevState, int prevAction, double reward, int state, int action) {
    StepTowards(prevState, prevAction, reward, ActionValue(state, action, /*byIndex=*/false));
}

}  // namespace ecosim
