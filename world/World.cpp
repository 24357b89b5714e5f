#include "world/World.h"

#include <cstring>

#include "world/RLObject.h"

namespace ecosim {

namespace {

// The fast paths keep records waiting in memory; the reference paths write each at once.
RecordMode RecordModeOf(PathMode paths, RecordKeeping records) {
    if (records == RecordKeeping::Off) return RecordMode::Off;
    return paths == PathMode::Reference ? RecordMode::Direct : RecordMode::Buffered;
}

}  // namespace

World::World(std::string workingDirectory, PathMode paths, RecordKeeping records)
    : dataFolder(std::move(workingDirectory), RecordModeOf(paths, records)), paths_(paths) {}

World::~World() = default;

void World::SetRecordKeeping(RecordKeeping records) {
    dataFolder.SetMode(RecordModeOf(paths_, records));
}

RLObject& World::Append(std::unique_ptr<RLObject> object) {
    objects.push_back(std::move(object));
    return *objects.back();
}

void World::Clear() {
    EndTick();
    objects.clear();
}

void World::BeginTick() {
    if (paths_ == PathMode::Fast) index.BeginTick(objects, width, height, objectCounter);
}

void World::ForEachAgentLedBy(int leaderId, const std::function<void(RLObject&)>& f) {
    if (index.KnowsLeaders()) {
        index.ForEachAgentLedBy(leaderId, f);
        return;
    }
    for (const auto& o : objects) {
        if (o->kind == ObjectKind::Agent && o->PerceptionSnapshot().leaderId == leaderId) f(*o);
    }
}

const FreshControllers& World::FreshFor(const AgentParameters& p) {
    static_assert(sizeof(AgentParameters) == 5 * sizeof(double), "the five parameters alone");
    for (const auto& fresh : fresh_) {
        if (std::memcmp(&fresh->Parameters(), &p, sizeof p) == 0) return *fresh;
    }
    return *fresh_.emplace_back(std::make_unique<FreshControllers>(p, Context()));
}

}  // namespace ecosim
