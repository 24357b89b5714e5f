/*
 * Marks an object as a tower and draws it as a square centred on its position.
 */
#include "world/Tower.h"

namespace ecosim {

Tower::Tower(World& world, Vector2D position_, int radius_, int objectId_)
    : RLObject(world, position_, radius_, objectId_) {
    kind = ObjectKind::Tower;
    colour = clMaroon;
}

void Tower::DrawBody(Canvas& canvas) {
    const Colour saved = canvas.BrushColour();
    canvas.SetBrushColour(colour);
    canvas.Rectangle(position.x - radius, position.y - radius, position.x + radius,
                     position.y + radius);
    // The canvas is shared, so the caller's brush colour is put back.
    canvas.SetBrushColour(saved);
}

}  // namespace ecosim
