#pragma once

#include "common/Types.h"
#include "ethogram/ActorCriticRS.h"
#include "ethogram/OFFPMCRS.h"
#include "ethogram/RCIRS.h"
#include "learning/ActorCritic.h"
#include "learning/EGreedy.h"
#include "learning/OFFPMC.h"
#include "learning/OPMC.h"
#include "learning/QL.h"
#include "learning/RCInc.h"
#include "learning/Sarsa.h"
#include "learning/TabQL.h"
#include "learning/TabSarsa.h"

namespace ecosim {

// One instance of each of the twelve controller classes, in their fixed order. Every world
// object carries a set; an agent drives the member its ControllerKind selects, and a
// follower's set is assigned from its leader's at every step.
struct ControllerSet {
    explicit ControllerSet(int stateCapacity, ControllerContext context);

    EGreedy eGreedy;
    OFFPMC offpmc;
    OPMC opmc;
    QL ql;
    Sarsa sarsa;
    TabSarsa tabSarsa;
    TabQL tabQL;
    RCInc rcInc;
    RCIRS rcirs;
    OFFPMCRS offpmcrs;
    ActorCritic actorCritic;
    ActorCriticRS actorCriticRS;

    void SetParameters(const AgentParameters& parameters);
    // Adds one state to all twelve controllers.
    void AddState(int actionCount, const double* initialValues, const int* actionIds);

    ControlInterface& Selected(ControllerKind kind);

    // Calls f with the selected controller as its concrete class.
    template <class F>
    decltype(auto) Visit(ControllerKind kind, F&& f) {
        switch (kind) {
            case ControllerKind::EGreedy: return f(eGreedy);
            case ControllerKind::OFFPMC: return f(offpmc);
            case ControllerKind::OPMC: return f(opmc);
            case ControllerKind::QL: return f(ql);
            case ControllerKind::Sarsa: return f(sarsa);
            case ControllerKind::TabSarsa: return f(tabSarsa);
            case ControllerKind::TabQL: return f(tabQL);
            case ControllerKind::RCInc: return f(rcInc);
            case ControllerKind::RCIRS: return f(rcirs);
            case ControllerKind::OFFPMCRS: return f(offpmcrs);
            case ControllerKind::ActorCritic: return f(actorCritic);
            case ControllerKind::ActorCriticRS: return f(actorCriticRS);
        }
        return f(eGreedy);
    }
};

// Controllers that keep action values and write the RMS record; the others keep
// softmax preferences.
inline bool KeepsActionValues(ControllerKind kind) {
    switch (kind) {
        case ControllerKind::RCInc:
        case ControllerKind::RCIRS:
        case ControllerKind::ActorCritic:
        case ControllerKind::ActorCriticRS: return false;
        default: return true;
    }
}

// Controllers steered by the ethogram table measure.
inline bool ReadsEthogram(ControllerKind kind) {
    return kind == ControllerKind::RCIRS || kind == ControllerKind::OFFPMCRS ||
           kind == ControllerKind::ActorCriticRS;
}

// Controllers whose mean action value the agent takes after every episode end.
inline bool TakesMeanValue(ControllerKind kind) { return static_cast<int>(kind) <= 6; }

}  // namespace ecosim
