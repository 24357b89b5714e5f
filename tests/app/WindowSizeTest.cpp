// The window never asks for more room than a small screen has: whatever its docks and its
// status bar show, its minimum size stays within a 1024x600 screen (the smallest laptops',
// and less than a 2560x1440 screen at twice the scale), so that a window manager keeps it
// maximised.
#include <functional>

#include <QLabel>

#include "app/InspectorDock.h"
#include "app/StatusLine.h"
#include "tests/app/WindowTestSupport.h"
#include "world/Agent.h"

namespace ecosim::test {
namespace {

// What a small screen leaves for a window below its title bar.
constexpr QSize kSmallScreen{1024, 560};

class WindowSize : public WindowTest {
protected:
    QSize Least() {
        QApplication::processEvents();
        return form->minimumSizeHint().expandedTo(form->minimumSize());
    }
    void StartPaused(int ticks) {
        Edit("EditSeed")->setText("5");
        StartWith("RadioButtonQ");
        Find<QAbstractButton>("ButtonPause")->click();
        for (int i = 0; i < ticks; ++i) Find<QAbstractButton>("ButtonStep")->click();
    }
    void SelectALeader() {
        for (const auto& o : Eco().GetWorld().Objects()) {
            const auto* agent = dynamic_cast<const Agent*>(o.get());
            if (agent && agent->perception.isLeader && agent->perception.inSwarm) {
                form->ImageMainMouseDown(agent->position.x, agent->position.y);
                return;
            }
        }
    }
};

TEST_F(WindowSize, TheMinimumFitsASmallScreenWhateverTheWindowShows) {
    const struct {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"opened", [] {}},
        {"a run paused", [&] { StartPaused(40); }},
        {"an agent selected", [&] {
             SelectALeader();
             ASSERT_TRUE(form->SelectedAgent());
         }},
        {"a long message in the status bar",
         [&] {
             Find<StatusLine>("StatusBar")
                 ->ShowMessage(QString(400, 'x'), MessageKind::Error);
         }},
        {"large counts in the status bar", [&] {
             StatusFacts facts;
             facts.active = true;
             facts.tick = 123'456'789'012;
             facts.episode = 9'876'543'210;
             facts.records.bytes = 999'999'999'999;
             facts.records.files = 1'000'000;
             facts.records.unwrittenBytes = 888'888'888;
             facts.records.staleFiles = 12345;
             Find<StatusLine>("StatusBar")->Show(facts);
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        const QSize least = Least();
        EXPECT_LE(least.width(), kSmallScreen.width());
        EXPECT_LE(least.height(), kSmallScreen.height());
    }
}

}  // namespace
}  // namespace ecosim::test
