#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "common/SavedValues.h"
#include "learning/algorithms/External.h"
#include "world/AgentStates.h"
#include "world/Behaviours.h"
#include "world/ControllerSet.h"
#include "world/RLObject.h"

namespace ecosim {

// The learning robot. Agents group into swarms every tick; the first agent of a swarm in
// world order leads it, and only a leader with at least one follower learns: it rewards
// its previous behaviour, writes the ethogram rows and updates the controller that its
// controllerKind selects. Followers copy their leader's behaviour and learning state; lone
// agents follow a fixed rule.
class Agent final : public RLObject {
public:
    static constexpr int kSensorRange = 50;
    static constexpr int kStateCount = 17;
    static constexpr int kRadius = 2;  // every agent is made with it

    Agent(World& world, Vector2D position, int radius, int objectId, ControllerKind kind,
          const AgentParameters& parameters);

    std::uint8_t CurrentBehaviour() const override { return behaviour; }
    bool IsVulnerable() const override;
    Colour CurrentColour() override;
    // Step = BeginStep, the choice, CompleteStep.
    void Step() override;
    bool StepUntilChoice() override;
    void DrawBody(Canvas& canvas) override;
    void DrawEnergy(Canvas& canvas) override;
    void DrawSensor(Canvas& canvas) override;

    // The step in two parts, so that a choice made outside the world can come between
    // them. BeginStep: the episode record, sensing, the state and, for a learning leader,
    // the reward of the previous behaviour; true when the choice is to come from outside
    // (a learning leader of the external kind). CompleteStep: the learning tick with the
    // chosen behaviour, then the behaviour itself.
    bool BeginStep();
    void CompleteStep(std::uint8_t chosen);
    // CompleteStep for a choice made outside the world, with what the decider reported
    // and the number of its decision. Throws std::invalid_argument, changing nothing, for
    // a behaviour the state does not offer or a report that does not fit the state.
    void CompleteExternalStep(std::uint8_t chosen, const ExternalReport& report, long long decision);
    // Whether the agent leads a swarm of two or more at this step, and so learns.
    bool Learns() const { return learns_; }
    // The reward computed at this step for the previous behaviour (when it learns).
    double StepReward() const { return stepReward_; }
    // The behaviours its controllers offer in a state, in their order.
    static std::span<const int> ActionsOf(int state);

    int EncodeState() const;
    std::uint8_t ChooseBehaviour(int state);
    // The reward of behaviour b, judged with this tick's environment and perception.
    double Reward(std::uint8_t b) const;
    std::uint8_t ExecuteBehaviour(std::uint8_t code);
    // Recharge's energy rule: up to 30, never past 100, with probability 0.9.
    void RechargeEnergy();

    // Each returns the value of its line, written or not as the world keeps that kind.
    long double WriteSwarmData();
    std::optional<double> WriteRms();
    void WriteEthogramRows(double reward);

    std::uint8_t previousBehaviour = 0;
    std::uint8_t behaviour = behaviour::kSearch;
    ControllerKind controllerKind;
    double lastReward = 0.0;       // reward of the previous learning tick, given to Update
    double meanActionValue = 0.0;  // MeanValue at the last recorded episode end
    double meanReward = 0.0;       // running mean of every reward computed as a leader
    double rewardSamples = 0.0;
    int previousState = 0;
    int state = 12;
    std::uint8_t heading = 0;
    bool previousLearned = false;  // whether it learned at its previous step
    int learningFrom = -1;  // the leader whose learning state it last took as a follower
    SensorObject sensor;
    // Its learning: the parameters, and its controllers that differ from fresh ones; a
    // follower's are its leader's.
    ControllerSet controllers;

    // What a saved world keeps of an agent (ecosystem/Archive.h): its own fields and the
    // controller its kind selects, shared with the agents that share it, with its
    // parameters. The others are fresh ones for these parameters when it is loaded.
    template <class A>
    void Fields(A& a) {
        RLObject::Fields(a);
        a(previousBehaviour, behaviour, controllerKind, lastReward, meanActionValue, meanReward,
          rewardSamples, previousState, state, heading, rewardSumSinceRecord_, rewardsSinceRecord_,
          learns_, learningFrom);
        if constexpr (A::kLoading) {
            if (auto problem = LoadedAgentProblem()) a.Check(false, *problem);
        }
        sensor.ownerId = objectId;
        try {
            DispatchKind(controllerKind, [&]<class C>(std::type_identity<C>) { ControllerFields<C>(a); });
        } catch (const ArchiveError& error) {
            throw ArchiveError("its controller (" + std::string(InfoOf(controllerKind).name) +
                               "): " + error.what());
        }
    }

private:
    template <class C, class A>
    void ControllerFields(A& a) {
        std::shared_ptr<C> selected = controllers.Shared<C>();
        a.Shared(selected, [this] {
            return std::make_shared<C>(AgentParameters{}, AgentStates(), WorldContext());
        });
        if constexpr (A::kLoading) {
            // Made with the agent's 17 states, it reads each state's action list back.
            for (int s = 0; s < kStateCount; ++s) {
                const std::span<const int> ids = selected->Actions(s);
                const std::span<const int> offered = ActionsOf(s);
                a.Check(std::equal(ids.begin(), ids.end(), offered.begin(), offered.end()), [&] {
                    return "its state " + std::to_string(s) +
                           " offers other behaviours than an agent's state " + std::to_string(s);
                });
            }
            controllers = MakeControllers({selected->Alpha(), selected->Epsilon(),
                                           selected->DiscountRate(), selected->Lambda(),
                                           selected->Beta()});
            controllers.Adopt<C>(std::move(selected));
        }
    }
    // What is wrong with a loaded agent's own values (its controller apart), or nothing.
    std::optional<std::string> LoadedAgentProblem() const;
    // The controllers of a new agent with these parameters.
    ControllerSet MakeControllers(const AgentParameters& parameters);
    // What a controller of this agent's world is made with.
    ControllerContext WorldContext();

    void RecordEpisodeEnd();
    void LearningTick();

    BehaviourRoutines routines_;
    bool learns_ = false;
    double stepReward_ = 0.0;
    // The rewards computed since the last episode record, for the run's tables only; last,
    // away from the fields that every tick reads.
    double rewardSumSinceRecord_ = 0.0;
    long long rewardsSinceRecord_ = 0;
};

}  // namespace ecosim
