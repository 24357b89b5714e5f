#pragma once

#include <algorithm>
#include <memory>
#include <queue>
#include <vector>

#include "common/Vector2D.h"

namespace ecosim {

class RLObject;
class SpatialGrid;

// The swarms of the world as they stand, kept up to date while agents move.
//
// The grouping is greedy in list order: the first agent not yet grouped leads a group of
// itself and the first (up to) eight later ungrouped agents closer than 50 pixels to it;
// then the next ungrouped agent leads the next group. Every agent must see this grouping of
// the world as it stands at its own step. Recomputing it for every agent costs the square
// of the agents; instead, after each move only the groups that the move can change are
// recomputed, in list order, and a change spreads only to the groups it can reach: those
// whose leaders lie within 50 pixels of an agent that joined or left a group.
class SwarmIndex {
public:
    static constexpr int kRange = 50;     // an agent's sensor range, the swarm's reach
    static constexpr int kMaxMembers = 9;  // the leader and eight followers

    // The slots of one group, leader first, held in place.
    class Group {
    public:
        std::size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        int operator[](std::size_t i) const { return slots_[i]; }
        const int* begin() const { return slots_; }
        const int* end() const { return slots_ + size_; }
        void clear() { size_ = 0; }
        void push_back(int slot) { slots_[size_++] = slot; }
        void erase(const int* at) {
            std::copy(at + 1, end(), slots_ + (at - slots_));
            --size_;
        }

    private:
        int slots_[kMaxMembers];
        std::size_t size_ = 0;
    };

    // Groups every agent from scratch; agentsBySlot holds them in list order, the order of
    // their slots, and is taken over (left with the storage of the last build).
    void Build(std::vector<RLObject*>& agentsBySlot, const SpatialGrid& grid);
    void Clear();

    // An agent moved from `from` (the grid already knows its new position).
    void Moved(RLObject& agent, Vector2D from);
    // Recomputes what the moves since the last call changed.
    void Settle();

    // The group holding the agent, leader first.
    const Group& GroupOf(const RLObject& agent) const;
    RLObject& Agent(int slot) { return *agents_[slot]; }
    std::size_t AgentCount() const { return agents_.size(); }
    const RLObject& Agent(int slot) const { return *agents_[slot]; }

private:
    bool IsLeader(int slot) const { return claim_[slot] == slot; }
    void Push(int slot);
    // Pushes every current leader in (after, before), exclusive, within range of p.
    void PushLeadersNear(Vector2D p, int after, int before);
    // The group slot would lead now: itself, then the first eight later agents within
    // range that no earlier leader holds.
    void ComputeGroup(int leader, Group& group);
    void Process(int slot);

    const SpatialGrid* grid_ = nullptr;
    std::vector<RLObject*> agents_;       // by slot, in list order
    std::vector<int> claim_;              // the slot of each agent's leader, -1 while ungrouped
    std::vector<Group> groups_;  // by leader slot: the group, leader first
    std::priority_queue<int, std::vector<int>, std::greater<int>> pending_;
    std::vector<char> queued_;
    std::vector<int> scratch_;  // the candidates of one ComputeGroup
    Group nextGroup_;
};

}  // namespace ecosim
