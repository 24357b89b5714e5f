// The status bar tells the run as it is; Save Image writes the scene as drawn.
#include <functional>

#include <QAction>
#include <QImage>
#include <QLabel>

#include "app/ImageView.h"
#include "app/StatusLine.h"
#include "common/ByteSize.h"
#include "storage/FolderLock.h"
#include "tests/app/WindowTestSupport.h"
#include "world/Population.h"

namespace ecosim::test {
namespace {

namespace fs = std::filesystem;

// Reads a status field as the text of the label with that object name, so the expectations cover
// what the window displays and not the values behind it. Each test gets its own window and
// temporary folder from WindowTest.
class StatusAndImage : public WindowTest {
protected:
    // The name must be that of an existing QLabel: Find reports an unknown one as a failure but
    // still returns null, and text() is called on the result.
    QString Field(const char* name) { return Find<QLabel>(name)->text(); }
};

TEST_F(StatusAndImage, TheStatusBarCountsWhatTheWorldHolds) {
    EXPECT_EQ(Field("StatusRun"), "Stopped");
    Edit("EditSeed")->setText("21");
    StartWith("RadioButtonSarsa");
    // Pausing before the first step leaves the 40 clicks as the only source of ticks, so the bar
    // must read exactly "Tick 40".
    Find<QAbstractButton>("ButtonPause")->click();
    for (int i = 0; i < 40; ++i) Find<QAbstractButton>("ButtonStep")->click();

    // Counted straight from the world's objects, independently of CountPopulation; each comparison
    // adds 0 or 1.
    int agents = 0, leaders = 0, adversaries = 0;
    for (const auto& o : Eco().GetWorld().Objects()) {
        agents += o->kind == ObjectKind::Agent;
        // The leader flag alone is not enough: an agent counts only while it is also in a swarm.
        leaders += o->kind == ObjectKind::Agent && o->perception.isLeader && o->perception.inSwarm;
        adversaries += o->kind == ObjectKind::Adversary;
    }
    // With no leader in the world, the field could match by showing a constant 0, so seed and step
    // count must yield at least one.
    ASSERT_GT(leaders, 0);
    EXPECT_EQ(Field("StatusRun"), "Paused");
    EXPECT_EQ(Field("StatusTick"), "Tick 40");
    EXPECT_EQ(Field("StatusEpisode"), QString("Episode %1").arg(Eco().Episodes()));
    EXPECT_EQ(Field("StatusAgents"), QString("Agents %1").arg(agents));
    EXPECT_EQ(Field("StatusLeaders"), QString("Leaders %1").arg(leaders));
    EXPECT_EQ(Field("StatusAdversaries"), QString("Adversaries %1").arg(adversaries));
    EXPECT_EQ(Field("StatusWeather"), WeatherText(Eco().Environment()));
    EXPECT_TRUE(Field("StatusRate").startsWith("–")) << "no rate while paused";

    // Stop also empties the world of agents, so the count falls to 0 without a further tick.
    Find<QAbstractButton>("ButtonEcoStop")->click();
    EXPECT_EQ(Field("StatusRun"), "Stopped");
    EXPECT_EQ(Field("StatusAgents"), "Agents 0");
}

// Placements while the clock waits change the world at once, and the status bar with it.
TEST_F(StatusAndImage, PlacementsAfterStopOrInAPauseAreCountedAtOnce) {
    // Clicks the tool button only when it is up, because a click on a checked one releases it; the
    // second agent is therefore placed with the button still down from the first.
    auto place = [&](const char* button, int x, int y) {
        auto* b = Find<QAbstractButton>(button);
        if (!b->isChecked()) b->click();
        form->ImageMainMouseDown(x, y);
    };
    const struct {
        const char* state;
        std::function<void()> enter;
    } cases[] = {
        {"after Stop",
         [&] {
             StartWith("RadioButtonQ");
             Find<QAbstractButton>("ButtonEcoStop")->click();
         }},
        {"paused", [&] {
             StartWith("RadioButtonQ");
             Find<QAbstractButton>("ButtonPause")->click();
         }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        c.enter();
        // The checks use differences from this count, since a paused run already has its own
        // population.
        const PopulationCount before = CountPopulation(Eco().GetWorld());
        place("SpeedButtonAddAgent", 100, 100);
        place("SpeedButtonAddAgent", 300, 200);
        place("SpeedButtonAddAdversary", 200, 300);
        const PopulationCount after = CountPopulation(Eco().GetWorld());
        EXPECT_EQ(after.agents, before.agents + 2);
        EXPECT_EQ(after.adversaries, before.adversaries + 1);
        EXPECT_EQ(Field("StatusAgents"), QString("Agents %1").arg(after.agents));
        EXPECT_EQ(Field("StatusLeaders"), QString("Leaders %1").arg(after.leaders));
        EXPECT_EQ(Field("StatusAdversaries"), QString("Adversaries %1").arg(after.adversaries));
        Find<QAbstractButton>("SpeedButtonAddAdversary")->click();  // up again
        // Ends the paused run before the loop moves on; in the first case the run is already
        // stopped and this is a second Stop.
        Find<QAbstractButton>("ButtonEcoStop")->click();
    }
}

// The records field is the writer's own count, and it agrees with the folder. A run with
// records off leaves the folder as the run before left it.
TEST_F(StatusAndImage, TheRecordsFieldAgreesWithTheFolder) {
    // Declared outside the loop to carry the totals of the pass with records on into the pass with
    // records off, so the order true, false matters.
    long long bytesBefore = 0, filesBefore = 0;
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "records on" : "records off");
        // Has to come before Start, as the choice is fixed while a run lasts.
        form->SetRecordsOn(on);
        Edit("EditSeed")->setText("8");
        StartWith("RadioButtonRCR");  // reads back and empties its ethogram files
        EXPECT_FALSE(Find<QAction>("ActionRecords")->isEnabled()) << "fixed during a run";
        Find<QAbstractButton>("ButtonPause")->click();
        for (int i = 0; i < 120; ++i) Find<QAbstractButton>("ButtonStep")->click();
        long long bytes = 0, files = 0;
        for (const auto& entry : fs::directory_iterator(fs::path(Root()) / "Program_Data")) {
            if (entry.path().filename() == FolderLock::kFileName) continue;  // the run's lock
            bytes += static_cast<long long>(entry.file_size());
            ++files;
        }
        if (on) {
            // Without this, an empty folder would let the later comparison of the two passes
            // succeed as 0 against 0.
            ASSERT_GT(files, 0);
            EXPECT_EQ(Field("StatusRecords"),
                      QString("Records %1 in %2 files")
                          .arg(QString::fromStdString(ByteSizeText(bytes)))
                          .arg(files));
            bytesBefore = bytes;
            filesBefore = files;
        } else {
            // 120 more steps with records off must neither add a file nor change the total size;
            // the contents themselves are not compared.
            EXPECT_EQ(files, filesBefore);
            EXPECT_EQ(bytes, bytesBefore);
            EXPECT_EQ(Field("StatusRecords"), "Records off");
        }
        Find<QAbstractButton>("ButtonEcoStop")->click();
        EXPECT_TRUE(Find<QAction>("ActionRecords")->isEnabled());
    }
}

TEST(WeatherText, NamesEachFlagSet) {
    const struct {
        // The flags are filled by position, so reordering the members of EnvironmentFlags would
        // change what these rows mean. The text has its own order: emf, lightning and windy set
        // give "Windy, Lightning, EMF".
        EnvironmentFlags flags;  // emf, lightning, sunny, windy
        const char* text;
    } cases[] = {
        {{false, false, false, false}, "Overcast"},
        {{false, false, true, false}, "Sunny"},
        {{false, false, true, true}, "Sunny, Windy"},
        {{true, true, false, true}, "Windy, Lightning, EMF"},
    };
    for (const auto& c : cases) EXPECT_EQ(WeatherText(c.flags), c.text);
}

TEST_F(StatusAndImage, SaveImageWritesTheSceneAsDrawnWithoutTheOutline) {
    Edit("EditSeed")->setText("4");
    StartWith("RadioButtonQ");
    // Calls the timer's handler directly for one tick, which is the "main tick 1" expected in the
    // message below.
    form->TimerMainTimer();
    // An agent outlined: the ring is the window's, not the scene's.
    const auto& first = *Eco().GetWorld().Objects()[24];
    form->ImageMainMouseDown(first.position.x, first.position.y);
    const std::string file = Root() + "/scene.png";
    ASSERT_TRUE(form->SaveImage(QString::fromStdString(file)));
    const QImage saved(QString::fromStdString(file));
    const QImage& scene = Find<ImageView>("ImageMain")->Picture();
    ASSERT_EQ(saved.size(), scene.size());
    // QImage equality also depends on the pixel format, and a PNG need not load in the scene's
    // format, so both sides are converted first.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
              scene.convertToFormat(QImage::Format_RGB32));
    // The status bar says where it went and which tick it shows.
    const StatusMessage told = Find<StatusLine>("StatusBar")->Message();
    EXPECT_EQ(told.kind, MessageKind::Info);
    EXPECT_EQ(told.text, QString("Image of main tick 1 saved to %1").arg(QString::fromStdString(file)));
    // The folder does not exist, so writing fails: the call returns false, and the failure appears
    // both in the bar and as a message box.
    EXPECT_FALSE(form->SaveImage(QString::fromStdString(Root() + "/no/such/folder/scene.png")));
    EXPECT_EQ(Find<StatusLine>("StatusBar")->Message().kind, MessageKind::Error);
    // Exactly one message also shows that the successful save raised no box; the assertion guards
    // the index below.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].isError);
}

// A message has the colour of its kind, and those of a run go with it: at Stop, and when
// the next run starts.
TEST_F(StatusAndImage, MessagesByKindGoWithTheirRun) {
    auto* bar = Find<StatusLine>("StatusBar");
    const std::string world = Root() + "/saved.ecosim";
    // The steps form one sequence in one window, each starting from the state the one before left,
    // so they cannot be reordered or run alone.
    const struct {
        const char* step;
        std::function<void()> act;
        MessageKind kind;
        QString starts;  // the message's beginning; empty: no message
    } steps[] = {
        {"a refused text", [&] {
             // Text that is no number refuses the start with an error, whereas the 2 in the next
             // step only warns and the run begins.
             Edit("EditBeta")->setText("x");
             StartWith("RadioButtonQ");
         }, MessageKind::Error, "Beta: "},
        {"a rate outside 0 to 1", [&] {
             Edit("EditBeta")->setText("2");
             StartWith("RadioButtonQ");
         }, MessageKind::Warning, "beta 2 lies outside 0 to 1"},
        {"a world saved", [&] {
             // Paused before any tick has run, hence "main tick 0" in the expected text.
             Find<QAbstractButton>("ButtonPause")->click();
             // A failed ASSERT returns from this lambda only; the loop below still goes on to
             // check the message.
             ASSERT_TRUE(form->SaveWorld(world));
         }, MessageKind::Info, "World saved at main tick 0 to " + QString::fromStdString(world)},
        {"Stop", [&] { Find<QAbstractButton>("ButtonEcoStop")->click(); }, MessageKind::Info, ""},
        {"a good start", [&] { StartWith("RadioButtonQ"); }, MessageKind::Info, ""},
        {"a world saved again", [&] { ASSERT_TRUE(form->SaveWorld(world)); }, MessageKind::Info,
         "World saved"},
        {"the next run", [&] { Find<QAbstractButton>("ButtonEcoStart")->click(); },
         MessageKind::Info, ""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.act();
        // Needs its own branch because every string starts with the empty string, so startsWith
        // would accept any leftover message. The kind given for such steps is not checked.
        if (s.starts.isEmpty()) {
            EXPECT_TRUE(bar->Message().text.isEmpty()) << bar->Message().text.toStdString();
            EXPECT_TRUE(Find<QLabel>("StatusMessage")->isHidden());
            continue;
        }
        EXPECT_TRUE(bar->Message().text.startsWith(s.starts)) << bar->Message().text.toStdString();
        EXPECT_EQ(bar->Message().kind, s.kind);
        EXPECT_EQ(Find<QLabel>("StatusMessage")->text(), bar->Message().text);
    }
}

TEST(MessageStyle, EachKindHasItsOwnColour) {
    EXPECT_TRUE(MessageStyle(MessageKind::Info).isEmpty()) << "the bar's own colour";
    // Only the error colour is pinned to a value; the warning merely has to differ from it.
    EXPECT_NE(MessageStyle(MessageKind::Warning), MessageStyle(MessageKind::Error));
    EXPECT_TRUE(MessageStyle(MessageKind::Error).contains("#c00000"));
}

}  // namespace
}  // namespace ecosim::test
