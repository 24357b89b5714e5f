// A checkpoint whose checksums were made right after a change of its values is still read
// with suspicion: every value outside what a run makes is refused with a message that names
// it and where it is, before anything is made of it, and nothing changes, neither the
// folder nor any file the change names.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>

#include "storage/RunningHash.h"
#include "ecosystem/Checkpoint.h"
#include "ecosystem/TickLoop.h"
#include "tests/common/ForgedCheckpoint.h"
#include "world/Adversary.h"
#include "world/Agent.h"
#include "world/ControllerKinds.h"
#include "world/Tower.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;
using test::BytesOf;
using test::FindInWorld;
using test::Forge;
using test::SavedText;
using test::TempDir;

constexpr long long kSavedAt = 130;

template <class T>
T& First(Ecosystem& ecosystem) {
    return test::FirstObject<T>(ecosystem);
}

// Every file under the folder with its bytes.
std::map<std::string, std::string> Everything(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) files[entry.path().string()] = *test::ReadBytes(entry.path());
    }
    return files;
}

std::string Ints(std::initializer_list<int> values) {
    std::string bytes;
    for (const int v : values) bytes += BytesOf(v);
    return bytes;
}

struct Forgery {
    const char* what;
    ControllerKind kind;
    // A change of the running world before it is saved, or of the saved bytes.
    std::function<void(Ecosystem&)> change;
    std::function<void(std::string& bytes, Ecosystem&)> forge;
    const char* message;  // a part of the refusal
};

TEST(CheckpointValuesTest, AValueNoRunMakesIsRefusedWithItsPlaceAndNothingChanges) {
    const double nan = std::nan("");
    const Forgery cases[] = {
        // The header, checked against the world.
        {"header: another tick", ControllerKind::QL, nullptr,
         [](std::string& b, Ecosystem&) { Forge(b, test::CheckpointTickAt(b), BytesOf(kSavedAt + 1)); },
         "its header's tick 131 is not its world's 130"},
        {"header: a relative working directory", ControllerKind::QL, nullptr,
         [](std::string& b, Ecosystem&) { Forge(b, test::CheckpointTickAt(b) + 8 + 8, "x"); },
         "its working directory is not an absolute path"},
        // The shell and its tables.
        {"run tables: algorithm 255", ControllerKind::QL, nullptr,
         [](std::string& b, Ecosystem& e) { test::ForgeRunTablesAlgorithm(b, e, 0xFF); },
         "its records: the algorithm 255 of its run tables is none this build knows"},
        {"run tables: a table named outside its folder", ControllerKind::QL, nullptr,
         [](std::string& b, Ecosystem&) {
             Forge(b, FindInWorld(b, SavedText("population.csv")), SavedText("../victim.txt"),
                   SavedText("population.csv").size());
         },
         "its run tables name other files than the three tables"},
        {"header: a tick of 2^62", ControllerKind::QL, nullptr,
         [](std::string& b, Ecosystem&) { Forge(b, test::CheckpointTickAt(b), BytesOf(1LL << 62)); },
         "its tick 4611686018427387904 is out of its range"},
        {"run state: an episode of 25 ticks", ControllerKind::QL,
         [](Ecosystem& e) { e.SetEpisodeCountdown(e.EpisodeTick(), 25); }, nullptr,
         "its run state: its episode countdown"},
        {"run state: a blue lamp", ControllerKind::QL, nullptr,
         [](std::string& b, Ecosystem& e) {
             test::ForgeShellValue(b, e, test::kWindyLampFromSeed, e.Lamps().windy.rgb, clBlue.rgb);
         },
         "its run state: a status lamp is neither lime nor red"},
        {"run state: more episodes than ticks", ControllerKind::QL, nullptr,
         [](std::string& b, Ecosystem& e) {
             test::ForgeShellValue(b, e, test::kEpisodesFromSeed, e.Episodes(), kSavedAt + 1);
         },
         "its count of episodes (131)"},
        {"run state: a tick count of 2^62", ControllerKind::QL, nullptr,
         [](std::string& b, Ecosystem& e) {
             test::ForgeShellValue(b, e, test::kMainTicksFromSeed, e.MainTicks(), 1LL << 62);
         },
         "its run state: its count of main ticks (4611686018427387904)"},
        {"run state: a parameter not a number", ControllerKind::QL,
         [=](Ecosystem& e) {
             AgentParameters p = e.Parameters();
             p.alpha = nan;
             e.SetAlgorithm(e.Algorithm(), p);
         },
         nullptr, "a learning parameter of its Start is not a finite number"},
        // The world.
        {"world: 100 pixels wide", ControllerKind::QL,
         [](Ecosystem& e) { e.GetWorld().SetBounds(100, e.GetWorld().Height()); }, nullptr,
         "its world: the world's size 100 x 700 is out of its range"},
        {"world: a negative object counter", ControllerKind::QL, nullptr,
         [](std::string& b, Ecosystem& e) {
             test::ForgeShellValue(b, e, test::kObjectCounterFromSeed, e.GetWorld().ObjectCounter(), -3);
         },
         "its world: the object counter -3 is out of its range"},
        // The objects.
        {"agent: x = -2147483213", ControllerKind::QL, [](Ecosystem& e) { First<Agent>(e).position.x = -2147483213; },
         nullptr, "(an agent): its position (-2147483213, "},
        {"adversary: a tower exit far away", ControllerKind::QL,
         [](Ecosystem& e) { First<Adversary>(e).perception.towerExit = {5, 2000000}; }, nullptr,
         "(an adversary): its way out of a tower (5, 2000000) lies more than 100000 pixels outside the world"},
        {"tower: radius 40", ControllerKind::QL, [](Ecosystem& e) { First<Tower>(e).radius = 40; }, nullptr,
         "(a tower): its radius is 40; its kind is made with 4"},
        {"agent: energy not a number", ControllerKind::QL, [=](Ecosystem& e) { First<Agent>(e).energy = nan; },
         nullptr, "its energy is nan, not in (0, 100]"},
        {"agent: energy 0", ControllerKind::QL, [](Ecosystem& e) { First<Agent>(e).energy = 0.0; }, nullptr,
         "its energy is 0, not in (0, 100]"},
        {"adversary: energy 0.5", ControllerKind::QL, [](Ecosystem& e) { First<Adversary>(e).energy = 0.5; },
         nullptr, "its energy is 0.5; its kind's is always 1"},
        {"agent: a colour it is never drawn in", ControllerKind::QL,
         [](Ecosystem& e) { First<Agent>(e).colour = Colour{0x123456}; }, nullptr,
         "its colour 0x123456 is none its kind is drawn in"},
        {"agent: a swarm energy of infinity", ControllerKind::QL,
         [](Ecosystem& e) { First<Agent>(e).perception.swarmEnergy = INFINITY; }, nullptr,
         "its swarm's energy is inf"},
        {"agent: leader id -1", ControllerKind::QL, [](Ecosystem& e) { First<Agent>(e).perception.leaderId = -1; },
         nullptr, "its leader's id is -1"},
        {"agent: leader's behaviour 13", ControllerKind::QL,
         [](Ecosystem& e) { First<Agent>(e).perception.leaderBehaviour = 13; }, nullptr,
         "its leader's behaviour is 13, none of the twelve"},
        {"tower: id -7", ControllerKind::QL, [](Ecosystem& e) { First<Tower>(e).objectId = -7; }, nullptr,
         "its id is -7"},
        {"agent: state 17", ControllerKind::QL, [](Ecosystem& e) { First<Agent>(e).state = 17; }, nullptr,
         "its state is 17, none of the 17"},
        {"agent: algorithm 200", ControllerKind::QL,
         [](Ecosystem& e) { First<Agent>(e).meanActionValue = 12345.678; },
         [](std::string& b, Ecosystem&) { Forge(b, FindInWorld(b, BytesOf(12345.678)) - 8 - 1, "\xC8"); },
         "its algorithm 200 is none this build knows"},
        {"agent: deciding outside a world that decides inside", ControllerKind::QL,
         [](Ecosystem& e) { First<Agent>(e).controllerKind = ControllerKind::External; }, nullptr,
         "(an agent) learns with external, which decides outside the world, in a world of q-learning"},
        {"agent: a reward of 7", ControllerKind::QL, [](Ecosystem& e) { First<Agent>(e).lastReward = 7.0; },
         nullptr, "its last reward is 7, not in [-1, 1]"},
        {"agent: 2.5 rewards counted", ControllerKind::QL, [](Ecosystem& e) { First<Agent>(e).rewardSamples = 2.5; },
         nullptr, "its count of rewards is 2.5, not a whole count"},
        {"agent: learned from leader -5", ControllerKind::QL, [](Ecosystem& e) { First<Agent>(e).learningFrom = -5; },
         nullptr, "the leader it learned from last is -5"},
        {"adversary: heading 9", ControllerKind::QL, [](Ecosystem& e) { First<Adversary>(e).heading = 9; }, nullptr,
         "(an adversary): its heading is 9, none of the eight"},
        // The controllers.
        {"controller: alpha not a number", ControllerKind::QL, nullptr,
         [=](std::string& b, Ecosystem& e) {
             // A controller keeps its parameters in this order; the first agent's comes first.
             const AgentParameters& p = e.Parameters();
             Forge(b, FindInWorld(b, BytesOf(p.discountRate) + BytesOf(p.alpha) + BytesOf(p.beta) +
                                         BytesOf(p.epsilon) + BytesOf(p.lambda)) + 8,
                   BytesOf(nan));
         },
         "its controller (q-learning): a controller's learning parameter is not a finite number"},
        {"controller: a state offering Leave Tower in the open", ControllerKind::QL, nullptr,
         [](std::string& b, Ecosystem&) {
             Forge(b, FindInWorld(b, BytesOf<std::uint64_t>(7) + Ints({1, 2, 3, 4, 5, 6, 7})) + 8, Ints({1, 2, 3, 4, 5, 6, 12}));
         },
         "its controller (q-learning): its state 2 offers other behaviours than an agent's state 2"},
        {"controller: action 13", ControllerKind::QL, nullptr,
         [](std::string& b, Ecosystem&) {
             Forge(b, FindInWorld(b, BytesOf<std::uint64_t>(7) + Ints({1, 2, 3, 4, 5, 6, 7})) + 8, Ints({13}));
         },
         "a record holds an action that is no behaviour"},
        {"controller: a visit count of -1", ControllerKind::EGreedy, nullptr,
         [](std::string& b, Ecosystem&) {
             const std::string ids = BytesOf<std::uint64_t>(7) + Ints({1, 2, 3, 4, 5, 6, 7}) + BytesOf<std::uint64_t>(7);
             Forge(b, FindInWorld(b, ids) + ids.size(), Ints({-1}));
         },
         "its controller (e-greedy): a record holds a visit count below 0"},
        {"controller: probabilities that are not the softmax", ControllerKind::RCInc, nullptr,
         [](std::string& b, Ecosystem&) {
             std::string uniform = BytesOf<std::uint64_t>(7);
             for (int i = 0; i < 7; ++i) uniform += BytesOf(1.0 / 7.0);
             Forge(b, FindInWorld(b, uniform) + 8, BytesOf(0.5));
         },
         "a controller's probabilities are not the softmax of its preferences"},
        {"controller: a policy that is not epsilon-soft", ControllerKind::OFFPMC, nullptr,
         [](std::string& b, Ecosystem& e) {
             const double epsilon = e.Parameters().epsilon;
             const std::string policy = BytesOf<std::uint64_t>(7) + BytesOf(epsilon / 7.0 + (1.0 - epsilon));
             Forge(b, FindInWorld(b, policy) + 8, BytesOf(0.75));
         },
         "a controller's policy is not epsilon-soft around its greedy positions"},
        // The records: a name is opened inside the data folder, so one that leads out of it
        // would let the loader cut back or overwrite any file.
        {"records: a record file named outside its folder", ControllerKind::OFFPMCRS, nullptr,
         [](std::string& b, Ecosystem&) {
             const std::size_t at = FindInWorld(b, "SwarmData_") - 8;
             const std::size_t named = 8 + test::ValueAt<std::uint64_t>(b, at);
             Forge(b, at, SavedText("../victim.txt") + BytesOf<std::uint64_t>(0) + BytesOf(RunningHash::Of("")),
                   named + 16);
         },
         "its records: a record file of its data folder is named '../victim.txt', which is no record file's name"},
        {"records: an ethogram kept whole under another name", ControllerKind::OFFPMCRS, nullptr,
         [](std::string& b, Ecosystem&) {
             // The whole files follow the data folder's lists; the last Ethogram_ name is one.
             const std::size_t at = b.rfind("Ethogram_") - 8;
             const std::size_t named = 8 + test::ValueAt<std::uint64_t>(b, at);
             Forge(b, at, SavedText("../victim.txt"), named);
         },
         "a whole record file is named '../victim.txt', which is no ethogram file's name"},
    };
    for (const Forgery& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string checkpoint = (dir / "world.ecosim").string();
        test::SaveForged(dir.Str(), checkpoint, c.kind, kSavedAt, c.change, c.forge);
        test::WriteBytes(dir / "victim.txt", "a file of the user's\n");
        const auto before = Everything(dir.Path());
        const auto loaded = LoadCheckpoint(checkpoint);
        ASSERT_TRUE(std::holds_alternative<std::string>(loaded));
        const std::string& message = std::get<std::string>(loaded);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_NE(message.find("is damaged: "), std::string::npos) << message;
        std::cout << "  " << c.what << ": " << message.substr(message.find("is damaged: ") + 12) << '\n';
        EXPECT_EQ(Everything(dir.Path()), before);
        EXPECT_FALSE(fs::exists(dir / "Program_Data" / ".ecosim.lock"));
    }
}

// A resumed world's tables keep a row for each time it went on; a row past the world's tick
// is none a run makes.
TEST(CheckpointValuesTest, AResumptionPastTheWorldIsRefused) {
    TempDir dir;
    const std::string first = (dir / "first.ecosim").string();
    const std::string second = (dir / "second.ecosim").string();
    test::SaveForged(dir.Str(), first, ControllerKind::Sarsa, kSavedAt, nullptr, nullptr);
    std::string bytes;
    {
        auto loaded = LoadCheckpoint(first);
        ASSERT_TRUE(std::holds_alternative<ResumedWorld>(loaded)) << std::get<std::string>(loaded);
        Ecosystem& ecosystem = *std::get<ResumedWorld>(loaded).ecosystem;
        RunTicks(ecosystem, 10);
        ASSERT_EQ(EncodeCheckpoint(ecosystem, {}, bytes), std::nullopt);
    }
    // The row: its tick, whether it branched, the checkpoint's path.
    const std::string row = BytesOf<long long>(kSavedAt) + std::string(1, '\0') +
                            SavedText(fs::canonical(first).string());
    Forge(bytes, FindInWorld(bytes, row), BytesOf<long long>(1000));
    test::WriteBytes(second, bytes);
    const auto before = Everything(dir.Path());
    const auto loaded = LoadCheckpoint(second);
    ASSERT_TRUE(std::holds_alternative<std::string>(loaded));
    EXPECT_NE(std::get<std::string>(loaded).find("its run tables tell of a resumption at tick 1000, past its world's 140"),
              std::string::npos)
        << std::get<std::string>(loaded);
    EXPECT_EQ(Everything(dir.Path()), before);
}

// The window keeps the objects of a run when Start is pressed again, in a world of another
// size, with another algorithm: objects outside the new world, ids that repeat, agents of
// two algorithms. Such a world is one the program makes, and loads.
TEST(CheckpointValuesTest, AWorldStartedAgainOverTheObjectsOfALargerOneLoads) {
    TempDir dir;
    const std::string checkpoint = (dir / "world.ecosim").string();
    {
        Ecosystem ecosystem(dir.Str());
        StartSettings large;
        large.controllerKind = ControllerKind::QL;
        large.seed = 7;
        large.width = 3000;
        large.height = 2500;
        ASSERT_EQ(ecosystem.Start(large), std::nullopt);
        RunTicks(ecosystem, 60);
        StartSettings small = large;
        small.controllerKind = ControllerKind::ActorCriticRS;
        small.width = 420;
        small.height = 522;
        ASSERT_EQ(ecosystem.Start(small), std::nullopt);
        RunTicks(ecosystem, 60);
        const World& world = ecosystem.GetWorld();
        ASSERT_TRUE(std::any_of(world.Objects().begin(), world.Objects().end(), [&](const auto& o) {
            return o->position.x > world.Width() || o->position.y > world.Height();
        }));
        ASSERT_EQ(SaveCheckpoint(ecosystem, checkpoint, {}), std::nullopt);
    }
    const auto loaded = LoadCheckpoint(checkpoint);
    ASSERT_TRUE(std::holds_alternative<ResumedWorld>(loaded)) << std::get<std::string>(loaded);
    Ecosystem& ecosystem = *std::get<ResumedWorld>(loaded).ecosystem;
    RunTicks(ecosystem, 40);
    EXPECT_EQ(ecosystem.MainTicks(), 100);
}

}  // namespace
}  // namespace ecosim
