// Records that go bad while a world runs: an ethogram file damaged between two episode ends,
// a record that can no longer be written. The run goes on; nothing else is lost or changed;
// the buffered and the direct forms of writing end with the same files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <tuple>

#include "ecosystem/Ecosystem.h"
#include "tests/common/TempDir.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

void RunTicks(Ecosystem& ecosystem, int ticks) {
    for (int i = 0; i < ticks; ++i) {
        ecosystem.MainTick();
        if (ecosystem.MainTicks() % Ecosystem::kMainTicksPerEnvironmentTick == 0) {
            ecosystem.EnvironmentTick();
        }
    }
}

StartSettings Settings(ControllerKind kind) {
    StartSettings settings;
    settings.controllerKind = kind;
    settings.seed = 4242;
    return settings;
}

Files RecordsOf(const Ecosystem& ecosystem) {
    return test::FolderContents(ecosystem.GetWorld().Folder().Path());
}

struct Damage {
    const char* name;
    std::string bytes;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

const Damage kDamages[] = {
    {"words", "this is not a row\r\nnor is this\r\n"},
    {"binary", std::string("\0\xff\x01\r\n\0\0 7 \xfe", 11)},
    {"too_few_and_too_many_fields", "1 2 3\r\n1 2 3 4 5 6 7 8 9 10\r\n"},
    {"not_finite_numbers", "1 5 1 nan inf -inf 1\r\n2 5 3 -nan 0.000000 1e999 0\r\n"},
    {"largest_numbers", "1 5 1 1e308 -1e308 1e308 1\r\n1 5 2 -1e308 1e308 -1e308 0\r\n"},
    {"half_a_row", "12 5 3 0.0166"},
    {"empty", ""},
    {"one_endless_line", std::string(1 << 20, '7')},
};

class DamagedEthogram : public ::testing::TestWithParam<std::tuple<ControllerKind, Damage>> {};

// Between two episode ends every ethogram file is overwritten; the table-steered
// controllers read the damage at their next episode end and go on.
TEST_P(DamagedEthogram, IsReadAndTheRunGoesOn) {
    const auto& [kind, damage] = GetParam();
    test::TempDir directDir, bufferedDir;
    Ecosystem direct(directDir.Str(), PathMode::Reference);
    Ecosystem buffered(bufferedDir.Str(), PathMode::Fast);
    // As in the runner: what the buffered folder knows of the files it emptied then lives
    // from one tick to the next.
    buffered.SetFlushRecordsEveryTick(false);
    int damaged = 0;
    Files before;
    for (Ecosystem* e : {&direct, &buffered}) {
        ASSERT_EQ(e->Start(Settings(kind)), std::nullopt);
        RunTicks(*e, 150);
        e->GetWorld().Folder().Flush();
        before = RecordsOf(*e);
        damaged = 0;
        for (const auto& [name, bytes] : before) {
            if (!name.starts_with("Ethogram_")) continue;
            test::WriteBytes(fs::path(e->GetWorld().Folder().PathOf(name)), damage.bytes);
            ++damaged;
        }
        RunTicks(*e, 150);
        e->GetWorld().Folder().Flush();
        EXPECT_EQ(e->MainTicks(), 300);
    }
    ASSERT_GT(damaged, 0) << "no ethogram file to damage";

    const Files after = RecordsOf(buffered);
    EXPECT_EQ(RecordsOf(direct), after);
    int consumed = 0;
    for (const auto& [name, bytes] : before) {
        if (name.starts_with("Ethogram_")) {
            consumed +=
                !damage.bytes.empty() && after.at(name).find(damage.bytes) == std::string::npos;
            continue;
        }
        EXPECT_TRUE(after.at(name).starts_with(bytes)) << name << " lost lines";
    }
    if (!damage.bytes.empty()) {
        EXPECT_GT(consumed, 0) << "no damaged file was read";
    }
}

INSTANTIATE_TEST_SUITE_P(TableSteered, DamagedEthogram,
                         ::testing::Combine(::testing::Values(ControllerKind::RCIRS,
                                                              ControllerKind::OFFPMCRS,
                                                              ControllerKind::ActorCriticRS),
                                            ::testing::ValuesIn(kDamages)),
                         [](const auto& info) {
                             std::string name(InfoOf(std::get<0>(info.param)).name);
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name + "_" + std::get<1>(info.param).name;
                         });

struct Block {
    const char* name;
    // Takes the record away from the writer; the file holds what was written so far.
    std::function<void(const fs::path& file)> make;
    bool needsNonRoot = false;
};

void PrintTo(const Block& block, std::ostream* out) { *out << block.name; }

const Block kBlocks[] = {
    {"read_only", [](const fs::path& file) { fs::permissions(file, fs::perms::owner_read); },
     /*needsNonRoot=*/true},
    {"replaced_by_a_link_to_a_device",
     [](const fs::path& file) {
         fs::remove(file);
         fs::create_symlink("/dev/full", file);
     }},
};

class BlockedRecord : public ::testing::TestWithParam<std::tuple<Block, PathMode>> {};

// E-greedy never reads its records, so a record blocked half way changes nothing else: every
// other file ends as in a healthy run, the blocked one keeps what it had, and every byte it
// did not get is counted.
TEST_P(BlockedRecord, KeepsWhatItHadAndTheRestIsWhole) {
    const auto& [block, paths] = GetParam();
    if (block.needsNonRoot && geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
    test::TempDir healthyDir, faultyDir;
    Ecosystem healthy(healthyDir.Str(), paths);
    ASSERT_EQ(healthy.Start(Settings(ControllerKind::EGreedy)), std::nullopt);
    RunTicks(healthy, 600);
    const Files expected = RecordsOf(healthy);

    Ecosystem faulty(faultyDir.Str(), paths);
    ASSERT_EQ(faulty.Start(Settings(ControllerKind::EGreedy)), std::nullopt);
    RunTicks(faulty, 200);
    std::string blocked;  // the largest swarm data file so far
    std::size_t largest = 0;
    for (const auto& [name, bytes] : RecordsOf(faulty)) {
        if (name.starts_with("SwarmData_") && bytes.size() > largest) {
            blocked = name;
            largest = bytes.size();
        }
    }
    ASSERT_FALSE(blocked.empty());
    const fs::path file = faulty.GetWorld().Folder().PathOf(blocked);
    const std::string kept = test::ReadBytes(file).value_or("");
    block.make(file);
    RunTicks(faulty, 400);

    EXPECT_EQ(faulty.MainTicks(), 600);
    Files written = RecordsOf(faulty);
    Files others = expected;
    others.erase(blocked);
    if (fs::is_regular_file(fs::symlink_status(file))) {
        EXPECT_EQ(written[blocked], kept);
        written.erase(blocked);
    }
    EXPECT_EQ(written, others);
    EXPECT_TRUE(expected.at(blocked).starts_with(kept));
    EXPECT_EQ(faulty.GetWorld().Folder().UnwrittenBytes(),
              static_cast<long long>(expected.at(blocked).size() - kept.size()));
    std::error_code ignored;
    fs::permissions(file, fs::perms::owner_all, ignored);
}

INSTANTIATE_TEST_SUITE_P(BothForms, BlockedRecord,
                         ::testing::Combine(::testing::ValuesIn(kBlocks),
                                            ::testing::Values(PathMode::Reference,
                                                              PathMode::Fast)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == PathMode::Reference ? "_direct"
                                                                                   : "_buffered");
                         });

}  // namespace
}  // namespace ecosim
