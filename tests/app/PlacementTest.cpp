// Mouse presses on the image place agents and adversaries, in a run or out of one.
#include <QMouseEvent>

#include "app/ImageView.h"
#include "tests/app/WindowTestSupport.h"
#include "world/Agent.h"

namespace ecosim::test {
namespace {

// Sends left presses to the image widget and checks which object the world gains and when the
// picture shows it. A test first clicks an add button, or leaves both up, then presses at a point
// and inspects the newest object at the back of the world's list. The press travels through Qt's
// event delivery, so the image's own handling is exercised along with the form's. Buttons and
// texts must be set before the press, because placement reads them at that moment.
class Placement : public WindowTest {
protected:
    void PressImageAt(int x, int y) {
        QWidget* image = Find("ImageMain");
        const QPointF at(x, y);
        QMouseEvent press(QEvent::MouseButtonPress, at, image->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers before it returns, so the press may live on the stack and the checks
        // can follow at once.
        QApplication::sendEvent(image, &press);
    }
    // back() needs a non-empty list, so tests check ObjectCount() before they call this.
    RLObject& Last() { return *Eco().GetWorld().Objects().back(); }
};

TEST_F(Placement, NeitherButtonDownAddsNothing) {
    PressImageAt(200, 200);
    EXPECT_EQ(ObjectCount(), 0u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Placement, AnAgentAfterStopTakesTheLastRunsControllerKind) {
    StartWith("RadioButtonRCR");
    Find<QAbstractButton>("ButtonEcoStop")->click();
    Find<QAbstractButton>("SpeedButtonAddAgent")->click();
    PressImageAt(150, 220);

    ASSERT_EQ(ObjectCount(), 1u);
    const auto* agent = dynamic_cast<const Agent*>(&Last());
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->position, (Vector2D{150, 220}));
    EXPECT_EQ(agent->radius, 2);
    EXPECT_EQ(agent->controllerKind, ControllerKind::RCIRS);
    // The counter runs on from the last run's 53 objects.
    EXPECT_EQ(agent->objectId, 53);
}

TEST_F(Placement, BeforeAnyStartAnAgentIsEGreedyAndNumberedFromZero) {
    Find<QAbstractButton>("SpeedButtonAddAgent")->click();
    PressImageAt(10, 10);
    PressImageAt(20, 10);
    ASSERT_EQ(ObjectCount(), 2u);
    // The reference cast throws if the newest object is not an Agent, which fails the test.
    EXPECT_EQ(dynamic_cast<const Agent&>(Last()).controllerKind, ControllerKind::EGreedy);
    // The first press took id 0, so the second object has id 1.
    EXPECT_EQ(Last().objectId, 1);
}

TEST_F(Placement, AnAdversaryWhenItsButtonIsDown) {
    Find<QAbstractButton>("SpeedButtonAddAdversary")->click();
    PressImageAt(300, 100);
    ASSERT_EQ(ObjectCount(), 1u);
    EXPECT_EQ(Last().kind, ObjectKind::Adversary);
    EXPECT_EQ(Last().position, (Vector2D{300, 100}));
    EXPECT_EQ(Last().radius, 4);
}

TEST_F(Placement, ABadTextAddsNoAgent) {
    Find<QAbstractButton>("SpeedButtonAddAgent")->click();
    Edit("EditLambda")->setText("x");
    PressImageAt(100, 100);
    EXPECT_EQ(ObjectCount(), 0u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "'x' is not a valid floating point value");
}

TEST_F(Placement, AnAgentTakesTheTextsAsTheyAreNow) {
    Find<QAbstractButton>("SpeedButtonAddAgent")->click();
    Edit("EditAlpha")->setText("0.75");
    PressImageAt(100, 100);
    ASSERT_EQ(ObjectCount(), 1u);
    EXPECT_EQ(dynamic_cast<const Agent&>(Last()).controllers.Peek<EGreedy>().Alpha(), 0.75);
}

TEST_F(Placement, OutOfARunThePlacementIsShownAtOnce) {
    Find<QAbstractButton>("SpeedButtonAddAdversary")->click();
    PressImageAt(300, 100);
    const QImage& image = Find<ImageView>("ImageMain")->Picture();
    EXPECT_EQ(PixelColour(image, 300, 100), clBlack);
}

TEST_F(Placement, InARunThePlacementWaitsForTheNextTick) {
    StartWith("RadioButtonEGreedy");
    Find<QAbstractButton>("SpeedButtonAddAdversary")->click();
    PressImageAt(300, 100);
    // The 53 objects of the start and the one placed: the world has it at once, though the picture
    // does not.
    EXPECT_EQ(ObjectCount(), 54u);
    auto* image = Find<ImageView>("ImageMain");
    // No event loop runs between the press and this check, so no timer tick can have redrawn the
    // scene.
    EXPECT_EQ(PixelColour(image->Picture(), 300, 100), clWhite);
}

}  // namespace
}  // namespace ecosim::test
