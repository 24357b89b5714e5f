#pragma once

#include <cmath>

#include "common/Random.h"
#include "common/Types.h"
#include "learning/StateTable.h"

namespace ecosim {

class DataFolder;

// What a controller reaches of the world it lives in: the world's generator, the data
// folder that the ethogram-table controllers read, and the world's path mode (which form
// of the ethogram measure they compute). Nothing here is owned.
struct ControllerContext {
    Random* random = nullptr;
    DataFolder* dataFolder = nullptr;
    PathMode paths = PathMode::Fast;
};

// The base of every learning controller.
//
// A controller learns, for each state of an agent (0..stateCapacity-1), which action to
// perform; the action ids are the agent's behaviour codes (1..12, 0 meaning none), and a
// position is the index of an action inside one state's list. The agent drives it in this
// order: the five setters once; AddState once per state, in state order; then at every
// learning tick EndEpisode (when an episode has ended), SelectAction for the new state and
// Update for the transition just completed.
//
// Controllers are held by value inside every world object and handed from a swarm leader
// to its followers by plain assignment, which shares each state's records (StateTable)
// until one of the two controllers changes them.
class ControlInterface {
public:
    explicit ControlInterface(int stateCapacity, ControllerContext context = {})
        : stateCapacity_(stateCapacity), context_(context) {}
    virtual ~ControlInterface() = default;
    ControlInterface(const ControlInterface&) = default;
    ControlInterface& operator=(const ControlInterface&) = default;

    void SetAlpha(double value) { alpha_ = value; }
    void SetDiscountRate(double value) { discountRate_ = value; }
    void SetEpsilon(double value) { epsilon_ = value; }
    void SetLambda(double value) { lambda_ = value; }
    void SetBeta(double value) { beta_ = value; }

    double Alpha() const { return alpha_; }
    double DiscountRate() const { return discountRate_; }
    double Epsilon() const { return epsilon_; }
    double Lambda() const { return lambda_; }
    double Beta() const { return beta_; }
    int StateCount() const { return stateCount_; }
    int StateCapacity() const { return stateCapacity_; }

    // True once every state of the capacity has been added.
    virtual bool IsComplete() const { return true; }

    // Adds the next state with actionCount actions, their initial values and their ids.
    // Returns false, changing nothing, when the controller is already full.
    virtual bool AddState(int actionCount, const double* initialValues, const int* actionIds) {
        (void)actionCount, (void)initialValues, (void)actionIds;
        return true;
    }

    // The action id to perform now in state, drawn from the behaviour policy; 0 = none.
    // The draws come from the world's generator: selecting changes nothing of the controller.
    virtual int SelectAction(int state) const {
        (void)state;
        return 0;
    }

    // The action id of greatest value in state (ties to the last position).
    virtual int GreedyAction(int state) const {
        (void)state;
        return 0;
    }

    // End-of-episode processing; always restarts the running reward mean.
    virtual void EndEpisode() {}

    // One learning step for the transition (prevState, prevAction) -> (state, action),
    // with the reward the agent passes for it.
    virtual void Update(int prevState, int prevAction, double reward, int state, int action) {
        (void)prevState, (void)prevAction, (void)reward, (void)state, (void)action;
    }

    // The members a saved world keeps (common/Archive.h); every class adds its own to its
    // base's. The context is the world's that loads it.
    template <class A>
    void Fields(A& a) {
        a(discountRate_, alpha_, beta_, epsilon_, lambda_, stateCount_);
        // Every shell takes the parameters as finite decimal numbers.
        a.Check(std::isfinite(discountRate_) && std::isfinite(alpha_) && std::isfinite(beta_) &&
                    std::isfinite(epsilon_) && std::isfinite(lambda_),
                "a controller's learning parameter is not a finite number");
        a.Check(stateCount_ >= 0 && stateCount_ <= stateCapacity_,
                "a controller holds more states than it may");
    }

protected:
    // The fields of a family that keeps a reward mean and a record per state.
    template <class A, class Mean, class Table>
    void TableFields(A& a, Mean& rewardMean, Table& table) {
        ControlInterface::Fields(a);
        a(rewardMean);
        SequenceOfStates(a, table, static_cast<std::size_t>(stateCapacity_));
        a.Check(table.size() == static_cast<std::size_t>(stateCount_),
                "a controller's table differs from its state count");
    }

    bool IsFull() const { return stateCount_ + 1 > stateCapacity_; }
    // AddState takes no state beyond the capacity, and lists of 1 to 12 actions: a state
    // offers each behaviour at most once, and the records hold up to twelve.
    bool Refuses(int actionCount) const {
        return IsFull() || actionCount < 1 || actionCount > kMaxActionsPerState;
    }
    static constexpr int kMaxActionsPerState = 12;
    bool CapacityReached() const { return stateCount_ == stateCapacity_; }
    // The world's generator, which the controller draws from but does not own.
    Random& Rng() const { return *context_.random; }
    const ControllerContext& Context() const { return context_; }

    double discountRate_ = 0.0;
    double alpha_ = 0.0;
    double beta_ = 0.0;
    double epsilon_ = 0.0;
    double lambda_ = 0.0;
    int stateCount_ = 0;
    int stateCapacity_;

private:
    ControllerContext context_;
};

}  // namespace ecosim
