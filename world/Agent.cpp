/*
 * Runs one agent's tick, from sensing to acting, with its learning, records and drawing. BeginStep
 * files a finished episode, senses, encodes the situation as a state from 0 to 16 and computes a
 * learning leader's reward; CompleteStep then sets the behaviour, learns from it and carries it
 * out. The two halves share state, learns_ and stepReward_, so they must run in that order, once
 * each per tick. A lone agent follows a fixed rule, a follower copies its leader, and a leader
 * with followers asks the controller that controllerKind selects.
 */
#include "world/Agent.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "common/SavedValues.h"
#include "common/NumberText.h"
#include "records/RecordWriters.h"
#include "world/AgentStates.h"
#include "world/Drawing.h"
#include "world/Sensing.h"
#include "world/World.h"

namespace ecosim {
namespace {

// Compared with swarmEnergy for states and rewards, but with the agent's own energy when it is
// alone.
constexpr double kHighEnergy = 20.0;

// The controllers' action list of each state: the behaviours a leader may choose there.
// The ethogram writer keeps a list of its own (EthogramActions in records/RecordWriters.cpp)
// that differs on purpose: every tower state there also has a row for LeaveTower (12),
// listed before ReportEmf (10). Both lists are fixed by what the records hold; neither may
// be derived from the other.
struct ActionList {
    // Only the first count ids are valid: a list of seven leaves a zero in the eighth place, which
    // must not be offered as a behaviour.
    int count;
    std::array<int, 8> ids;
};
constexpr ActionList kTowerActions{7, {1, 2, 3, 4, 8, 9, 10}};
constexpr ActionList kOpenActions{7, {1, 2, 3, 4, 5, 6, 7}};
constexpr ActionList kTowerDangerActions{8, {1, 2, 3, 4, 8, 9, 10, 12}};
constexpr ActionList kTowerInSightActions{8, {1, 2, 3, 4, 5, 6, 7, 11}};

// States 6, 7 and 15 are those EncodeState gives for lightning at a tower, and add 12 to the tower
// list; 13, a tower in sight but not reached, adds 11 to the open list. A changed rule in
// EncodeState needs its list checked here.
const ActionList& ActionsOfState(int state) {
    switch (state) {
        case 2: case 3: case 4: case 5: case 12: case 14: return kOpenActions;
        case 6: case 7: case 15: return kTowerDangerActions;
        case 13: return kTowerInSightActions;
        default: return kTowerActions;
    }
}

}  // namespace

// Built once, on the first call, and kept until the program ends, so spans into it stay valid.
// Entry s belongs to state s, which ActionsOf relies on.
std::span<const StateActions> AgentStates() {
    static const std::vector<StateActions> states = [] {
        std::vector<StateActions> lists;
        for (int s = 0; s < Agent::kStateCount; ++s) {
            const ActionList& list = ActionsOfState(s);
            lists.push_back({{list.ids.begin(), list.ids.begin() + list.count}, {}});
        }
        return lists;
    }();
    return states;
}

// The RLObject base is built before the members, which is why MakeControllers can already call
// GetWorld() here.
Agent::Agent(World& world, Vector2D position_, int radius_, int objectId_, ControllerKind kind_,
             const AgentParameters& parameters)
    : RLObject(world, position_, radius_, objectId_),
      controllerKind(kind_),
      sensor(objectId_, ObjectKind::Agent, kSensorRange),
      controllers(MakeControllers(parameters)),
      routines_(world) {
    kind = ObjectKind::Agent;
    heading = static_cast<std::uint8_t>(world.Rng().RandomInt() % 8);
    energy = 100.0;
    perception.isLeader = false;
    perception.adversarySeen = false;
    colour = clBlue;
    episodeEnded = false;
    perception.swarmNumber = objectId_;

    // State 12 is what EncodeState gives a high-energy leader away from towers with no tower or
    // adversary seen. The first BeginStep turns this pair into the previous state and behaviour.
    state = 12;
    behaviour = behaviour::kSearch;
}

ControllerContext Agent::WorldContext() { return GetWorld().Context(); }

// Returns the first problem found, or nothing. Fields calls it before it dispatches on
// controllerKind, so an unknown kind is refused before it can select a controller.
std::optional<std::string> Agent::LoadedAgentProblem() const {
    // Hide is white, and a new agent blue before it is first drawn.
    if (auto problem = KindValuesProblem(kRadius, 100.0, /*fixedEnergy=*/false,
                                         {clYellow, clGray, clWhite, clBlack, clRed, clFuchsia,
                                          clPurple, clOlive, clAqua, clBlue})) {
        return problem;
    }
    if (static_cast<int>(controllerKind) >= kControllerKindCount) {
        return "its algorithm " + std::to_string(static_cast<int>(controllerKind)) +
               " is none this build knows";
    }
    // ActionsOf indexes the state table without a check, so a state outside 0 to 16 must be
    // stopped here.
    for (const auto& [what, s] : {std::pair{"its state", state}, {"its previous state", previousState}}) {
        if (s < 0 || s >= kStateCount) return std::string(what) + " is " + std::to_string(s) + ", none of the 17";
    }
    for (const auto& [what, b] : {std::pair{"its behaviour", behaviour}, {"its previous behaviour", previousBehaviour}}) {
        // Zero passes, because previousBehaviour starts at 0 before the first step.
        if (b > behaviour::kLeaveTower) {
            return std::string(what) + " is " + std::to_string(b) + ", none of the twelve";
        }
    }
    if (heading >= 8) return "its heading is " + std::to_string(heading) + ", none of the eight";
    // Every reward is -1, 0, 0.5 or 1; a mean of them is finite.
    if (!(lastReward >= -1.0 && lastReward <= 1.0)) {
        return "its last reward is " + FormatShortest(lastReward) + ", not in [-1, 1]";
    }
    if (!std::isfinite(meanReward)) return "its mean reward is " + FormatShortest(meanReward);
    if (!std::isfinite(rewardSumSinceRecord_)) {
        return "its sum of rewards since its last record is " + FormatShortest(rewardSumSinceRecord_);
    }
    // Kept as a double because LearningTick divides by it; a fraction would mean it no longer
    // counts rewards.
    if (!IsSavedCount(rewardSamples) || std::floor(rewardSamples) != rewardSamples) {
        return "its count of rewards is " + FormatShortest(rewardSamples) + ", not a whole count";
    }
    if (!IsSavedCount(rewardsSinceRecord_)) {
        return "its count of rewards since its last record is " + std::to_string(rewardsSinceRecord_);
    }
    if (learningFrom < -1) {
        return "the leader it learned from last is " + std::to_string(learningFrom) +
               ", neither an id nor -1 (none)";
    }
    return std::nullopt;
}

// Called while the constructor is still initialising members and again on loading, so it may use
// only the world and its argument, not other fields of the agent.
ControllerSet Agent::MakeControllers(const AgentParameters& parameters) {
    World& world = GetWorld();
    return ControllerSet(world.FreshFor(parameters), world.OnReferencePaths()
                                                         ? ControllerSet::Holding::Own
                                                         : ControllerSet::Holding::Shared);
}

// Depends on the last sensing and the behaviour last set, so the answer can change in the middle
// of a tick, as soon as the agent has stepped.
bool Agent::IsVulnerable() const {
    if (perception.atTower) return false;
    return behaviour != behaviour::kHide && behaviour != behaviour::kUndesirable;
}

// Precondition: s is from 0 to 16.
std::span<const int> Agent::ActionsOf(int s) { return AgentStates()[s].actionIds; }

// Ignores BeginStep's answer, so here even an agent of the external kind has its controller
// choose.
void Agent::Step() {
    BeginStep();
    CompleteStep(ChooseBehaviour(state));
}

// True means the step stands half done: sensing, state and reward are ready, and the caller must
// finish it with CompleteExternalStep.
bool Agent::StepUntilChoice() {
    if (BeginStep()) return true;
    CompleteStep(ChooseBehaviour(state));
    return false;
}

// The previous values are saved first because the rest of the step overwrites them. The episode
// record also comes before Sense, since it belongs to the swarm number and leadership of the tick
// before. An episodeEnded flag on an agent that is not leading a swarm stays set until it does.
bool Agent::BeginStep() {
    previousState = state;
    previousBehaviour = behaviour;
    previousLearned = learns_;
    // The perception here is still the previous tick's.
    if (perception.inSwarm && !perception.isLeader) learningFrom = perception.leaderId;
    if (perception.isLeader && perception.inSwarm && episodeEnded) RecordEpisodeEnd();
    Sense(GetWorld(), *this, sensor, position, perception);
    state = EncodeState();
    // Taken from the fresh perception, so an agent that has just become leader learns in this very
    // step, with the reward of what it did before.
    learns_ = perception.isLeader && perception.inSwarm;
    // The reward reads only this tick's perception and environment, which the choice does
    // not change: computed before it, it is the same as after.
    if (learns_) stepReward_ = Reward(previousBehaviour);
    return learns_ && controllerKind == ControllerKind::External;
}

// The behaviour is set before learning because Update and the ethogram rows read it. Carrying it
// out comes last, since it changes the energy that those rows are classified by.
void Agent::CompleteStep(std::uint8_t chosen) {
    behaviour = chosen;
    if (learns_) LearningTick();
    ExecuteBehaviour(behaviour);
}

void Agent::CompleteExternalStep(std::uint8_t chosen, const ExternalReport& report,
                                 long long decision) {
    // Checked before anything is stored, so a refused choice leaves the step open for another
    // call. For kinds other than External the report is ignored and only the choice counts.
    const auto offered = ActionsOf(state);
    if (std::find(offered.begin(), offered.end(), chosen) == offered.end()) {
        throw std::invalid_argument("behaviour " + std::to_string(chosen) +
                                    " is not one that state " + std::to_string(state) + " offers");
    }
    // The report is the learning tick's update of this kind: stored first, it is what the
    // ethogram rows show.
    if (controllerKind == ControllerKind::External) {
        controllers.Mutable<External>().Report(state, report, decision);
    }
    CompleteStep(chosen);
}

// The records are written before EndEpisode and before meanActionValue is renewed, so the RMS is
// measured around the mean of the episode recorded before this one. The sums are cleared only
// after the observer has been told.
void Agent::RecordEpisodeEnd() {
    const long double summary = WriteSwarmData();
    const std::optional<double> rms = WriteRms();
    if (const World& world = GetWorld(); world.ObservesLeaderRecords()) {
        // With no reward since the last record there is no mean, and NaN says so instead of a
        // misleading 0.
        const double sinceRecord =
            rewardsSinceRecord_ > 0 ? rewardSumSinceRecord_ / static_cast<double>(rewardsSinceRecord_)
                                   : std::numeric_limits<double>::quiet_NaN();
        world.TellLeaderRecord(
            {perception.swarmNumber, objectId, summary, meanReward, sinceRecord, rms});
    }
    rewardSumSinceRecord_ = 0.0;
    rewardsSinceRecord_ = 0;
    // The swarm number is set first, so EndEpisode already works with it. A controller without a
    // mean value leaves meanActionValue as it was.
    controllers.VisitMutable(controllerKind, [&]<class C>(C& c) {
        if constexpr (kKeeps<C>.readsEthogram) c.SetEthogramNumber(perception.swarmNumber);
        c.EndEpisode();
        if (const std::optional<double> mean = c.MeanValue()) meanActionValue = *mean;
    });
    episodeEnded = false;
}

void Agent::LearningTick() {
    const double reward = stepReward_;
    // Counted before the division, so the first reward is divided by 1 and replaces the starting
    // 0. Rewards of -1 and then 0.5 give means of -1 and -1 + 0.5 * 1.5 = -0.25.
    rewardSamples = rewardSamples + 1;
    // The factor 1/n is rounded before the product, unlike the controllers' running mean
    // (RewardMean, (x - m) / n): the two round differently, the swarm data records carry
    // this one, and they must not be unified.
    meanReward = meanReward + (1 / rewardSamples) * (reward - meanReward);
    rewardSumSinceRecord_ += reward;
    ++rewardsSinceRecord_;
    // Written before Update, so the rows show the values the choice was made with, and a
    // controller that reads its rows back finds this tick's among them.
    WriteEthogramRows(reward);
    controllers.VisitMutable(controllerKind, [&](auto& c) {
        c.Update(previousState, previousBehaviour, lastReward, state, behaviour);
    });
    // Must follow Update, which is given the reward of the learning tick before this one; storing
    // the new reward earlier would change what is learned.
    lastReward = reward;
}

// The first matching rule wins, so their order matters. Every low-energy case has returned by
// state 9, which leaves 10 to 16 for high energy. Lightning is tested before wind: low energy at a
// tower in sun, wind and lightning fails the first six rules and gives 7, not 9.
int Agent::EncodeState() const {
    const Perception& p = perception;
    // Agents that do not lead a swarm get 1 as a placeholder. A leader with low energy at a tower
    // in calm sunshine gets 1 too, so the state alone does not tell whether an agent learns.
    if (!p.inSwarm || !p.isLeader) return 1;
    const bool E = p.swarmEnergy >= kHighEnergy;
    const bool W = environment.windy;
    const bool L = environment.lightning;
    const bool S = environment.sunny;
    const bool A = p.adversarySeen;
    const bool T = p.towerSeen;
    const bool X = p.atTower;
    // True when the nearest tower is not the one last noted as visited; at a tower, this separates
    // state 10 from 11.
    const bool D = p.nearestTower.x != p.visitedTower.x || p.nearestTower.y != p.visitedTower.y;
    if (!E && !W && !L && !S && X) return 0;
    if (!E && !W && !L && S && X) return 1;
    if (!E && !A && !S && !X) return 2;
    if (!E && !A && S && !X) return 3;
    if (!E && A && !S && !X) return 4;
    if (!E && A && S && !X) return 5;
    if (!E && L && !S && X) return 6;
    if (!E && L && S && X) return 7;
    if (!E && W && !S && X) return 8;
    if (!E && W && S && X) return 9;
    if (!L && !W && X && T && D) return 10;
    if (!L && !W && X && (!T || !D)) return 11;
    if (!A && !X && !T) return 12;
    if (!A && !X && T) return 13;
    if (A && !X) return 14;
    if (L && X) return 15;
    if (W && X) return 16;
    return 1;  // unreachable: the rules cover every combination
}

// The state matters only to a leader with followers; the other two cases are settled from energy,
// sunshine or the leader's behaviour, without asking a controller.
std::uint8_t Agent::ChooseBehaviour(int s) {
    if (!perception.inSwarm) {
        if (energy >= kHighEnergy) return behaviour::kSearch;
        return environment.sunny ? behaviour::kRecharge : behaviour::kShutdown;
    }
    if (!perception.isLeader) return perception.leaderBehaviour;
    const int chosen = controllers.Visit(controllerKind, [s](const auto& c) { return c.SelectAction(s); });
    return static_cast<std::uint8_t>(chosen & 0xFF);
}

// The base is 0 with high swarm energy and -1 below it, and a behaviour that fits the conditions
// earns more. At swarm energy 15 in wind, sheltering gives 1 and searching -1; at 25 searching
// gives 0.5. Results must stay within [-1, 1], or LoadedAgentProblem will refuse the saved agent.
double Agent::Reward(std::uint8_t b) const {
    const double base = perception.swarmEnergy >= kHighEnergy ? 0.0 : -1.0;
    switch (b) {
        case behaviour::kRecharge:
        case behaviour::kShutdown:
        case behaviour::kHide:
        case behaviour::kUndesirable:
        case behaviour::kFlee:
        case behaviour::kReportEmf: return base;
        case behaviour::kSearch:
        case behaviour::kRapidSearch: return base == 0.0 ? 0.5 : base;
        case behaviour::kShelterHighWinds: return environment.windy ? 1.0 : base;
        case behaviour::kInspectTower: return perception.towerSeen ? 1.0 : base;
        case behaviour::kApproachTower: return perception.swarmEnergy > kHighEnergy ? 1.0 : base;
        case behaviour::kLeaveTower: return environment.lightning ? 1.0 : base;
        default: return 0.0;
    }
}

// The routines get the agent's fields as arguments, not the agent itself. A code with no case does
// nothing and returns kNone; CompleteStep does not use the result.
std::uint8_t Agent::ExecuteBehaviour(std::uint8_t code) {
    BehaviourRoutines& r = routines_;
    switch (code) {
        case behaviour::kRecharge: return r.Recharge(energy);
        case behaviour::kShutdown: return r.Shutdown(energy);
        case behaviour::kSearch: return r.Search(position, heading, perception, energy, edgeFlags);
        case behaviour::kRapidSearch:
            return r.RapidSearch(position, heading, perception, energy, edgeFlags);
        case behaviour::kHide: return r.Hide(energy);
        case behaviour::kUndesirable: return r.Undesirable(energy);
        case behaviour::kFlee: return r.Flee(position, heading, perception, energy, edgeFlags);
        case behaviour::kShelterHighWinds:
            return r.ShelterHighWinds(position, heading, perception, energy);
        case behaviour::kInspectTower: return r.InspectTower(energy);
        case behaviour::kReportEmf: return r.ReportEmf(energy);
        case behaviour::kApproachTower: return r.ApproachTower(position, heading, perception, energy);
        case behaviour::kLeaveTower: return r.LeaveTower(position, perception, energy);
        default: return behaviour::kNone;
    }
}

void Agent::RechargeEnergy() { routines_.Recharge(energy); }

long double Agent::WriteSwarmData() {
    // The stated return type gives the lambda one result type for every controller, whatever its
    // Summary returns.
    const long double summary = controllers.Visit(
        controllerKind, [](const auto& c) -> long double { return c.Summary(); });
    World& world = GetWorld();
    if (world.KeptRecords().swarmData) {
        // The qualified name is needed: inside the class, the plain one would find this method
        // instead of the record writer.
        ecosim::WriteSwarmData(world.Folder(), perception.swarmNumber, summary, meanReward);
    }
    return summary;
}

// Kinds that keep no action values have no deviation to report, so they return nothing and write
// no line.
std::optional<double> Agent::WriteRms() {
    if (!KeepsOf(controllerKind).actionValues) return std::nullopt;
    const double rms = controllers.Visit(controllerKind, [&](const auto& c) {
        // The values of all 17 states are passed one by one to emit, so no list of them has to be
        // built.
        return RmsDeviation(
            [&](auto&& emit) {
                for (int s = 0; s < kStateCount; ++s) {
                    for (const double value : c.ShownValues(s)) emit(value);
                }
            },
            meanActionValue);
    });
    if (GetWorld().KeptRecords().rms) ecosim::WriteRms(GetWorld().Folder(), perception.swarmNumber, rms);
    return rms;
}

void Agent::WriteEthogramRows(double reward) {
    // The table-steered algorithms read their rows back: written whatever is kept.
    if (!GetWorld().KeptRecords().ethogram && !KeepsOf(controllerKind).readsEthogram) return;
    // Uses the agent's own energy, where EncodeState uses the swarm's, so the condition and the
    // state in one row may judge energy differently.
    const int condition = EthogramCondition(energy, perception.adversarySeen, perception.atTower,
                                            environment.lightning, environment.windy,
                                            perception.towerSeen);
    DataFolder& folder = GetWorld().Folder();
    const int swarm = perception.swarmNumber;
    controllers.Visit(controllerKind, [&]<class C>(const C& c) {
        // The rows of a preference controller show the preference of the chosen behaviour.
        constexpr bool showChosen = C::kShows == Shows::Preferences;
        // With preferences, every row of the block repeats this one number; otherwise each row
        // shows the value of its own action.
        const double chosen = showChosen ? c.ShownValue(state, behaviour) : 0.0;
        // The rows a table reads back are kept as numbers too, so reading them costs no parsing.
        WriteEthogramBlock(
            folder, swarm, state, condition, behaviour, reward, c.Policy(state),
            [&](int action) { return showChosen ? chosen : c.ShownValue(state, action); },
            kKeeps<C>.readsEthogram);
    });
}

}  // namespace ecosim

namespace ecosim {

// Stores the colour as well as returning it, and the stored one is checked on loading: a colour
// added here must also join the list in LoadedAgentProblem. Behaviours without a case show the
// role instead, aqua for a leader and blue for the rest.
Colour Agent::CurrentColour() {
    switch (behaviour) {
        case behaviour::kRecharge: colour = clYellow; break;
        case behaviour::kShutdown: colour = clGray; break;
        case behaviour::kHide: colour = clWhite; break;
        case behaviour::kUndesirable: colour = clBlack; break;
        case behaviour::kFlee: colour = clRed; break;
        case behaviour::kShelterHighWinds: colour = clFuchsia; break;
        case behaviour::kInspectTower: colour = clPurple; break;
        case behaviour::kReportEmf: colour = clOlive; break;
        default: colour = perception.isLeader ? clAqua : clBlue; break;
    }
    return colour;
}

void Agent::DrawBody(Canvas& canvas) {
    // The brush is shared by whatever is drawn on this canvas, so its colour is put back
    // afterwards.
    const Colour saved = canvas.BrushColour();
    canvas.SetBrushColour(CurrentColour());
    canvas.Ellipse(position.x - radius, position.y - radius, position.x + radius,
                   position.y + radius);
    canvas.SetBrushColour(saved);
}

void Agent::DrawEnergy(Canvas& canvas) {
    // The label shows the swarm's energy, so only the leader carries it and followers do not
    // repeat it.
    if (!perception.isLeader) return;
    canvas.LabelBelow(position.x, position.y, radius, FormatOneDecimal(perception.swarmEnergy));
}

void Agent::DrawSensor(Canvas& canvas) { DrawRangeCircle(canvas, position, kSensorRange); }

}  // namespace ecosim
