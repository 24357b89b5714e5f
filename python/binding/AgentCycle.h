#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "ecosystem/Ecosystem.h"
#include "python/binding/Decision.h"

namespace ecosim::python {

// One "external" world with a tick budget, its agents selected one at a time as
// ecosim.Environment selects them (PettingZoo's agent-by-agent order): each leader at its
// decision, in the world's order; after a main tick the agents that died, in the order of
// the agent list, to be passed; at the budget every agent, truncated, in that order. Plain
// C++, so that many cycles can run on threads of their own while Python waits.
class AgentCycle {
public:
    enum class Selected : std::int8_t { Decision, Terminated, Truncated, Nothing };

    // Takes a started world and runs it to its first selection.
    AgentCycle(std::unique_ptr<Ecosystem> ecosystem, long long ticks);
    ~AgentCycle();
    AgentCycle(const AgentCycle&) = delete;
    AgentCycle& operator=(const AgentCycle&) = delete;

    // Gives the selected agent's decision (Selected::Decision), or passes the selected agent
    // that is done (it leaves the agents), then runs to the next selection. A decision the
    // state does not offer throws std::invalid_argument, changing nothing.
    void Decide(const ExternalDecision& decision);
    void Pass();

    Selected Kind() const { return kind_; }
    // The selected agent's id, and for a decision the agent itself.
    int AgentId() const { return selected_; }
    const Agent* Deciding() const { return ecosystem_->PendingDecision(); }
    // What a done agent is observed as: as it left the world, or as it stands at the budget.
    const AgentView& DoneView() const { return doneView_; }
    // The run has ended: its budget spent and every agent passed.
    bool Ended() const { return kind_ == Selected::Nothing; }

    Ecosystem& GetEcosystem() { return *ecosystem_; }
    const Ecosystem& GetEcosystem() const { return *ecosystem_; }

private:
    enum class Status : std::int8_t { Live, Terminated, Truncated };
    void GoOn();
    // After a main tick: the agents that left are terminated, those born join; true when a
    // done agent is selected.
    bool TickEnded();
    bool SelectFirstDone();
    void Join();

    std::unique_ptr<Ecosystem> ecosystem_;
    long long ticks_;
    std::vector<int> agents_;      // the live agents' ids as the environment lists them
    std::vector<Status> status_;   // of each, in the same order
    int done_ = 0;                 // agents terminated or truncated, not yet passed
    int unseenId_ = 0;             // the first object id not yet looked at for a birth
    std::vector<AgentView> departed_;  // removed from the world since the last tick's end
    std::unordered_map<int, AgentView> lastViews_;  // of the terminated agents
    Selected kind_ = Selected::Nothing;
    int selected_ = -1;
    AgentView doneView_;
};

}  // namespace ecosim::python
