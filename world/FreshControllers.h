#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <tuple>

#include "common/Types.h"
#include "world/AgentStates.h"
#include "world/ControllerKinds.h"

namespace ecosim {

// The controllers a new agent has for one set of parameters: each kind's made with the
// agent's states the first time it is asked for, then shared by every agent whose controller
// of that kind is still fresh, and never changed. A world keeps one for every set of
// parameters its agents were made with (World::FreshFor).
class FreshControllers {
public:
    FreshControllers(const AgentParameters& parameters, ControllerContext context)
        : parameters_(parameters), context_(context) {}
    FreshControllers(const FreshControllers&) = delete;
    FreshControllers& operator=(const FreshControllers&) = delete;

    const AgentParameters& Parameters() const { return parameters_; }
    const ControllerContext& Context() const { return context_; }

    template <class C>
    const std::shared_ptr<C>& Get() const {
        constexpr auto kind = static_cast<std::size_t>(kKindOf<C>);
        std::call_once(made_[kind], [this] { std::get<std::shared_ptr<C>>(controllers_) = Make<C>(); });
        return std::get<std::shared_ptr<C>>(controllers_);
    }

    // A new controller of the kind for these parameters, the agent's own.
    template <class C>
    std::shared_ptr<C> Make() const {
        return std::make_shared<C>(parameters_, AgentStates(), context_);
    }

private:
    template <class Classes>
    struct Pointers;
    template <class... Classes>
    struct Pointers<std::tuple<Classes...>> {
        using type = std::tuple<std::shared_ptr<Classes>...>;
    };

    AgentParameters parameters_;
    ControllerContext context_;
    mutable Pointers<ControllerClasses>::type controllers_;
    mutable std::array<std::once_flag, kControllerKindCount> made_;
};

}  // namespace ecosim
