#include "world/ControllerSet.h"

namespace ecosim {

ControllerSet::ControllerSet(int capacity, ControllerContext context)
    : eGreedy(capacity, context),
      offpmc(capacity, context),
      opmc(capacity, context),
      ql(capacity, context),
      sarsa(capacity, context),
      tabSarsa(capacity, context),
      tabQL(capacity, context),
      rcInc(capacity, context),
      rcirs(capacity, context),
      offpmcrs(capacity, context),
      actorCritic(capacity, context),
      actorCriticRS(capacity, context) {}

void ControllerSet::SetParameters(const AgentParameters& p) {
    auto set = [&p](ControlInterface& c) {
        c.SetAlpha(p.alpha);
        c.SetDiscountRate(p.discountRate);
        c.SetEpsilon(p.epsilon);
        c.SetLambda(p.lambda);
        c.SetBeta(p.beta);
    };
    set(eGreedy), set(offpmc), set(opmc), set(ql), set(sarsa), set(tabSarsa), set(tabQL);
    set(rcInc), set(rcirs), set(offpmcrs), set(actorCritic), set(actorCriticRS);
}

void ControllerSet::AddState(int n, const double* values, const int* ids) {
    // The value controllers through their virtual AddState, then the preference
    // controllers through their own.
    ControlInterface* const valueControllers[] = {&eGreedy, &offpmc, &opmc,     &ql,
                                                  &sarsa,   &tabSarsa, &tabQL, &offpmcrs};
    for (ControlInterface* c : valueControllers) c->AddState(n, values, ids);
    rcInc.AddState(n, values, ids);
    rcirs.AddState(n, values, ids);
    actorCritic.AddState(n, values, ids);
    actorCriticRS.AddState(n, values, ids);
}

ControlInterface& ControllerSet::Selected(ControllerKind kind) {
    return Visit(kind, [](ControlInterface& c) -> ControlInterface& { return c; });
}

}  // namespace ecosim
