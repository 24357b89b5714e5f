#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <tuple>
#include <type_traits>

#include "common/Types.h"
#include "learning/algorithms/ActorCriticRS.h"
#include "learning/algorithms/OFFPMCRS.h"
#include "learning/algorithms/RCIRS.h"
#include "learning/algorithms/ActorCritic.h"
#include "learning/algorithms/EGreedy.h"
#include "learning/algorithms/External.h"
#include "learning/algorithms/OFFPMC.h"
#include "learning/algorithms/OPMC.h"
#include "learning/algorithms/QL.h"
#include "learning/algorithms/RCInc.h"
#include "learning/algorithms/Sarsa.h"
#include "learning/algorithms/TabQL.h"
#include "learning/algorithms/TabSarsa.h"

namespace ecosim {

// The class of each ControllerKind, at the place of its row in the kind table of
// common/Types.h.
using ControllerClasses = std::tuple<EGreedy, OFFPMC, OPMC, QL, Sarsa, TabSarsa, TabQL, RCInc,
                                     RCIRS, OFFPMCRS, ActorCritic, ActorCriticRS, External>;
static_assert(std::tuple_size_v<ControllerClasses> == kControllerKindCount,
              "one class per row of the kind table");
static_assert([]<class... C>(std::type_identity<std::tuple<C...>>) {
    return (Controller<C> && ...);
}(std::type_identity<ControllerClasses>{}), "every class of the kind table keeps the contract");

template <std::size_t Index>
using ControllerClassAt = std::tuple_element_t<Index, ControllerClasses>;

namespace detail {
template <class C, class Classes>
struct KindIndex;
template <class C, class... Classes>
struct KindIndex<C, std::tuple<Classes...>> {
    static constexpr std::size_t value = [] {
        constexpr bool same[] = {std::is_same_v<C, Classes>...};
        for (std::size_t i = 0; i < sizeof...(Classes); ++i) {
            if (same[i]) return i;
        }
        return sizeof...(Classes);
    }();
};
}  // namespace detail

// The kind of a controller class.
template <class C>
inline constexpr ControllerKind kKindOf =
    static_cast<ControllerKind>(detail::KindIndex<C, ControllerClasses>::value);

namespace detail {
template <std::size_t Index, class F>
decltype(auto) DispatchKindFrom(std::size_t kind, F& f) {
    if constexpr (Index + 1 < kControllerKindCount) {
        if (kind == Index) return f(std::type_identity<ControllerClassAt<Index>>{});
        return DispatchKindFrom<Index + 1>(kind, f);
    } else {
        return f(std::type_identity<ControllerClassAt<Index>>{});
    }
}
}  // namespace detail

// Calls f with the class of the kind (std::type_identity<C>). The kind is one of the table's:
// a saved or given number is checked against it where it enters.
template <class F>
decltype(auto) DispatchKind(ControllerKind kind, F&& f) {
    return detail::DispatchKindFrom<0>(static_cast<std::size_t>(kind), f);
}

// What a kind keeps, which decides what the agent asks of its controller and what the
// records of its leaders hold; said by the class (its family's Shows, its bases).
struct ControllerCapabilities {
    // Action values: the greedy value sum of the swarm data, the RMS record, the values of
    // the ethogram rows. Without them, softmax preferences and the mean reward instead.
    bool actionValues = false;
    // Steered by the ethogram table measure: told the swarm number before every episode
    // end, when it reads and empties the swarm's ethogram file.
    bool readsEthogram = false;
    // Decides outside the world: the records show what the decider reported with each
    // choice (a summary value, the probabilities and values of the state's actions).
    bool decidedOutside = false;
};

template <class C>
inline constexpr ControllerCapabilities kKeeps = {
    .actionValues = C::kShows == Shows::ActionValues,
    .readsEthogram = std::derived_from<C, TableSteered>,
    .decidedOutside = C::kShows == Shows::Reported,
};

namespace detail {
inline constexpr auto kKeepsOfKind = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<ControllerCapabilities, sizeof...(I)>{kKeeps<ControllerClassAt<I>>...};
}(std::make_index_sequence<kControllerKindCount>{});

inline constexpr int kBuiltInCount = [] {
    int count = 0;
    for (const ControllerCapabilities& keeps : kKeepsOfKind) count += !keeps.decidedOutside;
    return count;
}();
}  // namespace detail

constexpr ControllerCapabilities KeepsOf(ControllerKind kind) {
    return detail::kKeepsOfKind[static_cast<std::size_t>(kind)];
}
// Whether the kind learns inside the world (the window's, the runner's and the sweeps'
// algorithms), rather than being decided from outside.
constexpr bool IsBuiltIn(ControllerKind kind) { return !KeepsOf(kind).decidedOutside; }

// The built-in kinds, in the kind table's order.
inline constexpr auto kBuiltInKinds = [] {
    std::array<ControllerKind, detail::kBuiltInCount> kinds{};
    std::size_t next = 0;
    for (const ControllerKindInfo& info : kControllerKinds) {
        if (IsBuiltIn(info.kind)) kinds[next++] = info.kind;
    }
    return kinds;
}();

}  // namespace ecosim
