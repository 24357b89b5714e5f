// The world shown larger or smaller: only the picture changes. The world, its coordinates
// and its records stay as they are; a press lands on the world pixel under the pointer;
// every body is drawn where the world has it; a label stays clear of its body.
#include <cmath>

#include <QAction>
#include <QMouseEvent>

#include "app/ImageArea.h"
#include "app/ImageView.h"
#include "app/Magnifier.h"
#include "app/ScaledCanvas.h"
#include "tests/app/WindowTestSupport.h"
#include "world/Agent.h"

namespace ecosim::test {
namespace {

namespace fs = std::filesystem;

TEST(Magnifier, ScalesByItsFactorOrFitsThePictureInThePanel) {
    const struct {
        Magnification magnification;
        QSize picture, panel;
        double scale;
    } cases[] = {
        {Magnification::x1, {1000, 705}, {400, 300}, 1.0},
        {Magnification::x2, {1000, 705}, {400, 300}, 2.0},
        {Magnification::x3, {1000, 705}, {4000, 3000}, 3.0},
        {Magnification::Fit, {1000, 705}, {1000, 590}, 590.0 / 705},  // the height decides
        {Magnification::Fit, {500, 500}, {1500, 2000}, 3.0},          // the width decides
        {Magnification::Fit, {1000, 700}, {100, 100}, kFitLimits.least},
        {Magnification::Fit, {400, 525}, {9000, 9000}, kFitLimits.most},
        {Magnification::Fit, {1000, 700}, {0, 0}, 1.0},  // a panel not laid out yet
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(MagnifierScale(c.magnification, c.picture, c.panel), c.scale)
            << MagnificationName(c.magnification) << " " << c.panel.width();
    }
    for (const Magnification m : kMagnifications) {
        EXPECT_EQ(ParseMagnification(MagnificationName(m)), m);
    }
    EXPECT_EQ(ParseMagnification("4x"), std::nullopt);
}

TEST(Magnifier, APointOfTheShownPictureIsTheWorldPixelUnderIt) {
    const struct {
        QPointF shown;
        double scale;
        QPoint world;
    } cases[] = {
        {{201, 301}, 2.0, {100, 150}}, {{200, 300}, 2.0, {100, 150}}, {{199.9, 1.5}, 2.0, {99, 0}},
        {{302, 3}, 3.0, {100, 1}},     {{99, 99}, 0.5, {198, 198}},   {{7.5, 7}, 1.0, {7, 7}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WorldPixelAt(c.shown, c.scale), c.world) << c.shown.x() << " at " << c.scale;
    }
}

// A body stays its own colour where it is drawn, at twice the screen's resolution too; its
// label stands below it.
TEST(ScaledCanvas, ALabelStandsBelowItsBody) {
    TestApplication();
    for (const double ratio : {1.0, 2.0}) {
        for (const double scale : {1.0, 2.0, 3.0}) {
            if (scale * ratio == 1.0) continue;  // the world's own picture is shown as it is
            SCOPED_TRACE(QString("scale %1 at ratio %2").arg(scale).arg(ratio).toStdString());
            const QSize picture(100, 100);
            QImage target(picture * (scale * ratio), QImage::Format_RGB32);
            target.setDevicePixelRatio(ratio);
            target.fill(Qt::white);
            {
                ScaledCanvas canvas(target, picture, scale, QPointF(0, 0), QFont());
                canvas.SetBrushColour(clAqua);
                canvas.Ellipse(48, 48, 52, 52);  // an agent of radius 2 at (50, 50)
                canvas.SetBrushColour(clWhite);
                canvas.LabelBelow(50, 50, 2, "97.3");
            }
            // The body: all of it inside its outline in its colour, in device pixels.
            const double device = scale * ratio;
            const int inside = static_cast<int>(2 * device - ratio - 1.5);
            const int centre = static_cast<int>(50 * device);
            for (const QPoint offset : {QPoint(0, 0), QPoint(-inside, 0), QPoint(inside, 0),
                                        QPoint(0, -inside), QPoint(0, inside)}) {
                const QPoint at = QPoint(centre, centre) + offset;
                EXPECT_EQ(PixelColour(target, at.x(), at.y()), clAqua) << at.x() << "," << at.y();
            }
            // The label: black text below the body's bottom edge.
            int firstInk = -1;
            for (int y = static_cast<int>(52 * device); y < target.height() && firstInk < 0; ++y) {
                for (int x = 0; x < target.width(); ++x) {
                    if (qGray(target.pixel(x, y)) < 100) {
                        firstInk = y;
                        break;
                    }
                }
            }
            EXPECT_GE(firstInk, 0) << "the label is drawn below its body";
        }
    }
}

class Magnified : public WindowTest {
protected:
    void StartPaused(const char* seed) {
        Edit("EditSeed")->setText(seed);
        Edit("EditWorld")->setText("600x525");
        StartWith("RadioButtonQ");
        Find<QAbstractButton>("ButtonPause")->click();
    }
    void Step(int ticks) {
        for (int i = 0; i < ticks; ++i) Find<QAbstractButton>("ButtonStep")->click();
    }
    ImageView* View() { return Find<ImageView>("ImageMain"); }
    // Presses on the picture as shown, in the widget's own pixels.
    void PressShownAt(QPointF at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, View()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(View(), &press);
    }
    QImage Shown() { return View()->grab().toImage(); }
};

TEST_F(Magnified, EveryBodyIsShownWhereTheWorldHasIt) {
    StartPaused("12");
    Step(30);
    for (const Magnification m : {Magnification::x2, Magnification::x3}) {
        SCOPED_TRACE(MagnificationName(m));
        Find<QAction>(QString("ActionMagnify%1").arg(MagnificationName(m)).toLatin1())->trigger();
        const double scale = MagnifierScale(m, {}, {});
        const QImage& picture = View()->Picture();
        EXPECT_EQ(View()->size(), picture.size() * scale);
        const QImage shown = Shown();
        int agents = 0;
        for (const auto& o : Eco().GetWorld().Objects()) {
            if (o->kind != ObjectKind::Agent) continue;
            const auto& agent = static_cast<const Agent&>(*o);
            // Another body may lie over it, as on the world's own picture.
            if (PixelColour(picture, agent.position.x, agent.position.y) != agent.colour) continue;
            const QPoint at = (QPointF(agent.position.x, agent.position.y) * scale).toPoint();
            EXPECT_EQ(PixelColour(shown, at.x(), at.y()), agent.colour) << agent.objectId;
            ++agents;
        }
        EXPECT_GT(agents, 10);
    }
}

TEST_F(Magnified, APressLandsOnTheWorldPixelUnderThePointer) {
    StartPaused("12");
    Step(30);
    form->SetMagnification(Magnification::x3);
    // Select: the agent under the pointer, however large it is shown.
    const Agent* leader = nullptr;
    for (const auto& o : Eco().GetWorld().Objects()) {
        const auto* agent = dynamic_cast<const Agent*>(o.get());
        if (agent && agent->perception.isLeader && agent->perception.inSwarm) leader = agent;
    }
    ASSERT_NE(leader, nullptr);
    PressShownAt(QPointF(leader->position.x * 3 + 1, leader->position.y * 3 + 2));
    EXPECT_EQ(form->SelectedAgent(), leader->objectId);

    // Place: an agent at the world pixel under the pointer, shown where the pointer was.
    Find<QAbstractButton>("SpeedButtonAddAgent")->click();
    const QPointF pointer(3 * 20 + 2, 3 * 500 + 1);
    ASSERT_EQ(PixelColour(Shown(), 62, 1501), clWhite);
    PressShownAt(pointer);
    const RLObject& placed = *Eco().GetWorld().Objects().back();
    EXPECT_EQ(placed.position, (Vector2D{20, 500}));
    EXPECT_EQ(PixelColour(Shown(), 62, 1501), clBlue);
    EXPECT_EQ(PixelColour(View()->Picture(), 20, 500), clBlue);
}

TEST_F(Magnified, TheSelectedAgentStaysInView) {
    StartPaused("12");
    Step(30);
    const Agent* farthest = nullptr;
    for (const auto& o : Eco().GetWorld().Objects()) {
        const auto* agent = dynamic_cast<const Agent*>(o.get());
        if (agent && (!farthest || agent->position.x + agent->position.y >
                                       farthest->position.x + farthest->position.y)) {
            farthest = agent;
        }
    }
    ASSERT_NE(farthest, nullptr);
    form->ImageMainMouseDown(farthest->position.x, farthest->position.y);
    ASSERT_EQ(form->SelectedAgent(), farthest->objectId);
    form->SetMagnification(Magnification::x3);
    QApplication::processEvents();
    auto* area = Find<ImageArea>("PanelImageMain");
    const QPoint shown = View()->mapTo(area->viewport(), QPoint(farthest->position.x * 3,
                                                                 farthest->position.y * 3));
    EXPECT_TRUE(area->viewport()->rect().contains(shown)) << shown.x() << "," << shown.y();
}

// The same run at 1x and at 3x: the same world, picture and records.
TEST_F(Magnified, TheWorldAndItsRecordsAreTheSameAtEverySize) {
    std::string traces[2];
    std::map<std::string, std::string> records[2];
    QImage pictures[2];
    for (const int run : {0, 1}) {
        form->SetMagnification(run == 0 ? Magnification::x1 : Magnification::x3);
        form->SetParameterTexts({"0.1", "0.1", "0.1", "0.9", "0.1"});
        StartPaused("31");
        Step(150);
        traces[run] = WorldTrace(Eco());
        records[run] = ReadFolder(fs::path(Root()) / "Program_Data");
        pictures[run] = View()->Picture().copy();
        Find<QAbstractButton>("ButtonEcoStop")->click();
    }
    EXPECT_EQ(traces[0], traces[1]);
    EXPECT_TRUE(records[0] == records[1]);
    EXPECT_EQ(pictures[0], pictures[1]);
}

TEST_F(Magnified, FitShowsTheWholeWorldInThePanel) {
    for (const QSize window : {QSize(kWidth, kHeight), QSize(kWidth + 400, kHeight + 300)}) {
        form->resize(window);
        form->SetMagnification(Magnification::Fit);
        StartPaused("5");
        QApplication::processEvents();
        const QSize panel = Find<ImageArea>("PanelImageMain")->viewport()->size();
        const QSize shown = View()->size();
        EXPECT_LE(shown.width(), panel.width() + 1);
        EXPECT_LE(shown.height(), panel.height() + 1);
        EXPECT_TRUE(std::abs(shown.width() - panel.width()) <= 1 ||
                    std::abs(shown.height() - panel.height()) <= 1)
            << shown.width() << "x" << shown.height() << " in " << panel.width() << "x"
            << panel.height();
        Find<QAbstractButton>("ButtonEcoStop")->click();
    }
}

}  // namespace
}  // namespace ecosim::test
