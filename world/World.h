#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/DataFolder.h"
#include "common/Random.h"
#include "common/RecordKinds.h"
#include "common/WorkerPool.h"
#include "learning/contract/ControlInterface.h"
#include "world/FreshControllers.h"
#include "world/RLObject.h"
#include "world/WorldIndex.h"

namespace ecosim {

class RLObject;

// One leader's record at an episode end with what the record files do not hold: the
// leader, the mean of the rewards it computed since its previous record (not a number
// when it computed none) and the RMS value of the algorithms that write one.
struct LeaderRecord {
    int swarmNumber = 0;
    int leaderId = 0;
    long double summary = 0.0L;
    double meanReward = 0.0;
    double rewardSinceRecord = 0.0;
    std::optional<double> rms;
};

// Everything one simulated world owns: its objects in creation order, its bounds, the
// counter that numbers new objects, its generator and its data folder. Objects keep a
// reference to their world, so a world never moves; several worlds may live side by side.
//
// The path mode, fixed when the world is made, selects every costly step's form at once:
// sensing, swarm forming, contacts and removals (the fast ones through the index below),
// controller copies, the ethogram measure, and record writing (the fast form buffers the
// records, the reference form writes each line straight to its file).
class World {
public:
    using ObjectList = std::vector<std::unique_ptr<RLObject>>;

    explicit World(std::string workingDirectory = ".", PathMode paths = PathMode::Fast,
                   RecordKeeping records = RecordKeeping::On);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // WorldObjects: the order decides stepping order, sensing ties and swarm leadership.
    // The list changes only through the operations below; its objects are the world's.
    const ObjectList& Objects() const { return objects_; }
    RLObject& Append(std::unique_ptr<RLObject> object);
    // Removes the first object that matches, told to the removal observer first; false when
    // none matches.
    bool RemoveFirst(const std::function<bool(const RLObject&)>& matches);
    // Removes every object that matches in one pass, each told to the removal observer first
    // in list order; the others keep their order.
    void RemoveEvery(const std::function<bool(const RLObject&)>& matches);
    void Clear();

    // WorldWidth x WorldHeight, pixels, fixed at Start.
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetBounds(int width, int height) {
        width_ = width;
        height_ = height;
    }
    // The objectId the next created object receives; Start counts from 0 again.
    int ObjectCounter() const { return objectCounter_; }
    // At the largest int the counter stays, and the ids repeat (as after a second Start)
    // rather than overflow.
    int TakeObjectId() { return objectCounter_ < INT_MAX ? objectCounter_++ : objectCounter_; }
    void RestartObjectCounter() { objectCounter_ = 0; }

    // The world's generator, the one source of every draw.
    Random& Rng() { return random_; }
    const Random& Rng() const { return random_; }
    // Where its records go.
    DataFolder& Folder() { return dataFolder_; }
    const DataFolder& Folder() const { return dataFolder_; }
    // The kinds of record file written (see RecordKinds).
    const RecordKinds& KeptRecords() const { return keptRecords_; }
    void SetKeptRecords(const RecordKinds& kinds) { keptRecords_ = kinds; }

    // Told of every leader's record at an episode end, after its record lines, for the
    // run's own tables (Ecosystem); unset, it costs nothing.
    void ObserveLeaderRecords(std::function<void(const LeaderRecord&)> observer) {
        onLeaderRecord_ = std::move(observer);
    }
    bool ObservesLeaderRecords() const { return static_cast<bool>(onLeaderRecord_); }
    void TellLeaderRecord(const LeaderRecord& record) const {
        if (onLeaderRecord_) onLeaderRecord_(record);
    }
    // Told of every object just before it leaves the world in a run (its death, the random
    // kill, a strike at a tower), for a shell that follows the objects; unset, it costs
    // nothing.
    void ObserveRemovals(std::function<void(const RLObject&)> observer) {
        onRemove_ = std::move(observer);
    }

    // How far outside its bounds an object may stand. Its own moves stop at the edges, but
    // the contact nudge and the sideways step out of a tower do not, and the window keeps the
    // objects of an earlier Start, whose world may have been larger, when it starts again: no
    // world is wider or higher than this (Ecosystem::kMaxWorldSide).
    static constexpr int kReachOutside = 100000;
    // Whether a point lies within kReachOutside of the world's bounds.
    bool Reaches(Vector2D p) const {
        return p.x >= -kReachOutside && p.x <= width_ + kReachOutside && p.y >= -kReachOutside &&
               p.y <= height_ + kReachOutside;
    }

    PathMode Paths() const { return paths_; }
    bool OnReferencePaths() const { return paths_ == PathMode::Reference; }
    // Turns record writing on or off between runs (the window's records control); the form
    // of the writing stays the path mode's.
    void SetRecordKeeping(RecordKeeping records);

    ControllerContext Context() { return {&random_, &dataFolder_, paths_}; }

    // The threads that the passes of a main tick which split without changing a byte run
    // on (the indexes, the sensing from where objects began the tick, the ethogram measures
    // made ahead, the contacts' search): any number gives the same world and records. 1 unless
    // set; between ticks only.
    int Threads() const { return workers_.Threads(); }
    void SetThreads(int threads) { workers_.SetThreads(threads); }
    WorkerPool& Workers() { return workers_; }

    // The fresh controllers of agents made with these parameters, one for every set of
    // parameters told apart bit for bit (-0.0 and 0.0 differ: a signed zero shows in the
    // records), kept for the world's life.
    const FreshControllers& FreshFor(const AgentParameters& parameters);

    // The fast indexes for one main tick, built on the fast paths only: on the reference
    // paths the world stays unindexed and every step scans the list.
    void BeginTick();
    void EndTick() { index_.EndTick(); }
    WorldIndex& Index() { return index_; }
    const WorldIndex& Index() const { return index_; }
    // Every agent whose perception.leaderId is leaderId: in list order when the index does
    // not know the leaders, in no particular order when it does.
    void ForEachAgentLedBy(int leaderId, const std::function<void(RLObject&)>& f);

    // What a saved world keeps of the world itself (ecosystem/Archive.h); its objects, its
    // generator and its records are saved beside it.
    template <class A>
    void Fields(A& a) {
        a(width_, height_, objectCounter_, keptRecords_);
        // The next object takes the counter as its id, and the counter goes up by one.
        a.Check(objectCounter_ >= 0, [&] {
            return "the object counter " + std::to_string(objectCounter_) + " is out of its range";
        });
    }

private:
    ObjectList objects_;
    int width_ = 0;
    int height_ = 0;
    int objectCounter_ = 0;
    Random random_;
    // Before the folder, which writes out on its threads until it is gone.
    WorkerPool workers_;
    DataFolder dataFolder_;
    RecordKinds keptRecords_;
    std::function<void(const LeaderRecord&)> onLeaderRecord_;
    std::function<void(const RLObject&)> onRemove_;
    WorldIndex index_;
    PathMode paths_;
    std::vector<std::unique_ptr<FreshControllers>> fresh_;
};

}  // namespace ecosim
