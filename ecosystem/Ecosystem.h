#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/SavedValues.h"
#include "common/Canvas.h"
#include "common/Colour.h"
#include "common/Types.h"
#include "common/Vector2D.h"
#include "ecosystem/PopulationOptions.h"
#include "ecosystem/RunTables.h"
#include "world/World.h"

namespace ecosim {

class Agent;
struct ExternalReport;

// The four status lamps: lime when the flag is set, red when clear. They change only at
// Start (sunny) and at every environment tick, so after a Stop and a new Start they may
// show the previous run's colours until the first environment tick.
struct StatusLamps {
    Colour sunny = clRed;
    Colour windy = clRed;
    Colour lightning = clRed;
    Colour emf = clRed;

    template <class A>
    void Fields(A& a) {
        a(sunny, windy, lightning, emf);
    }
};

// The two display check boxes, read while the scene is drawn.
struct DisplayOptions {
    bool showEnergy = true;
    bool showSensors = true;
};

struct StartSettings {
    ControllerKind controllerKind = ControllerKind::EGreedy;
    AgentParameters parameters;
    int width = 1000;   // WorldWidth, pixels
    int height = 700;   // WorldHeight, pixels
    std::optional<std::uint32_t> seed;  // none: the calendar time in seconds
    // A scaled world of scale x scale tiles of width x height, each tile populated by the
    // start sequence's rules inside it (its towers, three clusters of agents and two
    // adversaries), tile by tile in rows; 1 is the ordinary world.
    int scale = 1;
};

// The simulation shell without a window: the world with the run state around it (the
// environment, the algorithm, the episode countdown, the lamps), the start sequence, the
// main tick, the environment tick, placement and scene drawing. The window drives it with
// its two timers (200 ms and 5000 ms), the runner with a loop.
class Ecosystem {
public:
    static constexpr int kMinWorldWidth = 376;   // six tower columns 75 apart
    // The columns are drawn at random until they are 75 apart, within a budget of draws:
    // from this width on every seed tried (10,000 of them) places its towers, below it
    // only some do.
    static constexpr int kSureTowerWidth = 420;
    static constexpr int kMinWorldHeight = 522;  // four tower rows 175 apart
    // Of the whole world (tile times scale), each side: the sensing grid's cells then need
    // at most about 100 MB, and every pixel sum and distance stays far inside an int.
    static constexpr int kMaxWorldSide = 100000;
    static_assert(kMaxWorldSide <= World::kReachOutside,
                  "a saved object of a larger earlier world still lies within reach");
    static constexpr int kMainTicksPerEnvironmentTick = 25;

    // On the fast paths records are buffered and written out at the end of every main tick
    // (flushRecordsEveryTick), so the files on disk are always whole between ticks.
    explicit Ecosystem(std::string workingDirectory = ".", PathMode paths = PathMode::Fast,
                       RecordKeeping records = RecordKeeping::On);

    // A sentence for the user when a world of that size (scale x scale tiles of width x
    // height) cannot hold its towers or is too large.
    static std::optional<std::string> WorldSizeProblem(int width, int height, int scale = 1);
    // The towers' spacing is met by redrawing whole columns until it holds; near the
    // smallest sizes that takes longer than anyone waits. Whether the placement from this
    // seed ends within a budget of random draws (a fraction of a second).
    static bool TowersPlaceable(std::uint32_t seed, int width, int height);
    static constexpr long long kTowerDrawBudget = 40'000'000;

    // Start with an algorithm chosen: the start sequence, then a new episode countdown.
    // Refuses a world too small, or a data folder that another run writes into, changing
    // nothing, and returns the reason.
    std::optional<std::string> Start(const StartSettings& settings);
    // A new episode countdown: EpisodeTick 0 and EpisodeLength in 10..19.
    void ResetEpisodeCountdown();
    // Destroys every object and lets go of the data folder (its lock); the run state
    // otherwise stays as it is. The run's tables are written out first.
    void Teardown();
    // Every waiting record and table row written out; the run goes on.
    void FlushRecords();
    // At the end of a run: every waiting record and table row written out, and the ethogram
    // files that were written only to be read back (RecordKinds) removed.
    void EndRun();

    // A main tick with no choice to make outside the world (the built-in kinds): it runs
    // whole. Throws std::logic_error when a choice from outside is asked for, or pending.
    void MainTick();
    // The main tick as a sequence that stops at every choice made outside the world (a
    // learning leader of the external kind) and goes on exactly where it stopped: each
    // returns the agent whose choice is pending, or nullptr once the tick is complete.
    // Nothing else may change the world meanwhile: the environment tick, placements and
    // a new main tick throw std::logic_error while a choice is pending.
    Agent* BeginMainTick();
    // Completes the pending agent's step with the choice and what the decider reported,
    // then goes on. Throws std::invalid_argument, changing nothing, for a behaviour the
    // agent's state does not offer or a report that does not fit it.
    Agent* ResumeMainTick(std::uint8_t behaviour, const ExternalReport& report);
    Agent* PendingDecision() const { return pending_; }
    // Choices made outside the world since Start; the number of the latest.
    long long Decisions() const { return decisions_; }
    void EnvironmentTick();

    // Placement with the mouse, and the environment tick's generation.
    void PlaceAgent(Vector2D position, const AgentParameters& parameters);
    void PlaceAdversary(Vector2D position);

    void DrawScene(Canvas& canvas, const DisplayOptions& display);

    // Where Program_Data and Run_Tables are, as given.
    const std::string& WorkingDirectory() const { return workingDirectory_; }
    World& GetWorld() { return world_; }
    const World& GetWorld() const { return world_; }
    const RunTables& Tables() const { return tables_; }
    RunTables& Tables() { return tables_; }

    // The run state, changed by Start, the ticks and a load, read here.
    const EnvironmentFlags& Environment() const { return environment_; }
    ControllerKind Algorithm() const { return controllerKind_; }  // of the last Start
    int EpisodeTick() const { return episodeTick_; }
    int EpisodeLength() const { return episodeLength_; }
    const StatusLamps& Lamps() const { return lamps_; }
    // Of the last Start: the seed used and the parameters agents are made with.
    std::uint32_t Seed() const { return seed_; }
    const AgentParameters& Parameters() const { return parameters_; }
    // Since the last Start.
    long long MainTicks() const { return mainTicks_; }
    long long Episodes() const { return episodes_; }
    // Main ticks since the last environment tick (or Start): a world driven without timers
    // has its environment tick after every 25th.
    int TicksSinceEnvironment() const { return ticksSinceEnvironment_; }

    // The population check boxes, read at every environment tick.
    const PopulationOptions& Population() const { return population_; }
    void SetPopulation(const PopulationOptions& population) { population_ = population; }
    // The weather and EMF flags as the next main tick copies them into every object, for a
    // world set up by hand; the environment tick changes them too.
    void SetEnvironment(const EnvironmentFlags& flags) { environment_ = flags; }
    // The episode countdown, for a world set up by hand: the tick within the episode and
    // its length.
    void SetEpisodeCountdown(int tick, int length) {
        episodeTick_ = tick;
        episodeLength_ = length;
    }
    // The algorithm and parameters of the agents made from now on (placement, generation),
    // for a world set up by hand; Start sets them.
    void SetAlgorithm(ControllerKind kind, const AgentParameters& parameters) {
        controllerKind_ = kind;
        parameters_ = parameters;
    }

    // Told of every leader's record at an episode end, after the run's tables, for a shell
    // (the window's charts); unset, it costs nothing.
    void ObserveLeaderRecords(std::function<void(const LeaderRecord&)> observer) {
        onLeaderRecord_ = std::move(observer);
    }
    // The runner turns this off and flushes at its end: fewer file operations. Waiting
    // records are still written out every kRecordFlushTicks main ticks: files that each get
    // a few lines (swarms come and go) would otherwise keep the budget from ever filling.
    void SetFlushRecordsEveryTick(bool everyTick) { flushRecordsEveryTick_ = everyTick; }
    static constexpr long long kRecordFlushTicks = 1000;

    // What a saved world keeps of the shell (ecosystem/Archive.h); the world and the tables
    // are saved beside it.
    template <class A>
    void Fields(A& a) {
        a(environment_, controllerKind_, episodeTick_, episodeLength_, lamps_, population_, seed_,
          parameters_, mainTicks_, episodes_, ticksSinceEnvironment_, decisions_);
        a.Check(static_cast<int>(controllerKind_) < kControllerKindCount, [&] {
            return "its algorithm " + std::to_string(static_cast<int>(controllerKind_)) +
                   " is none this build knows";
        });
        a.Check(episodeLength_ >= 10 && episodeLength_ <= 19 && episodeTick_ >= 0 &&
                    episodeTick_ <= episodeLength_,
                [&] {
                    return "its episode countdown (tick " + std::to_string(episodeTick_) + " of " +
                           std::to_string(episodeLength_) + ") is out of its range";
                });
        for (const Colour lamp : {lamps_.sunny, lamps_.windy, lamps_.lightning, lamps_.emf}) {
            a.Check(lamp == clLime || lamp == clRed, "a status lamp is neither lime nor red");
        }
        a.Check(std::isfinite(parameters_.alpha) && std::isfinite(parameters_.epsilon) &&
                    std::isfinite(parameters_.discountRate) && std::isfinite(parameters_.lambda) &&
                    std::isfinite(parameters_.beta),
                "a learning parameter of its Start is not a finite number");
        a.Check(IsSavedCount(mainTicks_) && IsSavedCount(decisions_), [&] {
            return "its count of main ticks (" + std::to_string(mainTicks_) + ") or of decisions (" +
                   std::to_string(decisions_) + ") is out of its range";
        });
        // Both count main ticks since Start, as mainTicks does: at most one episode ends in each.
        a.Check(episodes_ >= 0 && episodes_ <= mainTicks_ && ticksSinceEnvironment_ >= 0 &&
                    ticksSinceEnvironment_ <= mainTicks_ && ticksSinceEnvironment_ < INT_MAX,
                [&] {
                    return "its count of episodes (" + std::to_string(episodes_) +
                           ") or of main ticks since the environment tick (" +
                           std::to_string(ticksSinceEnvironment_) + ") is not within its " +
                           std::to_string(mainTicks_) + " main ticks";
                });
    }

private:
    // The start sequence's placements inside one tile of the world.
    struct Tile {
        Vector2D origin;
        int width;
        int height;
    };
    void PlaceTowers(const Tile& tile);
    // The tower draws; false when the budget (if any) ran out first.
    static bool DrawTowerPlaces(Random& random, int width, int height, long long budget,
                                const std::function<void(int x, int y)>& place);
    void PlaceAgents(const Tile& tile);
    void PlaceAdversaries(const Tile& tile);
    void EdgeWrap(RLObject& object);
    // Steps the objects from the cursor on, up to a choice from outside or the tick's end.
    Agent* ContinueMainTick();
    void EndMainTick();
    void RefuseWhilePending(const char* what) const;
    void WorldStep();

    std::string workingDirectory_;
    World world_;
    EnvironmentFlags environment_;
    ControllerKind controllerKind_ = ControllerKind::EGreedy;
    int episodeTick_ = 0;
    int episodeLength_ = 0;
    StatusLamps lamps_;
    PopulationOptions population_;
    std::function<void(const LeaderRecord&)> onLeaderRecord_;
    bool flushRecordsEveryTick_ = true;
    std::uint32_t seed_ = 0;
    AgentParameters parameters_;
    long long mainTicks_ = 0;
    long long episodes_ = 0;
    int ticksSinceEnvironment_ = 0;
    RunTables tables_;
    // The main tick in progress: whether it ends an episode, the next object to step, and
    // the agent whose choice it waits for.
    bool tickEndsEpisode_ = false;
    std::size_t cursor_ = 0;
    Agent* pending_ = nullptr;
    long long decisions_ = 0;
};

}  // namespace ecosim
