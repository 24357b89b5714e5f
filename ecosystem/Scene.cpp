#include <algorithm>
#include <vector>

#include "ecosystem/Ecosystem.h"
#include "world/RLObject.h"

namespace ecosim {
namespace {

// Joins the towers of each column by vertical lines, columns in the order of their first
// tower in the list; towers sharing an x by chance join the same line.
void DrawTowerLines(const World& world, Canvas& canvas) {
    std::vector<int> columns;
    for (const auto& o : world.Objects()) {
        if (o->kind != ObjectKind::Tower) continue;
        if (std::find(columns.begin(), columns.end(), o->position.x) == columns.end()) {
            columns.push_back(o->position.x);
        }
    }
    for (const int x : columns) {
        std::vector<int> rows;
        for (const auto& o : world.Objects()) {
            if (o->kind == ObjectKind::Tower && o->position.x == x) rows.push_back(o->position.y);
        }
        std::sort(rows.begin(), rows.end());
        for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
            canvas.MoveTo(x, rows[i]);
            canvas.LineTo(x, rows[i + 1]);
        }
    }
}

}  // namespace

void Ecosystem::DrawScene(Canvas& canvas, const DisplayOptions& display) {
    canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
    for (const auto& object : world_.Objects()) {
        object->DrawBody(canvas);
        if (display.showEnergy) object->DrawEnergy(canvas);
        if (display.showSensors) object->DrawSensor(canvas);
    }
    DrawTowerLines(world_, canvas);
}

}  // namespace ecosim
