#pragma once

#include <memory>
#include <tuple>

#include "world/ControllerKinds.h"

namespace ecosim {

// One instance of each of the controller classes, in the order of their kinds. Every world
// object carries a set; an agent drives the member its ControllerKind selects, and a
// follower's set is assigned from its leader's at every step.
//
// Copying a set shares its controllers; a shared controller is copied only when one of its
// holders is about to change it (Mutable). A follower's copy thus costs a pointer per
// controller, and the copy of the leader's learning is made once, when the leader next
// learns. DeepCopyFrom is the straightforward form: every record copied at once.
class ControllerSet {
    // Defined first: Dispatch's return type is deduced from it.
    template <std::size_t Index, class F>
    static decltype(auto) DispatchFrom(std::size_t kind, F& f) {
        if constexpr (Index < kControllerKindCount) {
            if (kind == Index) return f(std::type_identity<ControllerClassAt<Index>>{});
            return DispatchFrom<Index + 1>(kind, f);
        } else {
            return f(std::type_identity<ControllerClassAt<0>>{});
        }
    }

public:
    ControllerSet(int stateCapacity, ControllerContext context);

    // Replaces every controller by a private copy of other's, record by record.
    void DeepCopyFrom(const ControllerSet& other);
    // Shares other's controller of the kind, and only that one: for a follower in a world
    // whose agents all drive that kind, the other controllers are never read.
    void ShareFrom(const ControllerSet& other, ControllerKind kind);

    void SetParameters(const AgentParameters& parameters);
    // Adds one state to every controller.
    void AddState(int actionCount, const double* initialValues, const int* actionIds);

    // The controller, to read: it may be shared with other sets.
    template <class T>
    const T& Peek() const {
        return *std::get<std::shared_ptr<T>>(controllers_);
    }
    // The controller, to change: this set's own copy first when another set shares it.
    template <class T>
    T& Mutable() {
        auto& controller = std::get<std::shared_ptr<T>>(controllers_);
        if (controller.use_count() > 1) controller = std::make_shared<T>(*controller);
        return *controller;
    }
    // The controller as its holders share it, for saving and loading a world.
    template <class T>
    std::shared_ptr<T>& Pointer() {
        return std::get<std::shared_ptr<T>>(controllers_);
    }
    // Whether this set shares the controller with another set.
    template <class T>
    bool Shares(const ControllerSet& other) const {
        return std::get<std::shared_ptr<T>>(controllers_) ==
               std::get<std::shared_ptr<T>>(other.controllers_);
    }

    // Calls f with the class of the kind (std::type_identity<T>); a kind without a row
    // takes the first class.
    template <class F>
    static decltype(auto) Dispatch(ControllerKind kind, F&& f) {
        return DispatchFrom<1>(static_cast<std::size_t>(kind), f);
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

    const ControlInterface& Peek(ControllerKind kind) const {
        return Visit(kind, [](const ControlInterface& c) -> const ControlInterface& { return c; });
    }
    ControlInterface& Mutable(ControllerKind kind) {
        return VisitMutable(kind, [](ControlInterface& c) -> ControlInterface& { return c; });
    }

private:
    template <class F>
    void ForEachShared(F&& f) {
        std::apply([&](auto&... controller) { (f(controller), ...); }, controllers_);
    }

    template <class Classes>
    struct Shared;
    template <class... Classes>
    struct Shared<std::tuple<Classes...>> {
        using type = std::tuple<std::shared_ptr<Classes>...>;
    };
    Shared<ControllerClasses>::type controllers_;
};

inline void ControllerSet::ShareFrom(const ControllerSet& other, ControllerKind kind) {
    Dispatch(kind, [&]<class T>(std::type_identity<T>) {
        std::get<std::shared_ptr<T>>(controllers_) = std::get<std::shared_ptr<T>>(other.controllers_);
    });
}

}  // namespace ecosim
