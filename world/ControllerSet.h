#pragma once

#include <memory>
#include <tuple>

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
//
// Copying a set shares its controllers; a shared controller is copied only when one of its
// holders is about to change it (Mutable). A follower's copy thus costs twelve pointers,
// and the copy of the leader's learning is made once, when the leader next learns.
// DeepCopyFrom is the straightforward form: every record copied at once.
class ControllerSet {
public:
    ControllerSet(int stateCapacity, ControllerContext context);

    // Replaces every controller by a private copy of other's, record by record.
    void DeepCopyFrom(const ControllerSet& other);

    void SetParameters(const AgentParameters& parameters);
    // Adds one state to all twelve controllers.
    void AddState(int actionCount, const double* initialValues, const int* actionIds);

    // The controller, to read or to use in ways that change nothing of it (selection
    // draws from the world's generator, not from the controller).
    template <class T>
    T& Peek() const {
        return *std::get<std::shared_ptr<T>>(controllers_);
    }
    // The controller, to change: this set's own copy first when another set shares it.
    template <class T>
    T& Mutable() {
        auto& controller = std::get<std::shared_ptr<T>>(controllers_);
        if (controller.use_count() > 1) controller = std::make_shared<T>(*controller);
        return *controller;
    }
    // Whether this set shares the controller with another set.
    template <class T>
    bool Shares(const ControllerSet& other) const {
        return std::get<std::shared_ptr<T>>(controllers_) ==
               std::get<std::shared_ptr<T>>(other.controllers_);
    }

    // Calls f with the type of the selected controller.
    template <class F>
    static decltype(auto) Dispatch(ControllerKind kind, F&& f) {
        switch (kind) {
            case ControllerKind::OFFPMC: return f(std::type_identity<OFFPMC>{});
            case ControllerKind::OPMC: return f(std::type_identity<OPMC>{});
            case ControllerKind::QL: return f(std::type_identity<QL>{});
            case ControllerKind::Sarsa: return f(std::type_identity<Sarsa>{});
            case ControllerKind::TabSarsa: return f(std::type_identity<TabSarsa>{});
            case ControllerKind::TabQL: return f(std::type_identity<TabQL>{});
            case ControllerKind::RCInc: return f(std::type_identity<RCInc>{});
            case ControllerKind::RCIRS: return f(std::type_identity<RCIRS>{});
            case ControllerKind::OFFPMCRS: return f(std::type_identity<OFFPMCRS>{});
            case ControllerKind::ActorCritic: return f(std::type_identity<ActorCritic>{});
            case ControllerKind::ActorCriticRS: return f(std::type_identity<ActorCriticRS>{});
            case ControllerKind::EGreedy: break;
        }
        return f(std::type_identity<EGreedy>{});
    }

    // Calls f with the selected controller as its concrete class: Visit to read,
    // VisitMutable to change it.
    template <class F>
    decltype(auto) Visit(ControllerKind kind, F&& f) const {
        return Dispatch(kind, [&]<class T>(std::type_identity<T>) -> decltype(auto) {
            return f(Peek<T>());
        });
    }
    template <class F>
    decltype(auto) VisitMutable(ControllerKind kind, F&& f) {
        return Dispatch(kind, [&]<class T>(std::type_identity<T>) -> decltype(auto) {
            return f(Mutable<T>());
        });
    }

    ControlInterface& Peek(ControllerKind kind) const {
        return Visit(kind, [](ControlInterface& c) -> ControlInterface& { return c; });
    }
    ControlInterface& Mutable(ControllerKind kind) {
        return VisitMutable(kind, [](ControlInterface& c) -> ControlInterface& { return c; });
    }

private:
    template <class F>
    void ForEach(F&& f) {
        std::apply([&](auto&... controller) { (f(controller), ...); }, controllers_);
    }

    std::tuple<std::shared_ptr<EGreedy>, std::shared_ptr<OFFPMC>, std::shared_ptr<OPMC>,
               std::shared_ptr<QL>, std::shared_ptr<Sarsa>, std::shared_ptr<TabSarsa>,
               std::shared_ptr<TabQL>, std::shared_ptr<RCInc>, std::shared_ptr<RCIRS>,
               std::shared_ptr<OFFPMCRS>, std::shared_ptr<ActorCritic>,
               std::shared_ptr<ActorCriticRS>>
        controllers_;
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
