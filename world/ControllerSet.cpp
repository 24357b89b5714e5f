/*
 * Creates and copies an agent's set of controllers. Assignment shares pointers and touches just
 * the kinds that either side holds, while the deep copy goes through every kind and duplicates its
 * records. Both must leave the held bits matching the non-null slots, because the sharing copy
 * finds its work from those bits alone.
 */
#include "world/ControllerSet.h"

#include <bit>

namespace ecosim {

ControllerSet::ControllerSet(const FreshControllers& fresh, Holding holding) : fresh_(&fresh) {
    if (holding == Holding::Shared) return;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (Adopt(fresh.Make<ControllerClassAt<I>>()), ...);
    }(std::make_index_sequence<kControllerKindCount>{});
}

ControllerSet::ControllerSet(const ControllerSet& other) : fresh_(other.fresh_) { TakeHeld(other); }

ControllerSet& ControllerSet::operator=(const ControllerSet& other) {
    if (this != &other) {
        fresh_ = other.fresh_;
        TakeHeld(other);
    }
    return *this;
}

void ControllerSet::TakeHeld(const ControllerSet& other) {
    // Walks the set bits from the lowest up. The union matters: with 0101 here and 0110 there,
    // slots 0, 1 and 2 are assigned, and slot 0 becomes null.
    for (Kinds kinds = held_ | other.held_; kinds != 0; kinds &= kinds - 1) {
        const int slot = std::countr_zero(kinds);
        own_[slot] = other.own_[slot];
    }
    held_ = other.held_;
}

void ControllerSet::DeepCopyFrom(const ControllerSet& other) {
    if (this == &other) return;
    fresh_ = other.fresh_;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (
            [&]<class T>(std::type_identity<T>) {
                std::shared_ptr<void>& own = own_[Slot<T>()];
                const auto* source = static_cast<const T*>(other.own_[Slot<T>()].get());
                if (source == nullptr) {
                    own.reset();
                } else if (own && own.use_count() == 1) {
                    *static_cast<T*>(own.get()) = *source;  // the records overwritten in place
                } else {
                    own = std::make_shared<T>(*source);
                }
            }(std::type_identity<ControllerClassAt<I>>{}),
            ...);
    }(std::make_index_sequence<kControllerKindCount>{});
    held_ = other.held_;
}

}  // namespace ecosim
