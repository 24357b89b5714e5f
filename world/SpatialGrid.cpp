/*
 * Sorts a tick's objects into cells and keeps their entries current as they move. Finish packs the
 * entries into one array with a fixed start for each cell; after that a cell's share of the array
 * can only shrink, and arrivals go to a spill list the cell takes on first need. Refresh relies on
 * the object's index.cell naming the cell that holds its entry, so it updates both together.
 */
#include "world/SpatialGrid.h"

#include <algorithm>

#include "world/RLObject.h"

namespace ecosim {
namespace {

// Rounds down for negative a too, with b above 0: -150 by 100 gives -2, where plain division gives
// -1.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

int SpatialGrid::Column(int x) const { return std::clamp(FloorDiv(x, kCellSize), 0, columns_ - 1); }
int SpatialGrid::Row(int y) const { return std::clamp(FloorDiv(y, kCellSize), 0, rows_ - 1); }

void SpatialGrid::Begin(int width, int height, std::size_t objects) {
    columns_ = std::max(1, width / kCellSize + 1);
    rows_ = std::max(1, height / kCellSize + 1);
    cells_.assign(static_cast<std::size_t>(columns_) * rows_, Cell{});
    // Frees every spill list for reuse without releasing its storage; the fresh cells no longer
    // refer to any.
    usedSpills_ = 0;
    added_.resize(objects);
}

void SpatialGrid::Finish() {
    // A counting sort by cell: the counts become starts, then the entries are placed in the
    // order they were added.
    int first = 0;
    // Counts 2, 0, 3 become starts 0, 2, 2. Each count restarts at 0 to serve as the fill position
    // below and ends at its old value.
    for (Cell& cell : cells_) {
        cell.first = first;
        first += cell.count;
        cell.count = 0;
    }
    entries_.resize(added_.size());
    for (const auto& [cellIndex, entry] : added_) {
        Cell& cell = cells_[cellIndex];
        entries_[cell.first + cell.count++] = entry;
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
    // The last live entry fills the gap, so order within a cell is not kept.
    if (entry >= built && entry < built + cell.count) {
        *entry = built[--cell.count];
        return;
    }
    std::vector<Entry>& spill = spills_[cell.spill];
    *entry = spill.back();
    spill.pop_back();
}

void SpatialGrid::Insert(Cell& cell, const Entry& entry) {
    if (cell.spill < 0) {
        if (usedSpills_ == static_cast<int>(spills_.size())) spills_.emplace_back();
        cell.spill = usedSpills_++;
        // A reused list may still hold an earlier tick's entries.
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
    // Copied before Remove, which overwrites the slot `at` points to.
    Entry entry = *at;
    entry.position = object.position;
    Remove(old, at);
    Insert(cells_[cell], entry);
    object.index.cell = cell;
}

}  // namespace ecosim
