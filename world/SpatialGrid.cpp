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
    const int columns = std::max(1, width / kCellSize + 1);
    const int rows = std::max(1, height / kCellSize + 1);
    if (columns != columns_ || rows != rows_ || cells_.empty()) {
        columns_ = columns;
        rows_ = rows;
        cells_.assign(static_cast<std::size_t>(columns_) * rows_, {});
        usedCells_.clear();
    } else {
        for (const int cell : usedCells_) cells_[cell].clear();
        usedCells_.clear();
    }
    for (const auto& object : objects) {
        RLObject& o = *object;
        const int cell = CellOf(o.position);
        if (cells_[cell].empty()) usedCells_.push_back(cell);
        cells_[cell].push_back(
            {o.position, o.index.listIndex, o.index.agentSlot, o.objectId, o.kind, &o});
        o.index.cell = cell;
        o.index.position = o.position;
    }
}

void SpatialGrid::Refresh(RLObject& object) {
    auto& old = cells_[object.index.cell];
    const auto at = std::find_if(old.begin(), old.end(),
                                 [&](const Entry& e) { return e.object == &object; });
    Entry entry = *at;
    entry.position = object.position;
    object.index.position = object.position;
    const int cell = CellOf(object.position);
    if (cell == object.index.cell) {
        *at = entry;
        return;
    }
    *at = old.back();
    old.pop_back();
    if (cells_[cell].empty()) usedCells_.push_back(cell);
    cells_[cell].push_back(entry);
    object.index.cell = cell;
}

}  // namespace ecosim
