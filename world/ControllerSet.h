#pragma once

#include <memory>
#include <tuple>

#include "world/ControllerKinds.h"
#include "world/FreshControllers.h"

namespace ecosim {

// The controllers of one agent: the parameters it learns with, and each kind's controller
// that differs from a fresh one for them (none: the fresh one, FreshControllers). The agent
// drives the one its kind selects; a follower takes its leader's set at every step, and with
// it every kind's controller, so that a world of agents of several kinds (a second Start
// with another algorithm, without Stop) runs as if every agent carried all of them.
//
// Copying a set shares its controllers; a shared controller is copied only when one of its
// holders is about to change it (Mutable). A follower's copy thus costs a pointer, a usual
// world (all its agents of one kind) holds one controller per swarm, and the copy of the
// leader's learning is made once, when the leader next learns. On the reference paths a
// set owns a controller of every kind from the start and DeepCopyFrom copies every record:
// the straightforward form.
class ControllerSet {
public:
    enum class Holding { Shared, Own };

    // Fresh controllers only; Own: a private one of every kind, made at once.
    explicit ControllerSet(const FreshControllers& fresh, Holding holding = Holding::Shared);

    // Replaces every controller by a private copy of other's, record by record.
    void DeepCopyFrom(const ControllerSet& other);

    const AgentParameters& Parameters() const { return fresh_->Parameters(); }

    // The controller, to read: it may be shared with other sets, or be the fresh one.
    template <class T>
    const T& Peek() const {
        const std::shared_ptr<T>& own = Own<T>();
        return own ? *own : *fresh_->Get<T>();
    }
    // The controller, to change: this set's own copy first when it is shared or fresh.
    template <class T>
    T& Mutable() {
        std::shared_ptr<T>& own = Own<T>();
        if (!own) {
            own = std::make_shared<T>(*fresh_->Get<T>());
        } else if (own.use_count() > 1) {
            own = std::make_shared<T>(*own);
        }
        return *own;
    }
    // The controller as its holders share it (the fresh one's when it is fresh), and a
    // loaded one put in its place, for saving and loading a world.
    template <class T>
    std::shared_ptr<T> Shared() const {
        const std::shared_ptr<T>& own = Own<T>();
        return own ? own : fresh_->Get<T>();
    }
    template <class T>
    void Adopt(std::shared_ptr<T> controller) {
        Own<T>() = std::move(controller);
    }
    // Whether this set holds the same controller as the other one (both fresh, or shared).
    template <class T>
    bool Shares(const ControllerSet& other) const {
        return &Peek<T>() == &other.Peek<T>();
    }
    // Whether it holds a controller of the kind other than the fresh one.
    template <class T>
    bool Holds() const {
        return Own<T>() != nullptr;
    }

    // Calls f with the selected controller as its concrete class: Visit to read,
    // VisitMutable to change it.
    template <class F>
    decltype(auto) Visit(ControllerKind kind, F&& f) const {
        return DispatchKind(kind, [&]<class T>(std::type_identity<T>) -> decltype(auto) {
            return f(Peek<T>());
        });
    }
    template <class F>
    decltype(auto) VisitMutable(ControllerKind kind, F&& f) {
        return DispatchKind(kind, [&]<class T>(std::type_identity<T>) -> decltype(auto) {
            return f(Mutable<T>());
        });
    }

private:
    template <class T>
    std::shared_ptr<T>& Own() {
        return std::get<std::shared_ptr<T>>(own_);
    }
    template <class T>
    const std::shared_ptr<T>& Own() const {
        return std::get<std::shared_ptr<T>>(own_);
    }
    template <class F>
    void ForEachOwn(F&& f) {
        std::apply([&](auto&... controller) { (f(controller), ...); }, own_);
    }

    template <class Classes>
    struct Pointers;
    template <class... Classes>
    struct Pointers<std::tuple<Classes...>> {
        using type = std::tuple<std::shared_ptr<Classes>...>;
    };

    const FreshControllers* fresh_;  // the world's, which outlives its agents
    Pointers<ControllerClasses>::type own_;  // none: fresh
};

}  // namespace ecosim
