#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "common/Canvas.h"
#include "common/Colour.h"
#include "common/Types.h"
#include "common/Vector2D.h"

namespace ecosim {

class World;
class RLObject;

// Set by an object's own movement when a move would have left the world through that
// edge; the clock's edge wrap acts on them until a later movement clears them.
struct EdgeFlags {
    bool crossedTop = false;
    bool crossedBottom = false;
    bool crossedLeft = false;
    bool crossedRight = false;

    void Clear() { *this = EdgeFlags{}; }
    bool Any() const { return crossedTop || crossedBottom || crossedLeft || crossedRight; }

    template <class A>
    void Fields(A& a) {
        a(crossedTop, crossedBottom, crossedLeft, crossedRight);
    }
};

// An object's last sensing and swarm data.
struct Perception {
    bool adversarySeen = false;
    bool agentSeen = false;
    bool towerSeen = false;  // for a leader also: one of its members saw one
    bool isLeader = false;
    bool atTower = false;  // arrived at a tower and not left it
    bool inSwarm = false;  // the swarm has at least two members
    Vector2D nearestAdversary;
    Vector2D nearestAgent;
    Vector2D leaderPosition;
    Vector2D nearestTower;
    Vector2D towerExit;     // side point chosen on arriving at a tower
    Vector2D visitedTower;  // the tower arrived at last
    double swarmEnergy = 0.0;  // mean energy of the swarm's members
    std::uint8_t leaderBehaviour = 0;
    int leaderId = 0;
    int swarmNumber = 0;  // the number in the names of the swarm's run-record files

    template <class A>
    void Fields(A& a) {
        a(adversarySeen, agentSeen, towerSeen, isLeader, atTower, inSwarm, nearestAdversary,
          nearestAgent, leaderPosition, nearestTower, towerExit, visitedTower, swarmEnergy,
          leaderBehaviour, leaderId, swarmNumber);
    }
};

// The sensing device: its owner is never sensed, and `members` is the owner's swarm as
// last formed, leader first (not owning, valid until the next sensing).
struct SensorObject {
    SensorObject(int ownerId_, ObjectKind ownerKind_, int range_)
        : ownerId(ownerId_), range(range_), ownerKind(ownerKind_) {}

    int ownerId;
    int range;  // pixels: 50 for agents, 75 for adversaries
    ObjectKind ownerKind;
    std::vector<RLObject*> members;
};

// The base of everything in the world: agents, towers and adversaries.
class RLObject {
public:
    RLObject(World& world, Vector2D position, int radius, int objectId);
    virtual ~RLObject() = default;
    RLObject(const RLObject&) = delete;
    RLObject& operator=(const RLObject&) = delete;

    virtual std::uint8_t CurrentBehaviour() const { return behaviour::kNone; }
    virtual bool IsVulnerable() const { return true; }
    virtual Colour CurrentColour() { return colour; }
    virtual void Step() {}
    // The step, or its first part when a choice made outside the world is to come next:
    // then true (only an agent asks for one; it completes its step when given it).
    virtual bool StepUntilChoice() {
        Step();
        return false;
    }
    virtual void DrawBody(Canvas&) {}
    virtual void DrawEnergy(Canvas&) {}
    virtual void DrawSensor(Canvas&) {}

    double Energy() const { return energy; }
    int ObjectId() const { return objectId; }
    int Radius() const { return radius; }
    ObjectKind Kind() const { return kind; }

    void SetEnvironment(EnvironmentFlags flags) { environment = flags; }
    void MarkEpisodeEnded() { episodeEnded = true; }
    void Kill() { energy = 0.0; }
    // The edge flags in the order top, right, bottom, left; true when any is set.
    bool EdgeCrossings(bool& top, bool& right, bool& bottom, bool& left) const;
    Perception PerceptionSnapshot() const { return perception; }
    // One unit step along d (each component -1, 0 or 1, non-zero only where that
    // component's magnitude equals d's truncated length), or a random step when d is zero.
    void SeparationNudge(Vector2D d);

    World& GetWorld() { return world_; }
    const World& GetWorld() const { return world_; }

    // What a saved world keeps of every object (ecosystem/Archive.h); its kind is saved before
    // it, and the fast indexes' book-keeping is made again at every tick. The world's size
    // is loaded before its objects.
    template <class A>
    void Fields(A& a) {
        a(position, edgeFlags, episodeEnded, energy, environment, objectId, radius, colour,
          perception);
        if constexpr (A::kLoading) {
            if (auto problem = LoadedValuesProblem()) a.Check(false, *problem);
        }
    }

    // The fields every pass over the world reads come first, together.
    Vector2D position;
    EdgeFlags edgeFlags;
    bool episodeEnded = false;
    double energy = 1.0;
    EnvironmentFlags environment;
    int objectId;
    int radius;
    ObjectKind kind = ObjectKind::Agent;
    Colour colour = clWhite;
    Perception perception;

    // Book-keeping of the world's fast indexes, valid during a main tick: the object's
    // place in the list, its grid cell and the position the grid knows, its agent slot.
    struct IndexEntry {
        int listIndex = -1;
        int cell = -1;
        Vector2D position;
        int agentSlot = -1;
        int leaderListPlace = -1;  // where it stands in the world's list of its leader's agents
    } index;

protected:
    // What is wrong with the values every loaded object holds, or nothing when they are
    // values a run makes; each kind checks its own size, colour and energy besides.
    std::optional<std::string> LoadedValuesProblem() const;
    // A loaded radius, colour and energy as the kind makes them: the energy above 0 and at
    // most `mostEnergy`, or exactly that when `fixedEnergy` (an object at 0 leaves the world
    // in the tick that spent it).
    std::optional<std::string> KindValuesProblem(int kindRadius, double mostEnergy, bool fixedEnergy,
                                                 std::initializer_list<Colour> colours) const;

private:
    World& world_;
};

}  // namespace ecosim
