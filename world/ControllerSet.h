#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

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
    // A copy takes only the controllers the other holds: in a usual world one pointer.
    ControllerSet(const ControllerSet& other);
    ControllerSet& operator=(const ControllerSet& other);
    ControllerSet(ControllerSet&& other) noexcept
        : fresh_(other.fresh_), own_(std::move(other.own_)), held_(std::exchange(other.held_, 0)) {}
    ControllerSet& operator=(ControllerSet&& other) noexcept {
        fresh_ = other.fresh_;
        own_ = std::move(other.own_);
        held_ = std::exchange(other.held_, 0);
        return *this;
    }

    // Replaces every controller by a private copy of other's, record by record.
    void DeepCopyFrom(const ControllerSet& other);

    const AgentParameters& Parameters() const { return fresh_->Parameters(); }

    // The controller, to read: it may be shared with other sets, or be the fresh one.
    template <class T>
    const T& Peek() const {
        const T* own = static_cast<const T*>(own_[Slot<T>()].get());
        return own ? *own : *fresh_->Get<T>();
    }
    // The controller, to change: this set's own copy first when it is shared or fresh.
    template <class T>
    T& Mutable() {
        std::shared_ptr<void>& own = own_[Slot<T>()];
        if (!own) {
            own = std::make_shared<T>(*fresh_->Get<T>());
            held_ |= Bit<T>();
        } else if (own.use_count() > 1) {
            own = std::make_shared<T>(*static_cast<const T*>(own.get()));
        }
        return *static_cast<T*>(own.get());
    }
    // The controller as its holders share it (the fresh one's when it is fresh), and a
    // loaded one put in its place, for saving and loading a world.
    template <class T>
    std::shared_ptr<T> Shared() const {
        const std::shared_ptr<void>& own = own_[Slot<T>()];
        return own ? std::static_pointer_cast<T>(own) : fresh_->Get<T>();
    }
    template <class T>
    void Adopt(std::shared_ptr<T> controller) {
        held_ = controller ? held_ | Bit<T>() : held_ & ~Bit<T>();
        own_[Slot<T>()] = std::move(controller);
    }
    // Whether this set holds the same controller as the other one (both fresh, or shared).
    template <class T>
    bool Shares(const ControllerSet& other) const {
        return &Peek<T>() == &other.Peek<T>();
    }
    // Whether it holds a controller of the kind other than the fresh one.
    template <class T>
    bool Holds() const {
        return (held_ & Bit<T>()) != 0;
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
    using Kinds = std::uint32_t;  // a bit per kind
    static_assert(kControllerKindCount <= 32, "a bit for every kind");
    template <class T>
    static constexpr std::size_t Slot() {
        return static_cast<std::size_t>(kKindOf<T>);
    }
    template <class T>
    static constexpr Kinds Bit() {
        return Kinds{1} << Slot<T>();
    }
    // Takes other's controller of every kind either holds.
    void TakeHeld(const ControllerSet& other);

    const FreshControllers* fresh_;  // the world's, which outlives its agents
    // By kind, each controller that differs from the fresh one (as its class, type-erased),
    // and a bit for each one held.
    std::array<std::shared_ptr<void>, kControllerKindCount> own_;
    Kinds held_ = 0;
};

}  // namespace ecosim
