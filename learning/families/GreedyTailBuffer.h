#pragma once

#include <vector>

namespace ecosim {

// One learning step kept for the episode end: the pair (state, action) and its reward.
struct BufferedStep {
    int state = 0;
    int action = 0;
    double reward = 0.0;

    template <class A>
    void Fields(A& a) {
        a(state, action, reward);
    }
};

// The trailing run of greedy steps of the current episode, for the off-policy Monte Carlo
// controllers. Every non-greedy step empties it, since only the greedy tail of an episode
// is what the target policy would have done. It holds at most kCapacity steps: the step
// that fills it tells the owner to end its episode at once, before another can be stored.
class GreedyTailBuffer {
public:
    static constexpr int kCapacity = 1000;

    // Stores the step when it is greedy, empties the buffer when it is not.
    // Returns true when this step filled the buffer: the owner must end its episode now.
    bool Observe(bool greedy, int state, int action, double reward) {
        greedyTail_ = greedy;
        if (!greedy) {
            steps_.clear();
            return false;
        }
        // Grown as it fills: most tails are short, and every agent that takes a copy of its
        // leader's controller copies this buffer too.
        steps_.push_back({state, action, reward});
        return Length() == kCapacity;
    }

    void Clear() {
        greedyTail_ = false;
        steps_.clear();
    }

    // True while the last observed step was stored, i.e. every trailing step is greedy.
    bool GreedyTail() const { return greedyTail_; }
    int Length() const { return static_cast<int>(steps_.size()); }
    const std::vector<BufferedStep>& Steps() const { return steps_; }

    // A full buffer ends its episode at once: a saved one holds fewer steps. It holds some
    // exactly while its tail is greedy.
    template <class A>
    void Fields(A& a) {
        a(greedyTail_);
        a.Sequence(steps_, kCapacity - 1);
        a.Check(greedyTail_ == !steps_.empty(), "a greedy tail buffer's flag differs from its steps");
    }

private:
    bool greedyTail_ = false;
    std::vector<BufferedStep> steps_;  // in the order of their Updates
};

}  // namespace ecosim
