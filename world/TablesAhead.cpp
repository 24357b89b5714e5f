#include "world/TablesAhead.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "ethogram/EthogramTable.h"
#include "world/Agent.h"
#include "world/ControllerKinds.h"
#include "world/World.h"

namespace ecosim {

void MeasureTablesAhead(World& world, bool tickEndsEpisode) {
    WorkerPool& pool = world.Workers();
    DataFolder& folder = world.Folder();
    const auto& objects = world.Objects();
    // In a smaller world the pass over the objects, split or not, costs more than it saves.
    if (!pool.Splits(objects.size(), WorldIndex::kLeastObjectsSplit) ||
        folder.Mode() != RecordMode::Buffered) {
        return;
    }
    // The swarm numbers whose files are read at this tick: a leader records an episode end
    // at its step when it led a swarm at its last one and an episode has ended since; both
    // are as the tick begins until its own step.
    const std::size_t grain = pool.Grain(objects.size());
    std::vector<std::vector<int>> found((objects.size() + grain - 1) / grain);
    pool.ForEachRange(objects.size(), grain, [&](std::size_t begin, std::size_t end, int) {
        std::vector<int>& swarms = found[begin / grain];
        for (std::size_t i = begin; i < end; ++i) {
            if (objects[i]->kind != ObjectKind::Agent) continue;
            const auto& agent = static_cast<const Agent&>(*objects[i]);
            const Perception& p = agent.perception;
            if (p.isLeader && p.inSwarm && (agent.episodeEnded || tickEndsEpisode) &&
                KeepsOf(agent.controllerKind).readsEthogram) {
                swarms.push_back(p.swarmNumber);
            }
        }
    });
    std::vector<int> swarms;
    for (const auto& list : found) swarms.insert(swarms.end(), list.begin(), list.end());
    std::sort(swarms.begin(), swarms.end());
    swarms.erase(std::unique(swarms.begin(), swarms.end()), swarms.end());

    // Each file's rows as they wait now, measured by the threads, kept with the rows.
    struct Ahead {
        RecordFileName name;
        DataFolder::KeptRows rows;
        std::shared_ptr<const RowsEvaluation> evaluation;
    };
    std::vector<Ahead> ahead;
    for (const int swarm : swarms) {
        const RecordFileName name = EthogramRecordName(swarm);
        const DataFolder::KeptRows rows = folder.PeekRows(name, EthogramTable::kMaxTableBytes);
        if (rows.numbers != nullptr) ahead.push_back({name, rows, nullptr});
    }
    pool.ForEachRange(ahead.size(), 1, [&](std::size_t begin, std::size_t end, int) {
        for (std::size_t i = begin; i < end; ++i) {
            ahead[i].evaluation = EthogramTable::EvaluateAhead(*ahead[i].rows.numbers);
        }
    });
    for (Ahead& a : ahead) folder.AttachEvaluation(a.name, a.rows.stamp, std::move(a.evaluation));
}

}  // namespace ecosim
