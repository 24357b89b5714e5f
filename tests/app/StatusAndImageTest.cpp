// The status bar tells the run as it is; Save Image writes the scene as drawn.
#include <QImage>
#include <QLabel>

#include "app/ImageView.h"
#include "app/StatusLine.h"
#include "tests/app/WindowTestSupport.h"

namespace ecosim::test {
namespace {

class StatusAndImage : public WindowTest {
protected:
    QString Field(const char* name) { return Find<QLabel>(name)->text(); }
};

TEST_F(StatusAndImage, TheStatusBarCountsWhatTheWorldHolds) {
    EXPECT_EQ(Field("StatusRun"), "Stopped");
    Edit("EditSeed")->setText("21");
    StartWith("RadioButtonSarsa");
    Find<QAbstractButton>("ButtonPause")->click();
    for (int i = 0; i < 40; ++i) Find<QAbstractButton>("ButtonStep")->click();

    int agents = 0, leaders = 0, adversaries = 0;
    for (const auto& o : Eco().GetWorld().objects) {
        agents += o->kind == ObjectKind::Agent;
        leaders += o->kind == ObjectKind::Agent && o->perception.isLeader && o->perception.inSwarm;
        adversaries += o->kind == ObjectKind::Adversary;
    }
    ASSERT_GT(leaders, 0);
    EXPECT_EQ(Field("StatusRun"), "Paused");
    EXPECT_EQ(Field("StatusTick"), "Tick 40");
    EXPECT_EQ(Field("StatusEpisode"), QString("Episode %1").arg(Eco().episodes));
    EXPECT_EQ(Field("StatusAgents"), QString("Agents %1").arg(agents));
    EXPECT_EQ(Field("StatusLeaders"), QString("Leaders %1").arg(leaders));
    EXPECT_EQ(Field("StatusAdversaries"), QString("Adversaries %1").arg(adversaries));
    EXPECT_EQ(Field("StatusWeather"), WeatherText(Eco().environment));
    EXPECT_TRUE(Field("StatusRate").startsWith("–")) << "no rate while paused";

    Find<QAbstractButton>("ButtonEcoStop")->click();
    EXPECT_EQ(Field("StatusRun"), "Stopped");
    EXPECT_EQ(Field("StatusAgents"), "Agents 0");
}

TEST(WeatherText, NamesEachFlagSet) {
    const struct {
        EnvironmentFlags flags;  // emf, lightning, sunny, windy
        const char* text;
    } cases[] = {
        {{false, false, false, false}, "Overcast"},
        {{false, false, true, false}, "Sunny"},
        {{false, false, true, true}, "Sunny, windy"},
        {{true, true, false, true}, "Windy, lightning, EMF"},
    };
    for (const auto& c : cases) EXPECT_EQ(WeatherText(c.flags), c.text);
}

TEST_F(StatusAndImage, SaveImageWritesTheSceneAsDrawnWithoutTheOutline) {
    Edit("EditSeed")->setText("4");
    StartWith("RadioButtonQ");
    form->TimerMainTimer();
    // An agent outlined: the ring is the window's, not the scene's.
    const auto& first = *Eco().GetWorld().objects[24];
    form->ImageMainMouseDown(first.position.x, first.position.y);
    const std::string file = Root() + "/scene.png";
    ASSERT_TRUE(form->SaveImage(QString::fromStdString(file)));
    const QImage saved(QString::fromStdString(file));
    const QImage& scene = Find<ImageView>("ImageMain")->Picture();
    ASSERT_EQ(saved.size(), scene.size());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
              scene.convertToFormat(QImage::Format_RGB32));
    EXPECT_FALSE(form->SaveImage(QString::fromStdString(Root() + "/no/such/folder/scene.png")));
}

}  // namespace
}  // namespace ecosim::test
