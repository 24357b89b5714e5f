// A run in a folder whose name is not UTF-8 (any bytes but '/' and NUL make a name on Linux)
// runs and writes its manifest, the name's other bytes shown as U+FFFD: JSON holds UTF-8
// only, and the run once aborted on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/common/TempDir.h"
#include "tests/runner/SweepTestKit.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;

TEST(ManifestBytes, AFolderNamedInOtherBytesThanUtf8GetsItsManifest) {
    test::TempDir dir;
    const fs::path folder = dir / "caf\xE9";
    fs::create_directory(folder);
    const test::Outcome run = test::Runner("-a e-greedy -s 1 -t 30 -q -d '" + folder.string() +
                                           "' --checkpoint '" + (folder / "c.ecosim").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto manifest = test::ReadBytes(folder / "run.json");
    ASSERT_TRUE(manifest.has_value());
    EXPECT_NE(manifest->find("caf\xEF\xBF\xBD"), std::string::npos) << *manifest;
    // It goes on from its checkpoint, whose resumption names the folder too.
    const test::Outcome resumed = test::Runner("--resume '" + (folder / "c.ecosim").string() + "' -t 60 -q");
    EXPECT_EQ(resumed.status, 0) << resumed.output;
}

}  // namespace
}  // namespace ecosim
