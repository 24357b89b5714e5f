/*
 * Edits a world's object list and picks the fast or reference form of its per-tick work. BeginTick
 * builds the index on the fast paths alone, and leader lookups use it while it holds every agent,
 * falling back to a list scan otherwise.
 */
#include "world/World.h"

#include <algorithm>
#include <cstring>

#include "world/RLObject.h"
#include "world/Sensing.h"

namespace ecosim {

namespace {

// The fast paths keep records waiting in memory; the reference paths write each at once.
RecordMode RecordModeOf(PathMode paths, RecordKeeping records) {
    if (records == RecordKeeping::Off) return RecordMode::Off;
    return paths == PathMode::Reference ? RecordMode::Direct : RecordMode::Buffered;
}

}  // namespace

World::World(std::string workingDirectory, PathMode paths, RecordKeeping records)
    : dataFolder_(std::move(workingDirectory), RecordModeOf(paths, records)), paths_(paths) {
    dataFolder_.WriteOutOn(&workers_);
}

World::~World() = default;

void World::SetRecordKeeping(RecordKeeping records) {
    dataFolder_.SetMode(RecordModeOf(paths_, records));
}

RLObject& World::Append(std::unique_ptr<RLObject> object) {
    objects_.push_back(std::move(object));
    return *objects_.back();
}

bool World::RemoveFirst(const std::function<bool(const RLObject&)>& matches) {
    const auto at =
        std::find_if(objects_.begin(), objects_.end(), [&](const auto& o) { return matches(*o); });
    if (at == objects_.end()) return false;
    if (onRemove_) onRemove_(**at);
    objects_.erase(at);
    return true;
}

void World::RemoveEvery(const std::function<bool(const RLObject&)>& matches) {
    // The observer hears of every match while all the objects are still in the list. With an
    // observer set, matches runs twice per object, so it must answer the same both times.
    if (onRemove_) {
        for (const auto& o : objects_) {
            if (matches(*o)) onRemove_(*o);
        }
    }
    std::erase_if(objects_, [&](const auto& o) { return matches(*o); });
}

void World::Clear() {
    // The index holds raw pointers to the objects, so it is switched off before they are
    // destroyed.
    EndTick();
    objects_.clear();
}

void World::BeginTick() {
    if (paths_ == PathMode::Fast) {
        index_.BeginTick(objects_, width_, height_, objectCounter_, workers_);
    }
}

void World::ForEachAgentLedBy(int leaderId, const std::function<void(RLObject&)>& f) {
    // A single leaderId outside 0 to the counter leaves its agent in no list, which forces the
    // scan.
    if (index_.KnowsLeaders()) {
        index_.ForEachAgentLedBy(leaderId, f);
        return;
    }
    for (const auto& o : objects_) {
        if (o->kind == ObjectKind::Agent && o->PerceptionSnapshot().leaderId == leaderId) f(*o);
    }
}

const FreshControllers& World::FreshFor(const AgentParameters& p) {
    // Padding bytes could make equal parameters compare unequal in the memcmp.
    static_assert(sizeof(AgentParameters) == 5 * sizeof(double), "the five parameters alone");
    for (const auto& fresh : fresh_) {
        if (std::memcmp(&fresh->Parameters(), &p, sizeof p) == 0) return *fresh;
    }
    // Each entry is held by pointer, so references returned earlier survive the vector's growth.
    return *fresh_.emplace_back(std::make_unique<FreshControllers>(p, Context()));
}

}  // namespace ecosim
