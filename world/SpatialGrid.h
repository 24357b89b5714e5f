#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "common/Types.h"
#include "common/Vector2D.h"

namespace ecosim {

class RLObject;

// A uniform grid over the world of cells 100 pixels wide, each listing the objects whose
// position lies in it; positions outside the world fall into the border cells. Each entry
// carries what the queries test (position, kind, id, list index, agent slot), so that a
// query reads the cells alone and reaches an object only to ask it more. Queries visit the
// entries of the cells that overlap a square around a point, in no particular order:
// callers that need list order rank by listIndex.
//
// Built once per tick as one array sorted by cell, so that the cells of a row lie side by
// side in memory. An object that moves to another cell during the tick leaves its slot in
// the built array (the cell's last entry takes it) and joins the new cell's spill list.
class SpatialGrid {
public:
    // Twice the sensing range: a query of 50 pixels then reads about four cells, not nine,
    // and the cells' scattered storage costs more than the extra entries tested.
    static constexpr int kCellSize = 100;

    struct Entry {
        Vector2D position;
        int listIndex;
        int agentSlot;  // -1 for towers and adversaries
        int objectId;
        ObjectKind kind;
        RLObject* object;
    };

    // Indexes objects at their current positions, in steps that the caller's passes over
    // the objects do: Begin for a world of width x height and `objects` objects; for each
    // object, Count of its cell (one thread) and Set of its entry by list index (any thread,
    // each index once); then Finish before the first query.
    void Begin(int width, int height, std::size_t objects);
    int CellOf(Vector2D p) const { return Row(p.y) * columns_ + Column(p.x); }
    void Count(int cell) { ++cells_[cell].count; }
    void Set(std::size_t listIndex, int cell, const Entry& entry) { added_[listIndex] = {cell, entry}; }
    void Finish();
    // Keeps the entry of an object at its current position.
    void Refresh(RLObject& object);


    // Calls f(const Entry&) for every entry in the cells that hold points within `reach`
    // pixels of centre on each axis.
    template <class F>
    void ForEachNear(Vector2D centre, int reach, F&& f) const {
        const int x0 = Column(centre.x - reach), x1 = Column(centre.x + reach);
        const int y0 = Row(centre.y - reach), y1 = Row(centre.y + reach);
        for (int y = y0; y <= y1; ++y) {
            const Cell* row = cells_.data() + static_cast<std::size_t>(y) * columns_;
            for (int x = x0; x <= x1; ++x) {
                const Cell& cell = row[x];
                const Entry* built = entries_.data() + cell.first;
                for (int i = 0; i < cell.count; ++i) f(built[i]);
                if (cell.spill >= 0) {
                    for (const Entry& e : spills_[cell.spill]) f(e);
                }
            }
        }
    }

private:
    struct Cell {
        int first = 0;   // the cell's entries in entries_: [first, first + count)
        int count = 0;
        int spill = -1;  // its list in spills_, once an object moved in during the tick
    };

    int Column(int x) const;
    int Row(int y) const;
    Entry* Find(Cell& cell, const RLObject& object);
    void Remove(Cell& cell, Entry* entry);
    void Insert(Cell& cell, const Entry& entry);

    int columns_ = 1;
    int rows_ = 1;
    std::vector<Cell> cells_;
    std::vector<Entry> entries_;
    std::vector<std::pair<int, Entry>> added_;  // cell and entry, in list order, until Finish
    // Lists kept between ticks, so their storage is reused; the first usedSpills_ are live.
    std::vector<std::vector<Entry>> spills_;
    int usedSpills_ = 0;
};

}  // namespace ecosim
