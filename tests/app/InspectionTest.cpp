// A press on the image with neither placement button down shows the nearest agent in the
// inspector and outlines it; the world is left exactly as it was.
#include <QLabel>
#include <QMouseEvent>
#include <QTableWidget>

#include "world/AgentReport.h"
#include "app/ImageView.h"
#include "app/InspectorDock.h"
#include "tests/app/WindowTestSupport.h"
#include "common/NumberText.h"
#include "world/Agent.h"

namespace ecosim::test {
namespace {

namespace fs = std::filesystem;

// Presses on the image with real mouse events and reads the answer from the selected agent, the
// inspector's label and table, and the marker on the image. The usual path is to start a run from
// a fixed seed, step it, find a leader in the world's object list, press at its position and
// compare. WorldTrace and the files under Program_Data serve as the evidence that looking changed
// nothing. The helpers that drive a window take it as an argument, so a second window can be led
// through the same steps.
class Inspection : public WindowTest {
protected:
    // sendEvent delivers the press before it returns, so callers can read the selection on the
    // next line without turning the event loop. The point is in the image's own pixels; the tests
    // pass world positions unchanged, which fits a picture shown at 1x.
    static void PressOn(TFormRL& window, int x, int y) {
        QWidget* image = window.findChild<QWidget*>("ImageMain");
        const QPointF at(x, y);
        QMouseEvent press(QEvent::MouseButtonPress, at, image->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(image, &press);
    }
    // Seed and algorithm are put into the controls before the start click, as the run is made from
    // them.
    static void StartPaused(TFormRL& window, const char* seed, int ticks) {
        window.findChild<QLineEdit*>("EditSeed")->setText(seed);
        window.CheckAlgorithm(ControllerKind::QL);
        window.ButtonEcoStartClick();
        auto* step = window.findChild<QAbstractButton*>("ButtonStep");
        for (int i = 0; i < ticks; ++i) step->click();
    }
    // click() does nothing on a disabled button, so n clicks make n ticks only while the window
    // keeps Step enabled.
    static void StepTicks(TFormRL& window, int n) {
        auto* step = window.findChild<QAbstractButton*>("ButtonStep");
        for (int i = 0; i < n; ++i) step->click();
    }
    // Takes the first match in the world's object order, so the same seed and ticks give the same
    // agent. The world owns it: the pointer must not be used once the agent is removed. Null when
    // no swarm has a leader, which callers check first.
    const Agent* FirstLeader() {
        for (const auto& o : Eco().GetWorld().Objects()) {
            const auto* agent = dynamic_cast<const Agent*>(o.get());
            if (agent && agent->perception.isLeader && agent->perception.inSwarm) return agent;
        }
        return nullptr;
    }
    QString Summary() { return Find<QLabel>("InspectorSummary")->text(); }
};

TEST_F(Inspection, APressShowsTheNearestAgentAndChangesNothing) {
    StartPaused(*form, "5", 40);
    const Agent* leader = FirstLeader();
    ASSERT_NE(leader, nullptr);
    // Trace and records are taken before the press, since they are what the world must still equal
    // at the end.
    const std::string trace = WorldTrace(Eco());
    const auto records = ReadFolder(fs::path(Root()) / "Program_Data");

    // Two pixels right and one up, so that the nearest agent has to be searched for and not merely
    // hit.
    PressOn(*form, leader->position.x + 2, leader->position.y - 1);

    ASSERT_EQ(form->SelectedAgent(), leader->objectId);
    EXPECT_TRUE(Summary().contains(QString("Agent %1").arg(leader->objectId)));
    EXPECT_TRUE(Summary().contains("leader of a swarm"));
    EXPECT_TRUE(Summary().contains(QString::number(leader->perception.swarmNumber)));
    auto* actions = Find<QTableWidget>("InspectorActions");
    const int actionCount = leader->controllers.Peek<QL>().ActionCount(leader->state);
    EXPECT_EQ(actions->rowCount(), actionCount);
    EXPECT_EQ(actions->horizontalHeaderItem(1)->text(), "Value");
    // Every number in the records' own form, six significant digits.
    const AgentReport report = ReportOf(*leader);
    EXPECT_TRUE(Summary().contains(QString::fromStdString(FormatGeneral6(report.energy))));
    for (int row = 0; row < actions->rowCount(); ++row) {
        EXPECT_EQ(actions->item(row, 1)->text().toStdString(),
                  FormatGeneral6(report.actions[row].value));
        EXPECT_EQ(actions->item(row, 2)->text().toStdString(),
                  FormatGeneral6(report.actions[row].probability));
    }
    // The marker stands at the agent's own position, not at the pressed point beside it.
    EXPECT_EQ(Find<ImageView>("ImageMain")->Marker(),
              QPoint(leader->position.x, leader->position.y));
    EXPECT_EQ(WorldTrace(Eco()), trace);
    EXPECT_TRUE(ReadFolder(fs::path(Root()) / "Program_Data") == records);
}

TEST_F(Inspection, AWorldInspectedAtEveryStepGoesOnAsOneNeverInspected) {
    // The same seed in a second window, never inspected: after 60 more steps, with the
    // inspector reading its agent at each, both worlds and their records are the same.
    const std::string otherRoot = Root() + "/other";
    fs::create_directories(otherRoot);
    TFormRL other(otherRoot);
    other.SetMessageSink([](const Message&) {});
    other.setWindowState(Qt::WindowNoState);
    other.resize(kWidth, kHeight);
    other.show();
    QApplication::processEvents();
    StartPaused(*form, "9", 30);
    StartPaused(other, "9", 30);
    const Agent* leader = FirstLeader();
    ASSERT_NE(leader, nullptr);
    // Only the first window gets a press; from here on the inspector is the one difference between
    // the two runs.
    PressOn(*form, leader->position.x, leader->position.y);
    ASSERT_TRUE(form->SelectedAgent());

    StepTicks(*form, 60);
    StepTicks(other, 60);
    // Neither window was told a world size, so the widths are compared first: worlds of different
    // sizes would make the traces differ for a reason unrelated to inspecting.
    ASSERT_EQ(Eco().GetWorld().Width(), other.GetEcosystem().GetWorld().Width());
    EXPECT_EQ(WorldTrace(Eco()), WorldTrace(other.GetEcosystem()));
    EXPECT_TRUE(ReadFolder(fs::path(Root()) / "Program_Data") ==
                ReadFolder(fs::path(otherRoot) / "Program_Data"));
}

TEST_F(Inspection, APressAwayFromEveryAgentSelectsNothing) {
    StartPaused(*form, "5", 5);
    const Agent* leader = FirstLeader();
    ASSERT_NE(leader, nullptr);
    PressOn(*form, leader->position.x, leader->position.y);
    ASSERT_TRUE(form->SelectedAgent());
    // Far from every agent: the selection goes.
    int x = 0;
    // Walks along the row y = 5 in steps of 10 until no agent is within 20 pixels. With a single
    // agent at (15, 5), x = 0 to 30 are at most 15 away and x = 40, at 25, is taken.
    for (; x < Eco().GetWorld().Width(); x += 10) {
        bool clear = true;
        for (const auto& o : Eco().GetWorld().Objects()) {
            if (o->kind == ObjectKind::Agent && Distance(o->position, {x, 5}) <= 20) clear = false;
        }
        if (clear) break;
    }
    PressOn(*form, x, 5);
    EXPECT_FALSE(form->SelectedAgent());
    EXPECT_FALSE(Find<ImageView>("ImageMain")->Marker());
    EXPECT_TRUE(Summary().startsWith("Press on an agent"));
    // An empty table keeps its headers.
    auto* actions = Find<QTableWidget>("InspectorActions");
    EXPECT_EQ(actions->rowCount(), 0);
    for (int column = 0; column < 3; ++column) {
        // QTableWidget::clear() would remove the header items along with the cells and leave a
        // null pointer here, so the table must be emptied in a way that spares them.
        EXPECT_EQ(actions->horizontalHeaderItem(column)->text(),
                  (QStringList{"Behaviour", "Value", "Probability"}[column]));
    }
}

TEST_F(Inspection, PreferenceControllersShowPreferences) {
    Edit("EditSeed")->setText("5");
    StartWith("RadioButtonRCI");
    Find<QAbstractButton>("ButtonPause")->click();
    StepTicks(*form, 20);
    const Agent* leader = FirstLeader();
    ASSERT_NE(leader, nullptr);
    PressOn(*form, leader->position.x, leader->position.y);
    auto* actions = Find<QTableWidget>("InspectorActions");
    // The same column is headed "Value" for the learner in the first test; the heading follows the
    // kind of controller.
    EXPECT_EQ(actions->horizontalHeaderItem(1)->text(), "Preference");
    // The probabilities of the state's actions add up to one.
    double sum = 0;
    for (int row = 0; row < actions->rowCount(); ++row)
        sum += actions->item(row, 2)->text().toDouble();
    // The sum is read back from rounded texts, hence the tolerance. An empty table would add up to
    // 0 and fail.
    EXPECT_NEAR(sum, 1.0, 0.01);
}

TEST_F(Inspection, TheOutlineStandsOverTheSceneAndAGoneAgentIsSaidToBe) {
    StartPaused(*form, "5", 5);
    const Agent* leader = FirstLeader();
    ASSERT_NE(leader, nullptr);
    // Id and position are copied now because the agent is removed further down, after which leader
    // must not be followed.
    const int id = leader->objectId;
    const QPoint at(leader->position.x, leader->position.y);
    PressOn(*form, at.x(), at.y());
    auto* image = Find<ImageView>("ImageMain");
    // The ring, 8 pixels out, is on the screen but not in the scene's picture.
    const QImage shown = image->grab().toImage();
    const QPoint ring = at + QPoint(8, 0);
    EXPECT_NE(PixelColour(shown, ring.x(), ring.y()),
              PixelColour(image->Picture(), ring.x(), ring.y()));

    // The agent dies: the inspector says so and the ring goes.
    Eco().GetWorld().RemoveFirst([id](const RLObject& o) { return o.objectId == id; });
    StepTicks(*form, 1);
    EXPECT_EQ(Summary(), QString("Agent %1 is gone.").arg(id));
    EXPECT_FALSE(image->Marker());
}

}  // namespace
}  // namespace ecosim::test
