// Two ecosystems started from one seed in one process run alike: nothing of one world
// leaks into the other, and no state hides outside the world.

#include <gtest/gtest.h>

#include <sstream>

#include "tests/ecosystem/EcosystemTestKit.h"

namespace ecosim {
namespace {

// The first difference between the two worlds, or "" when they agree.
std::string Difference(const Ecosystem& a, const Ecosystem& b) {
    const World& wa = a.GetWorld();
    const World& wb = b.GetWorld();
    std::ostringstream out;
    if (wa.Rng().State() != wb.Rng().State()) out << "generator states differ; ";
    if (!(a.Environment() == b.Environment())) out << "environments differ; ";
    if (a.EpisodeTick() != b.EpisodeTick() || a.EpisodeLength() != b.EpisodeLength()) out << "countdowns differ; ";
    if (wa.Objects().size() != wb.Objects().size()) {
        out << "object counts " << wa.Objects().size() << " and " << wb.Objects().size();
        return out.str();
    }
    for (std::size_t i = 0; i < wa.Objects().size(); ++i) {
        const RLObject& oa = *wa.Objects()[i];
        const RLObject& ob = *wb.Objects()[i];
        if (oa.ObjectId() != ob.ObjectId() || oa.Kind() != ob.Kind() || !(oa.position == ob.position) ||
            oa.Energy() != ob.Energy() || oa.CurrentBehaviour() != ob.CurrentBehaviour()) {
            out << "object " << i << ": id " << oa.ObjectId() << "/" << ob.ObjectId() << " at ("
                << oa.position.x << ", " << oa.position.y << ")/(" << ob.position.x << ", "
                << ob.position.y << "), energy " << oa.Energy() << "/" << ob.Energy()
                << ", behaviour " << int(oa.CurrentBehaviour()) << "/" << int(ob.CurrentBehaviour());
            break;
        }
    }
    return out.str();
}

TEST(DeterminismTest, TwoEcosystemsFromOneSeedStayEqual) {
    constexpr int kTicks = 3000;
    for (const auto& [kind, seed] : {std::pair{ControllerKind::ActorCriticRS, 20240607u},
                                     std::pair{ControllerKind::TabQL, 31u}}) {
        SCOPED_TRACE(testing::Message() << InfoOf(kind).name << ", seed " << seed);
        // One on the reference paths writes every record at once, the other keeps them
        // waiting until the end: the files come out the same.
        test::TempDir dirA, dirB;
        Ecosystem a(dirA.Str(), PathMode::Reference), b(dirB.Str(), PathMode::Fast);
        b.SetFlushRecordsEveryTick(false);
        StartSettings settings;
        settings.controllerKind = kind;
        settings.seed = seed;
        ASSERT_EQ(a.Start(settings), std::nullopt);
        ASSERT_EQ(b.Start(settings), std::nullopt);
        ASSERT_EQ(Difference(a, b), "");
        for (int tick = 1; tick <= kTicks; ++tick) {
            a.MainTick();
            b.MainTick();
            if (tick % Ecosystem::kMainTicksPerEnvironmentTick == 0) {
                a.EnvironmentTick();
                b.EnvironmentTick();
            }
            const std::string difference = Difference(a, b);
            ASSERT_EQ(difference, "") << "tick " << tick << ", seed " << seed;
        }
        b.GetWorld().Folder().Flush();
        const auto recordsA = test::FolderContents(a.GetWorld().Folder().Path());
        const auto recordsB = test::FolderContents(b.GetWorld().Folder().Path());
        EXPECT_FALSE(recordsA.empty());
        ASSERT_EQ(recordsA.size(), recordsB.size());
        for (const auto& [name, bytes] : recordsA) {
            const auto other = recordsB.find(name);
            ASSERT_NE(other, recordsB.end()) << name << " only in the first world";
            EXPECT_TRUE(bytes == other->second) << name << " differs, seed " << seed;
        }
    }
}

}  // namespace
}  // namespace ecosim
