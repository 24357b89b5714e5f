/*
 * Moves and draws the hunter. Each step senses into perception, then either chases the nearest
 * agent seen or wanders; both movers clear edgeFlags, test each axis on its own and write position
 * once at the end. A move that would reach or pass a border is dropped for that axis and leaves
 * only its flag.
 */
#include "world/Adversary.h"

#include "world/Behaviours.h"
#include "world/Drawing.h"
#include "world/Sensing.h"
#include "world/World.h"

namespace ecosim {
namespace {

// At most 3 pixels, exactly the gap when it is smaller.
int ChaseStep(int gap) { return gap >= 1 && gap <= 3 ? gap : 3; }

}  // namespace

Adversary::Adversary(World& world, Vector2D position_, int radius_, int objectId_)
    : RLObject(world, position_, radius_, objectId_),
      sensor(std::make_unique<SensorObject>(objectId_, ObjectKind::Adversary, kSensorRange)) {
    kind = ObjectKind::Adversary;
    heading = static_cast<std::uint8_t>(world.Rng().RandomInt() % 8);
    colour = clBlack;
}

void Adversary::Step() {
    Sense(GetWorld(), *this, *sensor, position, perception);
    if (perception.agentSeen) {
        Chase(perception.nearestAgent);
    } else {
        Wander();
    }
}

// From x = 10, a target at 8 gives a step of 2 and lands on it, while a target at 0 gives 3 and
// ends at 7. From x = 3 that step would reach 0, so x stays and crossedLeft is set.
void Adversary::Chase(Vector2D target) {
    const World& world = GetWorld();
    edgeFlags.Clear();
    const Vector2D old = position;
    int x = position.x;
    int y = position.y;
    if (target.x < x) {
        const int s = ChaseStep(x - target.x);
        if (x - s > 0) x -= s; else edgeFlags.crossedLeft = true;
    } else if (target.x > x) {
        const int s = ChaseStep(target.x - x);
        if (x + s < world.Width()) x += s; else edgeFlags.crossedRight = true;
    }
    if (target.y < y) {
        const int s = ChaseStep(y - target.y);
        if (y - s > 0) y -= s; else edgeFlags.crossedTop = true;
    } else if (target.y > y) {
        const int s = ChaseStep(target.y - y);
        if (y + s < world.Height()) y += s; else edgeFlags.crossedBottom = true;
    }
    // Works from the move really made, so an axis held back by a border adds nothing to the
    // heading.
    HeadingFromMove(old, {x, y}, heading);
    position = {x, y};
}

void Adversary::Wander() {
    World& world = GetWorld();
    edgeFlags.Clear();
    // Takes one random number per call, so an extra draw here shifts the world's later ones.
    TurnHeading(heading, world.Rng().UniformUnit());
    int x = position.x;
    int y = position.y;
    const Vector2D step = HeadingStep(heading);
    if (step.y < 0) {
        if (y - 3 > 0) y -= 3; else edgeFlags.crossedTop = true;
    } else if (step.y > 0) {
        if (y + 3 < world.Height()) y += 3; else edgeFlags.crossedBottom = true;
    }
    if (step.x > 0) {
        if (x + 3 < world.Width()) x += 3; else edgeFlags.crossedRight = true;
    } else if (step.x < 0) {
        if (x - 3 > 0) x -= 3; else edgeFlags.crossedLeft = true;
    }
    position = {x, y};
}

void Adversary::DrawBody(Canvas& canvas) {
    const Colour saved = canvas.BrushColour();
    canvas.SetBrushColour(colour);
    canvas.Ellipse(position.x - radius, position.y - radius, position.x + radius,
                   position.y + radius);
    canvas.SetBrushColour(saved);
}

void Adversary::DrawSensor(Canvas& canvas) { DrawRangeCircle(canvas, position, kSensorRange); }

}  // namespace ecosim
