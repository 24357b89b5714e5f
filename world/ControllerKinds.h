#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>

#include "common/Types.h"
#include "ethogram/ActorCriticRS.h"
#include "ethogram/OFFPMCRS.h"
#include "ethogram/RCIRS.h"
#include "learning/ActorCritic.h"
#include "learning/EGreedy.h"
#include "learning/External.h"
#include "learning/OFFPMC.h"
#include "learning/OPMC.h"
#include "learning/QL.h"
#include "learning/RCInc.h"
#include "learning/Sarsa.h"
#include "learning/TabQL.h"
#include "learning/TabSarsa.h"

namespace ecosim {

// The class of each ControllerKind, at the place of its row in the kind table of
// common/Types.h. Every world object carries one of each (ControllerSet).
using ControllerClasses = std::tuple<EGreedy, OFFPMC, OPMC, QL, Sarsa, TabSarsa, TabQL, RCInc,
                                     RCIRS, OFFPMCRS, ActorCritic, ActorCriticRS, External>;
static_assert(std::tuple_size_v<ControllerClasses> == kControllerKindCount,
              "one class per row of the kind table");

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

// The kind of a controller class, and what it keeps, as its row says.
template <class C>
inline constexpr ControllerKind kKindOf =
    static_cast<ControllerKind>(detail::KindIndex<C, ControllerClasses>::value);
template <class C>
inline constexpr ControllerCapabilities kKeeps = InfoOf(kKindOf<C>).keeps;

// A row that promises what its class does not offer, or hides what it does, fails here.
template <class C>
constexpr bool RowMatchesClass() {
    constexpr ControllerCapabilities keeps = kKeeps<C>;
    return keeps.actionValues == requires(const C& c) { c.ActionValue(0, 0, true); } &&
           (!keeps.actionValues && !keeps.decidedOutside) ==
               requires(const C& c) { c.AverageReward(); } &&
           keeps.decidedOutside == requires(const C& c) { c.Summary(); } &&
           keeps.meanValue == requires(const C& c) { c.MeanValue(); } &&
           keeps.readsEthogram == requires(C& c) { c.SetEthogramNumber(0); } &&
           keeps.traces == requires(const C& c) { c.Trace(0, 0); };
}
static_assert([]<std::size_t... I>(std::index_sequence<I...>) {
    return (RowMatchesClass<ControllerClassAt<I>>() && ...);
}(std::make_index_sequence<kControllerKindCount>{}), "the kind table and its classes differ");

}  // namespace ecosim
