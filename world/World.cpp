#include "world/World.h"

#include <cmath>

#include "world/Agent.h"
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
    : dataFolder(std::move(workingDirectory), RecordModeOf(paths, records)), paths_(paths) {}

World::~World() = default;

void World::SetRecordKeeping(RecordKeeping records) {
    dataFolder.SetMode(RecordModeOf(paths_, records));
}

RLObject& World::Append(std::unique_ptr<RLObject> object) {
    if (const auto* agent = dynamic_cast<const Agent*>(object.get())) {
        if (!agentKind_) agentKind_ = agent->controllerKind;
        kindsMixed_ = kindsMixed_ || *agentKind_ != agent->controllerKind;
    }
    objects.push_back(std::move(object));
    return *objects.back();
}

void World::Clear() {
    EndTick();
    objects.clear();
    agentKind_.reset();
    kindsMixed_ = false;
}

void World::BeginTick() {
    if (paths_ == PathMode::Fast) {
        index.BeginTick(objects, width, height, objectCounter, workers_);
        SenseAgentsAtStart(*this);
    }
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

const ControllerSet& World::EmptyControllers() {
    if (!emptyControllers_) {
        emptyControllers_ = std::make_unique<ControllerSet>(RLObject::kStateCapacity, Context());
    }
    return *emptyControllers_;
}

const ControllerSet& World::FreshAgentControllers(const AgentParameters& p) {
    auto same = [&p](const AgentParameters& q) {
        return q.alpha == p.alpha && q.epsilon == p.epsilon && q.discountRate == p.discountRate &&
               q.lambda == p.lambda && q.beta == p.beta && std::signbit(q.alpha) == std::signbit(p.alpha) &&
               std::signbit(q.epsilon) == std::signbit(p.epsilon) &&
               std::signbit(q.discountRate) == std::signbit(p.discountRate) &&
               std::signbit(q.lambda) == std::signbit(p.lambda) &&
               std::signbit(q.beta) == std::signbit(p.beta);
    };
    for (const auto& [parameters, controllers] : agentControllers_) {
        if (same(parameters)) return *controllers;
    }
    auto controllers = std::make_unique<ControllerSet>(RLObject::kStateCapacity, Context());
    controllers->SetParameters(p);
    AddAgentStates(*controllers);
    agentControllers_.emplace_back(p, std::move(controllers));
    return *agentControllers_.back().second;
}

}  // namespace ecosim
