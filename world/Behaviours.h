#pragma once

#include <cstdint>

#include "common/Vector2D.h"

namespace ecosim {

class World;
struct EdgeFlags;
struct Perception;

// Headings 0..7, clockwise from up; y grows downwards.
Vector2D HeadingStep(std::uint8_t heading);
// The heading of the move from `from` to `to`; unchanged when they are equal.
void HeadingFromMove(Vector2D from, Vector2D to, std::uint8_t& heading);
// One step anticlockwise with probability 0.1 (u < 0.1), clockwise when u >= 0.9.
void TurnHeading(std::uint8_t& heading, double u);

// The agent's behaviour routines. They keep no state: each works on the parts of the
// agent it is given and returns the behaviour code it performed. Routines that move test
// the world's bounds and report a forbidden move through the edge flags.
class BehaviourRoutines {
public:
    explicit BehaviourRoutines(World& world) : world_(world) {}

    std::uint8_t Recharge(double& energy);
    std::uint8_t Shutdown(double& energy);
    std::uint8_t Search(Vector2D& position, std::uint8_t& heading, const Perception& p,
                        double& energy, EdgeFlags& edges);
    std::uint8_t RapidSearch(Vector2D& position, std::uint8_t& heading, const Perception& p,
                             double& energy, EdgeFlags& edges);
    std::uint8_t Hide(double& energy);
    std::uint8_t Undesirable(double& energy);
    std::uint8_t Flee(Vector2D& position, std::uint8_t& heading, const Perception& p,
                      double& energy, EdgeFlags& edges);
    std::uint8_t ShelterHighWinds(Vector2D& position, std::uint8_t& heading, const Perception& p,
                                  double& energy);
    std::uint8_t InspectTower(double& energy);
    std::uint8_t ReportEmf(double& energy);
    // Works on the agent's own perception: arriving sets atTower, visitedTower, towerExit.
    std::uint8_t ApproachTower(Vector2D& position, std::uint8_t& heading, Perception& p,
                               double& energy);
    std::uint8_t LeaveTower(Vector2D& position, Perception& p, double& energy);

    // Movement primitives.
    void SearchStep(Vector2D& position, std::uint8_t& heading, const Perception& p,
                    EdgeFlags& edges);
    void FollowLeaderStep(Vector2D& position, std::uint8_t& heading, const Perception& p,
                          EdgeFlags& edges);

private:
    World& world_;
};

}  // namespace ecosim
