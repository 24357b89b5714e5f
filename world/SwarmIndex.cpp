#include "world/SwarmIndex.h"

#include <algorithm>

#include "world/RLObject.h"
#include "world/SpatialGrid.h"

namespace ecosim {
namespace {

bool InRange(Vector2D a, Vector2D b) { return Distance(a, b) < SwarmIndex::kRange; }

}  // namespace

void SwarmIndex::Clear() {
    agents_.clear();
    claim_.clear();
    groups_.clear();
    queued_.clear();
    while (!pending_.empty()) pending_.pop();
}

void SwarmIndex::Build(std::vector<RLObject*>& agentsBySlot, const SpatialGrid& grid) {
    Clear();
    grid_ = &grid;
    agents_.swap(agentsBySlot);
    const std::size_t n = agents_.size();
    claim_.assign(n, -1);
    groups_.assign(n, {});
    queued_.assign(n, 0);
    for (int slot = 0; slot < static_cast<int>(n); ++slot) {
        if (claim_[slot] >= 0) continue;
        Group& group = groups_[slot];
        ComputeGroup(slot, group);
        for (const int member : group) claim_[member] = slot;
    }
}

const SwarmIndex::Group& SwarmIndex::GroupOf(const RLObject& agent) const {
    return groups_[claim_[agent.index.agentSlot]];
}

void SwarmIndex::ComputeGroup(int leader, Group& group) {
    std::vector<int>& candidates = scratch_;
    candidates.clear();
    const Vector2D centre = agents_[leader]->position;
    grid_->ForEachNear(centre, kRange, [&](const SpatialGrid::Entry& o) {
        const int slot = o.agentSlot;
        if (slot <= leader) return;
        // Held by an earlier leader: not available. Held by this one or a later one: the
        // greedy order hands it to this leader first.
        if (claim_[slot] >= 0 && claim_[slot] < leader) return;
        if (InRange(o.position, centre)) candidates.push_back(slot);
    });
    std::sort(candidates.begin(), candidates.end());
    group.clear();
    group.push_back(leader);
    for (std::size_t i = 0; i < candidates.size() && group.size() < kMaxMembers; ++i) {
        group.push_back(candidates[i]);
    }
}

void SwarmIndex::Push(int slot) {
    if (queued_[slot]) return;
    queued_[slot] = 1;
    pending_.push(slot);
}

void SwarmIndex::PushLeadersNear(Vector2D p, int after, int before) {
    grid_->ForEachNear(p, kRange, [&](const SpatialGrid::Entry& o) {
        const int slot = o.agentSlot;
        if (slot < 0 || slot <= after || slot >= before) return;
        if (IsLeader(slot) && InRange(o.position, p)) Push(slot);
    });
}

void SwarmIndex::Moved(RLObject& agent, Vector2D from) {
    const int slot = agent.index.agentSlot;
    if (slot < 0) return;
    const Vector2D to = agent.position;
    // A leader's own group is measured from it.
    if (IsLeader(slot)) Push(slot);
    // Only an earlier leader for which the agent came into or went out of range can group
    // differently now: for the others every candidate stands as before.
    auto flipped = [&](const SpatialGrid::Entry& o) {
        const int other = o.agentSlot;
        if (other < 0 || other >= slot || !IsLeader(other)) return;
        if (InRange(o.position, from) != InRange(o.position, to)) Push(other);
    };
    const int apart = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
    if (apart <= SpatialGrid::kCellSize) {
        grid_->ForEachNear(from, kRange + apart, flipped);
    } else {  // a wrap to the other side of the world
        grid_->ForEachNear(from, kRange, flipped);
        grid_->ForEachNear(to, kRange, flipped);
    }
}

void SwarmIndex::Settle() {
    // Slots are processed in list order; processing one only ever queues later slots, so
    // every group before the current slot is final.
    while (!pending_.empty()) {
        const int slot = pending_.top();
        pending_.pop();
        Process(slot);
        queued_[slot] = 0;
    }
}

void SwarmIndex::Process(int slot) {
    Group& old = groups_[slot];
    const int holder = claim_[slot];
    if (holder >= 0 && holder < slot) {
        // Held by an earlier leader: if it led a group, that group is gone, and its members
        // are free for the leaders between it and them, or to lead themselves.
        for (std::size_t i = 1; i < old.size(); ++i) {
            const int member = old[i];
            if (claim_[member] != slot) continue;
            claim_[member] = -1;
            Push(member);
            PushLeadersNear(agents_[member]->position, slot, member);
        }
        old.clear();
        return;
    }
    // It leads.
    Group& group = nextGroup_;
    ComputeGroup(slot, group);
    claim_[slot] = slot;
    for (std::size_t i = 1; i < group.size(); ++i) {
        const int joined = group[i];
        if (std::find(old.begin() + (old.empty() ? 0 : 1), old.end(), joined) != old.end()) continue;
        const int previous = claim_[joined];
        if (previous == joined) {
            Push(joined);  // it led a group, which now dissolves
        } else if (previous >= 0) {
            auto& theirs = groups_[previous];
            theirs.erase(std::find(theirs.begin(), theirs.end(), joined));
            Push(previous);  // that group may now take another agent
        }
        claim_[joined] = slot;
    }
    for (std::size_t i = 1; i < old.size(); ++i) {
        const int left = old[i];
        if (std::find(group.begin() + 1, group.end(), left) != group.end()) continue;
        if (claim_[left] != slot) continue;
        claim_[left] = -1;
        Push(left);
        PushLeadersNear(agents_[left]->position, slot, left);
    }
    std::swap(old, group);
}

}  // namespace ecosim
