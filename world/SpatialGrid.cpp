#include "world/SpatialGrid.h"

#include <algorithm>

#include "world/RLObject.h"

namespace ecosim {
namespace {

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

int SpatialGrid::Column(int x) const { return std::clamp(FloorDiv(x, kCellSize), 0, columns_ - 1); }
int SpatialGrid::Row(int y) const { return std::clamp(FloorDiv(y, kCellSize), 0, rows_ - 1); }

void SpatialGrid::Build(const std::vector<std::unique_ptr<RLObject>>& objects, int width,
                        int height) {
    columns_ = std::max(1, width / kCellSize + 1);
    rows_ = std::max(1, height / kCellSize + 1);
    cells_.assign(static_cast<std::size_t>(columns_) * rows_, Cell{});
    usedSpills_ = 0;
    // A counting sort by cell: count, turn the counts into starts, then place in list order.
    for (const auto& object : objects) {
        RLObject& o = *object;
        o.index.cell = CellOf(o.position);
        ++cells_[o.index.cell].count;
    }
    int first = 0;
    for (Cell& cell : cells_) {
        cell.first = first;
        first += cell.count;
        cell.count = 0;
    }
    entries_.resize(objects.size());
    for (const auto& object : objects) {
        RLObject& o = *object;
        Cell& cell = cells_[o.index.cell];
        entries_[cell.first + cell.count++] = {o.position, o.index.listIndex, o.index.agentSlot,
                                               o.objectId, o.kind, &o};
        o.index.position = o.position;
    }
}

SpatialGrid::Entry* SpatialGrid::Find(Cell& cell, const RLObject& object) {
    Entry* const built = entries_.data() + cell.first;
    for (int i = 0; i < cell.count; ++i) {
        if (built[i].object == &object) return &built[i];
    }
    if (cell.spill >= 0) {
        for (Entry& e : spills_[cell.spill]) {
            if (e.object == &object) return &e;
        }
    }
    return nullptr;  // unreachable: every object has its entry
}

void SpatialGrid::Remove(Cell& cell, Entry* entry) {
    Entry* const built = entries_.data() + cell.first;
    if (entry >= built && entry < built + cell.count) {
        *entry = built[--cell.count];
        return;
    }
    std::vector<Entry>& spill = spills_[cell.spill];
    *entry = spill.back();
    spill.pop_back();
}

void SpatialGrid::Add(Cell& cell, const Entry& entry) {
    if (cell.spill < 0) {
        if (usedSpills_ == static_cast<int>(spills_.size())) spills_.emplace_back();
        cell.spill = usedSpills_++;
        spills_[cell.spill].clear();
    }
    spills_[cell.spill].push_back(entry);
}

void SpatialGrid::Refresh(RLObject& object) {
    Cell& old = cells_[object.index.cell];
    Entry* const at = Find(old, object);
    object.index.position = object.position;
    const int cell = CellOf(object.position);
    if (cell == object.index.cell) {
        at->position = object.position;
        return;
    }
    Entry entry = *at;
    entry.position = object.position;
    Remove(old, at);
    Add(cells_[cell], entry);
    object.index.cell = cell;
}

}  // namespace ecosim
