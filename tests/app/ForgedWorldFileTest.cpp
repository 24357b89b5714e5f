// Open World... of a file whose values were changed and whose checksums were made right
// again: the window shows why it cannot open it, nothing crashes, the window stays as it
// was and the file's folder is left alone.
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <QRadioButton>

#include "tests/app/WindowTestSupport.h"
#include "tests/common/ForgedCheckpoint.h"
#include "world/Adversary.h"

namespace ecosim::test {
namespace {

namespace fs = std::filesystem;

using ForgedWorldFile = WindowTest;

TEST_F(ForgedWorldFile, OpenWorldRefusesAValueNoRunMakes) {
    const struct {
        const char* what;
        std::function<void(Ecosystem&)> change;
        std::function<void(std::string&, Ecosystem&)> forge;
        const char* message;
    } cases[] = {
        // Once a segmentation fault.
        {"the run tables' algorithm 255", nullptr,
         [](std::string& b, Ecosystem& e) { ForgeRunTablesAlgorithm(b, e, 0xFF); },
         "the algorithm 255 of its run tables is none this build knows"},
        {"an adversary's heading 200", [](Ecosystem& e) { FirstObject<Adversary>(e).heading = 200; }, nullptr,
         "its heading is 200, none of the eight"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path elsewhere = fs::path(Root()) / "elsewhere";
        fs::remove_all(elsewhere);
        fs::create_directories(elsewhere);
        const std::string file = (elsewhere / "world.ecosim").string();
        SaveForged(elsewhere.string(), file, ControllerKind::Sarsa, 130, c.change, c.forge);
        const auto before = ReadFolder(elsewhere);
        messages.clear();
        EXPECT_FALSE(form->OpenWorld(file));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages.back().text.find("The world cannot be opened: "), std::string::npos);
        EXPECT_NE(messages.back().text.find(c.message), std::string::npos) << messages.back().text;
        EXPECT_FALSE(form->IsRunning());
        EXPECT_TRUE(Find<QRadioButton>("RadioButtonQ")->isEnabled());
        EXPECT_EQ(ReadFolder(elsewhere), before);
        // Nor did the window make a folder of its own for the world it refused.
        EXPECT_FALSE(fs::exists(fs::path(Root()) / "Program_Data"));
        EXPECT_FALSE(fs::exists(fs::path(Root()) / "Run_Tables"));
    }
}

}  // namespace
}  // namespace ecosim::test
