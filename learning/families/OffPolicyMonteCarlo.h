#pragma once

#include <algorithm>
#include <vector>

#include "learning/contract/StateEntries.h"
#include "learning/families/EpsilonSoftController.h"
#include "learning/families/GreedyTailBuffer.h"
#include "learning/families/SoftPolicy.h"

namespace ecosim {

// The off-policy Monte Carlo controllers (OFFPMC, OFFPMCRS): an epsilon-soft behaviour policy
// stored per state, a buffer of the episode's trailing greedy steps, and at the episode end
// a move of the buffered values by the episode's weight over the sum W of all weights so
// far, then a greedy policy improvement. The two differ only in the weight their episode end
// gives the buffered tail.
class OffPolicyMonteCarlo : public EpsilonSoftController<qEntry> {
public:
    // Every state also has an epsilon-soft policy around its first action.
    OffPolicyMonteCarlo(const AgentParameters& parameters, std::span<const StateActions> states,
                        ControllerContext context = {});

    // The behaviour policy's probability, as the last episode end stored it.
    double ActionProbability(int state, int actionId) const;
    auto Policy(int state) const {
        return [this, state](int actionId) { return ActionProbability(state, actionId); };
    }
    const GreedyTailBuffer& Buffer() const { return buffer_; }
    long double WeightSum() const { return weightSum_; }

    // The buffer holds the greedy steps since the tail began, with their rewards; the policy
    // is epsilon-soft around the greedy positions, as the last episode end made it.
    template <class A>
    void Fields(A& a) {
        EpsilonSoftController::Fields(a);
        a(buffer_, weightSum_);
        SequenceOfStates(a, policy_, static_cast<std::size_t>(stateCount_));
        CheckSameShape(a, table_, policy_);
        a.Check(std::all_of(buffer_.Steps().begin(), buffer_.Steps().end(),
                            [&](const BufferedStep& step) {
                                return step.state >= 0 && step.state < stateCount_;
                            }),
                "a buffered step names a state the controller does not hold");
        if constexpr (A::kLoading) {
            a.Check(std::all_of(buffer_.Steps().begin(), buffer_.Steps().end(),
                                [&](const BufferedStep& step) {
                                    return step.action >= 0 && step.action <= kMaxActions &&
                                           ActionIndex(table_[step.state].actionIds, step.action) ==
                                               greedyIndex_[step.state] &&
                                           step.reward >= -1.0 && step.reward <= 1.0;
                                }),
                    "a buffered step is not a greedy step with a reward");
            bool soft = true;
            for (std::size_t s = 0; soft && s < policy_.size(); ++s) {
                pieEntry made = policy_[s];
                FillSoftPolicy(made, greedyIndex_[s], epsilon_);
                soft = made.probabilities == policy_[s].probabilities;
            }
            a.Check(soft, "a controller's policy is not epsilon-soft around its greedy positions");
        }
    }

protected:
    // The update of both, which reads prevState, prevAction and reward: the step is buffered
    // while every step since the tail began was greedy. True when the step filled the buffer:
    // the algorithm then ends the episode at once.
    bool BufferStep(int prevState, int prevAction, double reward);

    // The rest of an episode end once its weight is counted into W: each buffered value
    // moves the fraction weight / W of the way to its reward (nothing while W is 0), the
    // policy becomes epsilon-soft around the new greedy positions, the buffer empties.
    void LearnFromTail(long double weight);

    GreedyTailBuffer buffer_;
    long double weightSum_ = 0.0L;  // W: only grows, never reset
    StateTable<pieEntry> policy_;
};

}  // namespace ecosim
