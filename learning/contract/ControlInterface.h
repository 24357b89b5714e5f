#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/Random.h"
#include "common/Types.h"
#include "learning/contract/StateEntries.h"
#include "learning/contract/StateTable.h"
// The contract of every learning controller: what a controller is made with, what the agent
// calls, and what the records, the window's inspector and the Python module read of it.
//
// A controller learns, for each state of an agent (0..StateCount()-1), which action to
// perform; the action ids are the agent's behaviour codes (1..12, 0 meaning none), and a
// position is the index of an action inside one state's list.
//
// A controller is a plain value class deriving from ControlInterface through its family's
// base (learning/families/EpsilonGreedyController.h, EpsilonSoftController.h,
// PreferenceController.h); nothing of it is virtual. The world reaches each one as its
// concrete class, by kind (world/ControllerKinds.h, world/ControllerSet.h), and the
// `Controller` concept below states what every class offers:
//
// Made with (parameters, states, context): the five learning parameters, fixed for the
// controller's life; one StateActions per state, in state order; and the world it draws
// from. A state list it cannot hold (no action, more than twelve, initial values that are
// not one per action) is refused with std::invalid_argument.
//
// SelectAction(state) const -> action id: the action to perform now, drawn from the
// behaviour policy with the world's generator; 0 for no behaviour this tick. Selecting
// changes nothing of the controller, so a follower's shared copy stays shared.
//
// EndEpisode(): the end of an episode, before the next SelectAction: Monte Carlo learning
// and policy improvement, the restart of per-episode statistics, the table-steered
// controllers' reading of their ethogram file.
//
// Update(prevState, prevAction, reward, state, action): one learning step for the
// transition just completed, (prevState, prevAction) -> (state, action), with the reward of
// the previous learning tick. Each class reads only the arguments its algorithm needs.
//
// The view of what it learned, the same names in every family, so that no reader asks for
// the class:
// - kShows: whether it shows action values, softmax preferences or what was reported.
// - Summary(): the value the swarm data file shows at an episode end.
// - ShownValue(state, actionId): the action's value, preference or reported value (an id
//   not in the state's list reads as its first action); ShownValues(state) all of the
//   state's, in the order of Actions(state).
// - ActionProbability(state, actionId), Policy(state): the probability with which
//   SelectAction picks the action; Policy gives it for every action of the state at once.
// - Actions(state): the state's action ids, in their order.
// - MeanValue(): the mean of all values, which the agent takes after every episode end as
//   the reference of the next RMS record; none for a controller whose reference stays 0.
//
// Copying a controller copies its whole learning state: a swarm's followers take their
// leader's so.
//
// The members a saved world keeps are named in `template <class A> void Fields(A& a)`
// (ecosystem/Archive.h): every class calls its base's and adds its own.

namespace ecosim {

class DataFolder;

// What the records, the window's inspector and the Python module show of a controller's
// learning, one form per family:
enum class Shows : std::uint8_t {
    // A value per action: the swarm data show the greedy value sum, an RMS record follows
    // every episode end, each ethogram row shows its action's value.
    ActionValues,
    // A softmax preference per action: the swarm data show the reward mean since the last
    // episode end, and every ethogram row the preference of the action taken.
    Preferences,
    // What a decider outside the world reported with its last choice in the state.
    Reported,
};

// What a controller reaches of the world it lives in: the world's generator, the data
// folder that the ethogram-table controllers read, and the world's path mode (which form
// of the ethogram measure they compute). Nothing here is owned.
struct ControllerContext {
    Random* random = nullptr;
    DataFolder* dataFolder = nullptr;
    PathMode paths = PathMode::Fast;
};

// One state as a controller is made with it: the ids of its actions, in their order, and
// the value (or preference) each starts with; no values at all means every one is 0.
struct StateActions {
    std::vector<int> actionIds;
    std::vector<double> initialValues;

    double InitialValue(std::size_t position) const {
        return initialValues.empty() ? 0.0 : initialValues[position];
    }
};

// The base of every learning controller: the five parameters and the number of states.
class ControlInterface {
public:
    double Alpha() const { return alpha_; }
    double DiscountRate() const { return discountRate_; }
    double Epsilon() const { return epsilon_; }
    double Lambda() const { return lambda_; }
    double Beta() const { return beta_; }
    int StateCount() const { return stateCount_; }

    // The members a saved world keeps (ecosystem/Archive.h). The context is the world's that
    // loads it; the states are the ones it was made with.
    template <class A>
    void Fields(A& a) {
        a(discountRate_, alpha_, beta_, epsilon_, lambda_);
        // Every shell takes the parameters as finite decimal numbers.
        a.Check(std::isfinite(discountRate_) && std::isfinite(alpha_) && std::isfinite(beta_) &&
                    std::isfinite(epsilon_) && std::isfinite(lambda_),
                "a controller's learning parameter is not a finite number");
    }

protected:
    // Refuses a state list it cannot hold (std::invalid_argument).
    ControlInterface(const AgentParameters& parameters, std::span<const StateActions> states,
                     ControllerContext context);

    // The fields of a family that keeps an entry per state.
    template <class A, class Table>
    void TableFields(A& a, Table& table) {
        ControlInterface::Fields(a);
        SequenceOfStates(a, table, static_cast<std::size_t>(stateCount_));
        a.Check(table.size() == static_cast<std::size_t>(stateCount_),
                "a controller's table differs from its state count");
    }

    // The world's generator, which the controller draws from but does not own.
    Random& Rng() const { return *context_.random; }
    const ControllerContext& Context() const { return context_; }

    double discountRate_;
    double alpha_;
    double beta_;
    double epsilon_;
    double lambda_;
    int stateCount_;

private:
    ControllerContext context_;
};

// What every controller class offers; world/ControllerKinds.h checks each class of the kind
// table against it.
template <class C>
concept Controller =
    std::derived_from<C, ControlInterface> && std::copyable<C> &&
    std::constructible_from<C, const AgentParameters&, std::span<const StateActions>,
                            ControllerContext> &&
    requires(C& c, const C& view, int state, int action, double reward) {
        { C::kShows } -> std::convertible_to<Shows>;
        { view.SelectAction(state) } -> std::same_as<int>;
        c.EndEpisode();
        c.Update(state, action, reward, state, action);
        { view.Summary() } -> std::convertible_to<long double>;
        { view.ShownValue(state, action) } -> std::same_as<double>;
        { view.ShownValues(state) } -> std::same_as<std::span<const double>>;
        { view.ActionProbability(state, action) } -> std::same_as<double>;
        { view.Policy(state)(action) } -> std::convertible_to<double>;
        { view.Actions(state) } -> std::same_as<std::span<const int>>;
        { view.MeanValue() } -> std::same_as<std::optional<double>>;
    };

}  // namespace ecosim
