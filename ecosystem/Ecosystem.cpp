/*
 * Fills a simulated world, steps it tick by tick and keeps the run tables beside it. Start tests
 * the request first, then seeds the world's generator and fills the tiles in turn, so the order of
 * the random draws decides the layout. A main tick steps the moving objects one after another and
 * ends with contacts and removals; when an agent needs a choice from outside, pending_ and cursor_
 * keep the place until ResumeMainTick goes on. The environment tick draws from the same generator
 * to switch the weather and to add or remove objects between main ticks.
 */
#include "ecosystem/Ecosystem.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "storage/RecordNames.h"
#include "ecosystem/Contacts.h"
#include "world/Adversary.h"
#include "world/Agent.h"
#include "world/TablesAhead.h"
#include "world/Tower.h"

namespace ecosim {
namespace {

constexpr int kTowerColumns = 6;
constexpr int kColumnSpacing = 75;
constexpr int kRowSpacing = 175;
constexpr int kClusters = 3;
constexpr int kAgentsPerCluster = 9;
constexpr int kClusterSpread = 40;
constexpr int kStartAdversaries = 2;
constexpr int kAgentRadius = Agent::kRadius;
constexpr int kTowerRadius = Tower::kRadius;
constexpr int kAdversaryRadius = Adversary::kRadius;
constexpr int kWrapInset = 10;

// Compares each pair once, as j starts after i. A gap equal to the spacing passes: with spacing
// 75, columns 0 and 75 are apart, 0 and 74 are not.
template <std::size_t N>
bool AllApart(const std::array<int, N>& values, int spacing) {
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = i + 1; j < N; ++j) {
            if (std::abs(values[i] - values[j]) < spacing) return false;
        }
    }
    return true;
}

Colour LampColour(bool set) { return set ? clLime : clRed; }

// One switching step of a flag: a set flag clears when u > 0.75, a clear one sets when u < p.
void RandomToggle(Random& random, bool& flag, double p) {
    const double u = random.UniformUnit();
    if (flag) {
        if (u > 0.75) flag = false;
    } else if (u < p) {
        flag = true;
    }
}

}  // namespace

Ecosystem::Ecosystem(std::string workingDirectory, PathMode paths, RecordKeeping records)
    : workingDirectory_(workingDirectory.empty() ? "." : workingDirectory),
      world_(workingDirectory, paths, records),
      tables_(workingDirectory) {
    // A record falls inside a main tick, before the main ticks count it.
    world_.ObserveLeaderRecords([this](const LeaderRecord& record) {
        // In the first main tick mainTicks_ is still 0, so its records go under tick 1. episodes_
        // needs no such correction, as BeginMainTick raises it before any object moves.
        tables_.AddLeaderRecord(mainTicks_ + 1, episodes_, record);
        if (onLeaderRecord_) onLeaderRecord_(record);
    });
}

std::optional<std::string> Ecosystem::WorldSizeProblem(int width, int height, int scale) {
    if (width < kMinWorldWidth || height < kMinWorldHeight) {
        return "The world is too small for its towers: it needs at least " +
               std::to_string(kMinWorldWidth) + " x " + std::to_string(kMinWorldHeight) +
               " pixels, but has " + std::to_string(width) + " x " + std::to_string(height) + ".";
    }
    // The wide type keeps the products below from overflowing: 1000 pixels times a scale of
    // 3,000,000 is too much for a 32-bit int. A scale below 1 counts as 1, as in Start.
    const long long side = std::max(1, scale);
    if (width * side > kMaxWorldSide || height * side > kMaxWorldSide) {
        return "The world is too large: it may have at most " + std::to_string(kMaxWorldSide) +
               " x " + std::to_string(kMaxWorldSide) + " pixels, but has " +
               std::to_string(width * side) + " x " + std::to_string(height * side) + ".";
    }
    return std::nullopt;
}

bool Ecosystem::TowersPlaceable(std::uint32_t seed, int width, int height) {
    // A generator of its own leaves the world's untouched, so a refused Start has used up none of
    // its draws. The callback is empty because only the number of draws matters.
    Random trial(seed);
    return DrawTowerPlaces(trial, width, height, kTowerDrawBudget, [](int, int) {});
}

std::optional<std::string> Ecosystem::Start(const StartSettings& settings) {
    if (pending_ != nullptr) {
        return "A main tick waits for agent " + std::to_string(pending_->objectId) +
               "'s choice: the world starts again only after it, or after a Stop.";
    }
    // The size comes before the tower trial, which draws modulo width and height and so must not
    // meet a 0.
    if (auto problem = WorldSizeProblem(settings.width, settings.height, settings.scale)) {
        return problem;
    }
    // A seed of 0 counts as given, since only an empty optional falls back to the clock. seed_
    // itself changes only once nothing can refuse any more.
    const std::uint32_t startSeed =
        settings.seed ? *settings.seed : static_cast<std::uint32_t>(std::time(nullptr));
    if (!TowersPlaceable(startSeed, settings.width, settings.height)) {
        return "The towers cannot be placed in a world of " + std::to_string(settings.width) +
               " x " + std::to_string(settings.height) +
               " pixels in reasonable time from this seed: their spacing leaves too little "
               "room. Another seed may place them; from " + std::to_string(kSureTowerWidth) +
               " pixels wide every seed does.";
    }
    // The data folder first: a folder another run writes into refuses the Start.
    if (auto problem = world_.Folder().Prepare()) return problem;
    controllerKind_ = settings.controllerKind;
    parameters_ = settings.parameters;

    // The start sequence.
    const int scale = std::max(1, settings.scale);
    world_.SetBounds(settings.width * scale, settings.height * scale);
    world_.RestartObjectCounter();
    environment_ = EnvironmentFlags{};
    environment_.sunny = true;
    lamps_.sunny = clLime;
    seed_ = startSeed;
    // From here the draws come in a fixed order: towers, agents and adversaries of each tile, then
    // the episode length. A draw added in between changes all that follows for a given seed.
    world_.Rng().Seed(seed_);
    for (int row = 0; row < scale; ++row) {
        for (int column = 0; column < scale; ++column) {
            const Tile tile{{column * settings.width, row * settings.height}, settings.width,
                            settings.height};
            PlaceTowers(tile);
            PlaceAgents(tile);
            PlaceAdversaries(tile);
        }
    }

    ResetEpisodeCountdown();
    mainTicks_ = 0;
    episodes_ = 0;
    ticksSinceEnvironment_ = 0;
    decisions_ = 0;
    tables_.SetOff(world_.Folder().Mode() == RecordMode::Off);
    tables_.Begin({controllerKind_, parameters_, seed_, settings.width, settings.height, scale,
                   population_.generateAgents, population_.killAgents,
                   population_.generateAdversaries});
    tables_.AddPopulation(0, CountPopulation(world_), environment_);
    return std::nullopt;
}

void Ecosystem::ResetEpisodeCountdown() {
    episodeTick_ = 0;
    episodeLength_ = world_.Rng().RandomInt() % 10 + 10;
}

void Ecosystem::Teardown() {
    tables_.Flush();
    // The world owns the agent that pending_ points to, so the pointer would dangle if it outlived
    // Clear.
    pending_ = nullptr;  // the half tick goes with its world
    world_.Clear();
    world_.Folder().Release();  // nothing writes any more: the folder is free for another run
}

void Ecosystem::FlushRecords() {
    world_.Folder().Flush();
    tables_.Flush();
}

void Ecosystem::EndRun() {
    // Flushed before the removal below, so no waiting record is written after its file is gone.
    FlushRecords();
    DataFolder& folder = world_.Folder();
    if (world_.KeptRecords().ethogram || !KeepsOf(controllerKind_).readsEthogram ||
        folder.Mode() == RecordMode::Off) {
        return;
    }
    folder.RemoveFiles(IsEthogramRecordName);
}

void Ecosystem::PlaceTowers(const Tile& tile) {
    // A negative budget sets no limit, so the drawing ends only when the spacing holds and the
    // result needs no test. Start has already tried the first tile's draws within a budget.
    DrawTowerPlaces(world_.Rng(), tile.width, tile.height, /*budget=*/-1, [&](int x, int y) {
        world_.Append(std::make_unique<Tower>(world_, tile.origin + Vector2D{x, y}, kTowerRadius,
                                              world_.TakeObjectId()));
    });
}

bool Ecosystem::DrawTowerPlaces(Random& random, int width, int height, long long budget,
                                const std::function<void(int x, int y)>& place) {
    // Six columns pairwise 75 apart, each with rows 0, height + 3 and two random ones,
    // pairwise 175 apart; a list that breaks the rule is drawn again whole.
    long long draws = 0;
    auto draw = [&](int n) {
        ++draws;
        return random.RandomInt() % n;
    };
    // Asked only before a whole new list, so the draws can pass the budget by up to six for the
    // columns and by two for a column's rows.
    auto spent = [&] { return budget >= 0 && draws > budget; };
    std::array<int, kTowerColumns> columns{};
    do {
        if (spent()) return false;
        for (int& x : columns) x = draw(width);
    } while (!AllApart(columns, kColumnSpacing));

    for (const int x : columns) {
        std::array<int, 4> rows{};
        do {
            if (spent()) return false;
            // At height 700 the fixed rows are 0 and 703, so both random rows must fall in
            // 175..528 and lie 175 apart from each other. At height 522 only 175 and 350 fit.
            rows = {0, height + 3, draw(height), 0};
            rows[3] = draw(height);
        } while (!AllApart(rows, kRowSpacing));
        for (const int y : rows) place(x, y);
    }
    return true;
}

void Ecosystem::PlaceAgents(const Tile& tile) {
    Random& random = world_.Rng();
    for (int cluster = 0; cluster < kClusters; ++cluster) {
        const int cx = random.RandomInt() % tile.width;
        const int cy = random.RandomInt() % tile.height;
        for (int i = 0; i < kAgentsPerCluster; ++i) {
            int x = cx;
            int y = cy;
            // The offset is 0..39 and a second draw picks the side. An offset that would leave the
            // tile is dropped: with cx 20 and dx 30 to the left, x stays 20. Each agent takes four
            // draws whichever branches run.
            const int dx = random.RandomInt() % kClusterSpread;
            if (random.RandomInt() % 2 == 1) {
                if (cx + dx < tile.width) x = cx + dx;
            } else if (cx - dx > 0) {
                x = cx - dx;
            }
            const int dy = random.RandomInt() % kClusterSpread;
            if (random.RandomInt() % 2 == 1) {
                if (cy + dy < tile.height) y = cy + dy;
            } else if (cy - dy > 0) {
                y = cy - dy;
            }
            PlaceAgent(tile.origin + Vector2D{x, y}, parameters_);
        }
    }
}

void Ecosystem::PlaceAdversaries(const Tile& tile) {
    for (int i = 0; i < kStartAdversaries; ++i) {
        const int x = world_.Rng().RandomInt() % tile.width;
        const int y = world_.Rng().RandomInt() % tile.height;
        PlaceAdversary(tile.origin + Vector2D{x, y});
    }
}

void Ecosystem::PlaceAgent(Vector2D position, const AgentParameters& agentParameters) {
    // The stepping loop reads the list's size afresh each round, so an object added during a pause
    // would still be stepped in the same tick. Refusing first also uses up no id.
    RefuseWhilePending("a placement");
    const int id = world_.TakeObjectId();
    world_.Append(std::make_unique<Agent>(world_, position, kAgentRadius, id, controllerKind_,
                                          agentParameters));
}

void Ecosystem::PlaceAdversary(Vector2D position) {
    RefuseWhilePending("a placement");
    const int id = world_.TakeObjectId();
    world_.Append(std::make_unique<Adversary>(world_, position, kAdversaryRadius, id));
}

void Ecosystem::MainTick() {
    // After this throw the tick stays half done with pending_ set, so the world still needs
    // ResumeMainTick or Teardown.
    if (BeginMainTick() != nullptr) {
        throw std::logic_error("a main tick of the external kind waits for choices from outside "
                               "the world: run it with BeginMainTick and ResumeMainTick");
    }
}

Agent* Ecosystem::BeginMainTick() {
    RefuseWhilePending("a new main tick");
    // The episode countdown: an episode lasts EpisodeLength + 1 ticks.
    tickEndsEpisode_ = false;
    // With an episodeLength_ of 10, ten ticks raise episodeTick_ from 0 to 10; the eleventh finds
    // them equal, ends the episode and draws the next length.
    if (episodeTick_ == episodeLength_) {
        ResetEpisodeCountdown();
        tickEndsEpisode_ = true;
        ++episodes_;
    } else {
        ++episodeTick_;
    }
    world_.BeginTick();
    MeasureTablesAhead(world_, tickEndsEpisode_);
    cursor_ = 0;
    return ContinueMainTick();
}

Agent* Ecosystem::ContinueMainTick() {
    // The steps: every moving object in list order, each wrapped at the edges after its own
    // step; later objects see the earlier ones' moves.
    for (; cursor_ < world_.Objects().size(); ++cursor_) {
        RLObject& object = *world_.Objects()[cursor_];
        if (object.kind == ObjectKind::Tower) continue;
        object.SetEnvironment(environment_);
        if (tickEndsEpisode_) object.MarkEpisodeEnded();
        if (object.StepUntilChoice()) {
            pending_ = static_cast<Agent*>(&object);  // only an agent asks for a choice
            // cursor_ is left on the waiting agent. ResumeMainTick does the index update, the wrap
            // and the increment that this round of the loop skips.
            return pending_;
        }
        world_.Index().Moved(object);
        EdgeWrap(object);
    }
    EndMainTick();
    return nullptr;
}

Agent* Ecosystem::ResumeMainTick(std::uint8_t behaviour, const ExternalReport& report) {
    if (pending_ == nullptr) throw std::logic_error("no choice is pending");
    Agent& agent = *pending_;
    // This call may throw for an unfit choice. The count and pending_ change only after it
    // returns, so the caller can try again with the same agent and the same decision number.
    agent.CompleteExternalStep(behaviour, report, decisions_ + 1);
    ++decisions_;
    pending_ = nullptr;
    world_.Index().Moved(agent);
    EdgeWrap(agent);
    ++cursor_;
    return ContinueMainTick();
}

void Ecosystem::EndMainTick() {
    // The world step: contacts, then removals. The repaint is the shell's to ask for.
    WorldStep();
    // Raised after the contacts and removals, so a population row shows the world as the tick left
    // it, under that tick's number.
    ++mainTicks_;
    ++ticksSinceEnvironment_;
    if (mainTicks_ % RunTables::kPopulationEvery == 0) {
        tables_.AddPopulation(mainTicks_, CountPopulation(world_), environment_);
    }
    if (flushRecordsEveryTick_ || mainTicks_ % kRecordFlushTicks == 0) FlushRecords();
}

void Ecosystem::RefuseWhilePending(const char* what) const {
    if (pending_ != nullptr) {
        throw std::logic_error(std::string(what) + " waits until agent " +
                               std::to_string(pending_->objectId) + "'s choice is made");
    }
}

void Ecosystem::EdgeWrap(RLObject& object) {
    bool top = false, right = false, bottom = false, left = false;
    if (!object.EdgeCrossings(top, right, bottom, left)) return;
    // Each rule builds the new position from the one before the wrap; the later rule of
    // top, right, bottom, left decides when two are set.
    auto wrap = [&](RLObject& o) {
        // In a 1000 x 700 world an object at (400, -2) with top set goes to (400, 690). With top
        // and left both set at (-3, -2), left decides: (990, -2), with y unchanged. Swarm members
        // share the crossing agent's flags but each keeps its own other coordinate.
        const Vector2D before = o.position;
        if (top) o.position = {before.x, world_.Height() - kWrapInset};
        if (right) o.position = {kWrapInset, before.y};
        if (bottom) o.position = {before.x, kWrapInset};
        if (left) o.position = {world_.Width() - kWrapInset, before.y};
        world_.Index().Moved(o);
    };
    if (object.kind != ObjectKind::Agent) {
        wrap(object);
        return;
    }
    // A swarm wraps together: every agent that shares the crossing agent's leader.
    world_.ForEachAgentLedBy(object.perception.leaderId, wrap);
}

void Ecosystem::WorldStep() {
    // Both paths settle contacts first and remove the dead second, so an object that dies in the
    // contact pass does not reach the next tick. World::EndTick is called on the indexed path
    // only, between the two.
    if (world_.Index().Indexed()) {
        ContactPassIndexed(world_);
        world_.EndTick();
        RemoveDeadInOnePass(world_);
    } else {
        ContactPassAllPairs(world_);
        RemoveDeadRescanning(world_);
    }
}

void Ecosystem::EnvironmentTick() {
    RefuseWhilePending("the environment tick");
    ticksSinceEnvironment_ = 0;
    Random& random = world_.Rng();
    // The weather switches: sunny, lightning (never while sunny), windy, then the EMF.
    RandomToggle(random, environment_.sunny, 0.7);
    // Sunshine clears lightning without a draw, so the tick then uses one random number fewer than
    // under a clouded sky.
    if (environment_.sunny) {
        environment_.lightning = false;
    } else {
        RandomToggle(random, environment_.lightning, 0.1);
    }
    RandomToggle(random, environment_.windy, 0.1);
    RandomToggle(random, environment_.emf, 0.1);
    // The status lamps show the new flags.
    lamps_.sunny = LampColour(environment_.sunny);
    lamps_.lightning = LampColour(environment_.lightning);
    lamps_.windy = LampColour(environment_.windy);
    lamps_.emf = LampColour(environment_.emf);
    // Agent generation: up to two new agents, all at one random place.
    if (population_.generateAgents && random.UniformUnit() < 0.7) {
        // The option is tested before the chance is drawn, so switching generation off also shifts
        // the later draws of the same seed. The place may be anywhere in the whole world, not just
        // in one tile.
        const int x = random.RandomInt() % world_.Width();
        const int y = random.RandomInt() % world_.Height();
        // The count is 0, 1 or 2, so about a third of the ticks that pass the 0.7 test still add
        // nobody.
        const int count = random.RandomInt() % 3;
        for (int i = 0; i < count; ++i) PlaceAgent({x, y}, parameters_);
    }
    // Adversary generation: one at a random place.
    if (population_.generateAdversaries && random.UniformUnit() < 0.3) {
        const int x = random.RandomInt() % world_.Width();
        const int y = random.RandomInt() % world_.Height();
        PlaceAdversary({x, y});
    }
    // The random kill: an agent drawn from the agents' ids; the first object bearing that
    // objectId goes.
    if (population_.killAgents && random.UniformUnit() < 0.1) {
        // Drawing from the agents alone gives each the same chance, however many towers and
        // adversaries there are. Agents generated a moment ago are among them.
        std::vector<int> agentIds;
        for (const auto& o : world_.Objects()) {
            if (o->kind == ObjectKind::Agent) agentIds.push_back(o->objectId);
        }
        if (!agentIds.empty()) {
            const int victim = agentIds[random.RandomInt() % static_cast<int>(agentIds.size())];
            world_.RemoveFirst([victim](const RLObject& o) { return o.objectId == victim; });
        }
    }
    // The strikes at the towers: lightning, then high winds, each removes the first agent at
    // a tower.
    auto atTower = [](const RLObject& o) {
        return o.kind == ObjectKind::Agent && o.perception.atTower;
    };
    // The two searches run one after the other, so with both flags set up to two agents go in one
    // tick.
    if (environment_.lightning) world_.RemoveFirst(atTower);
    if (environment_.windy) world_.RemoveFirst(atTower);
}

}  // namespace ecosim
