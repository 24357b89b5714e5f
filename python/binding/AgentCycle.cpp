/*
 * Runs a world as a loop that halts wherever an outside caller must act. GoOn starts main ticks
 * and stops at a pending decision; Decide resumes that tick, and when it is over TickEnded turns
 * removals into done agents and births into new entries. Pass takes the done agents off one at a
 * time, and GoOn starts another tick only when none is left. agents_ and status_ are parallel and
 * done_ counts the entries that are not Live, so the three have to change together.
 */
#include "python/binding/AgentCycle.h"

#include <algorithm>
#include <stdexcept>

#include "ecosystem/TickLoop.h"
#include "world/Agent.h"

namespace ecosim::python {
namespace {

const TickLoopHooks kNoHooks{};

}  // namespace

AgentCycle::AgentCycle(std::unique_ptr<Ecosystem> ecosystem, long long ticks)
    : ecosystem_(std::move(ecosystem)), ticks_(ticks) {
    // Registered before the first tick so that its removals are seen too. The view is taken inside
    // the callback, as the agent leaves, and kept until TickEnded.
    ecosystem_->GetWorld().ObserveRemovals([this](const RLObject& object) {
        if (const auto* agent = dynamic_cast<const Agent*>(&object)) departed_.push_back(ViewOf(*agent));
    });
    Join();
    GoOn();
}

// The observer captures this, so it is detached before the members it writes to are destroyed.
AgentCycle::~AgentCycle() { ecosystem_->GetWorld().ObserveRemovals(nullptr); }

void AgentCycle::Decide(const ExternalDecision& decision) {
    if (kind_ != Selected::Decision) throw std::logic_error("no decision is selected");
    if (ecosystem_->ResumeMainTick(decision.behaviour, decision.report) != nullptr) {
        selected_ = ecosystem_->PendingDecision()->objectId;
        return;
    }
    AfterMainTick(*ecosystem_, kNoHooks);
    if (!TickEnded()) GoOn();
}

void AgentCycle::Pass() {
    if (kind_ != Selected::Terminated && kind_ != Selected::Truncated) {
        throw std::logic_error("no agent that is done is selected");
    }
    const auto place = std::find(agents_.begin(), agents_.end(), selected_) - agents_.begin();
    agents_.erase(agents_.begin() + place);
    status_.erase(status_.begin() + place);
    lastViews_.erase(selected_);
    --done_;
    if (!SelectFirstDone()) GoOn();
}

void AgentCycle::GoOn() {
    while (ecosystem_->MainTicks() < ticks_) {
        if (const Agent* pending = ecosystem_->BeginMainTick()) {
            kind_ = Selected::Decision;
            selected_ = pending->objectId;
            return;
        }
        AfterMainTick(*ecosystem_, kNoHooks);
        if (TickEnded()) return;
    }
    // The budget is spent: every agent is truncated, and the records are written out.
    ecosystem_->FlushRecords();
    // done_ is 0 here, so only Live entries are overwritten. Once the last truncated agent is
    // passed, GoOn gets here again with agents_ empty, done_ stays 0 and the kind becomes Nothing.
    std::fill(status_.begin(), status_.end(), Status::Truncated);
    done_ = static_cast<int>(agents_.size());
    if (!SelectFirstDone()) {
        kind_ = Selected::Nothing;
        selected_ = -1;
    }
}

bool AgentCycle::TickEnded() {
    for (AgentView& view : departed_) {
        const auto place = std::find(agents_.begin(), agents_.end(), view.id);
        if (place == agents_.end()) continue;  // born and killed in one tick: never known
        status_[static_cast<std::size_t>(place - agents_.begin())] = Status::Terminated;
        ++done_;
        lastViews_[view.id] = view;
    }
    departed_.clear();
    if (ecosystem_->GetWorld().ObjectCounter() != unseenId_) Join();
    return SelectFirstDone();
}

bool AgentCycle::SelectFirstDone() {
    if (done_ == 0) return false;
    const auto first = std::find_if(status_.begin(), status_.end(),
                                    [](Status s) { return s != Status::Live; });
    const std::size_t place = static_cast<std::size_t>(first - status_.begin());
    selected_ = agents_[place];
    if (*first == Status::Terminated) {
        kind_ = Selected::Terminated;
        doneView_ = lastViews_.at(selected_);
        return true;
    }
    kind_ = Selected::Truncated;
    // A truncated agent is still in the world, so its view is read now; lastViews_ holds only
    // terminated ones.
    for (const auto& object : ecosystem_->GetWorld().Objects()) {
        if (object->objectId == selected_) {
            doneView_ = ViewOf(static_cast<const Agent&>(*object));
            break;
        }
    }
    return true;
}

// New agents come at the end of the world's list, in the order of their ids.
void AgentCycle::Join() {
    const World& world = ecosystem_->GetWorld();
    for (const auto& object : world.Objects()) {
        // With unseenId_ at 12 and a counter of 15, ids below 12 are skipped and 15 becomes the
        // next mark.
        if (object->objectId < unseenId_ || object->kind != ObjectKind::Agent) continue;
        agents_.push_back(object->objectId);
        status_.push_back(Status::Live);
    }
    unseenId_ = world.ObjectCounter();
}

}  // namespace ecosim::python
