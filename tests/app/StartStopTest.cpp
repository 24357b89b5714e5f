// Start and Stop through the window's own buttons, and the refusals that leave it as it was.
#include <QAction>
#include <QLabel>
#include <QTimer>

#include <iterator>

#include "app/ColourPanel.h"
#include "app/ImageView.h"
#include "app/RunClock.h"
#include "common/ByteSize.h"
#include "ecosystem/RunManifest.h"
#include "tests/app/WindowTestSupport.h"

namespace ecosim::test {
namespace {

// Starts and stops runs through the window's buttons and compares what the user sees (controls,
// timers, lamps, texts, image) with what the ecosystem holds (objects, parameters, records). An
// accepted Start locks the choice of algorithm until Stop, which unlocks it, resets the texts and
// empties the world. A refused Start gives one message and leaves the controls, the world and the
// disk alone. Ticks are mostly made by direct calls or Step, so their counts are exact. Messages
// and questions collect in the fixture's lists, which loops over refusals clear before each case.
const char* const kRadioNames[] = {
    "RadioButtonEGreedy", "RadioButtonMCOFFP", "RadioButtonMCOP", "RadioButtonQ",
    "RadioButtonSarsa",   "RadioButtonTS",     "RadioButtonTQ",   "RadioButtonRCI",
    "RadioButtonRCR",     "RadioButtonMCRS",   "RadioButtonAC",   "RadioButtonACRS"};
// Texts() returns the fields in this order, and the lists of expected texts follow it: epsilon,
// alpha, discount rate, lambda, beta.
const char* const kEditNames[] = {"EditEpsilon", "EditAlpha", "EditDRate", "EditLambda",
                                  "EditBeta"};

class StartStop : public WindowTest {
protected:
    // Whether the radio buttons and edits take input.
    void ExpectAlgorithmControlsEnabled(bool enabled) {
        for (const char* name : kRadioNames) {
            EXPECT_EQ(Find(name)->isEnabled(), enabled) << name;
        }
        for (const char* name : kEditNames) EXPECT_EQ(Edit(name)->isEnabled(), enabled) << name;
    }
    // Expects both timers in the same state, which suits 1x; at faster speeds the environment
    // timer stays idle during a run because main ticks count it out.
    void ExpectTimers(bool on) {
        EXPECT_EQ(Find<QTimer>("TimerMain")->isActive(), on);
        EXPECT_EQ(Find<QTimer>("TimerEnviro")->isActive(), on);
    }
    std::vector<QString> Texts() {
        std::vector<QString> texts;
        for (const char* name : kEditNames) texts.push_back(Edit(name)->text());
        return texts;
    }
    Colour Lamp(const char* name) { return Find<ColourPanel>(name)->GetColour(); }
    // Compares each pixel, so one object or line left in the picture is enough to return false.
    bool ImageIsWhite() {
        const QImage& image = Find<ImageView>("ImageMain")->Picture();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (PixelColour(image, x, y) != clWhite) return false;
            }
        }
        return true;
    }
};

TEST_F(StartStop, WithoutAnAlgorithmOnlyTheBoxAndANewCountdown) {
    // A new countdown starts at tick 0 with a length of 10 to 19, so neither 7 nor 3 could pass
    // for one. The checks below thus show that a new countdown was set although Start went no
    // further.
    Eco().SetEpisodeCountdown(7, 3);
    Find<QAbstractButton>("ButtonEcoStart")->click();

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Please choose a control algorithm");
    EXPECT_EQ(messages[0].caption, "");
    EXPECT_EQ(Eco().EpisodeTick(), 0);
    EXPECT_GE(Eco().EpisodeLength(), 10);
    EXPECT_LE(Eco().EpisodeLength(), 19);
    EXPECT_EQ(ObjectCount(), 0u);
    EXPECT_FALSE(DataFolderExists());
    ExpectTimers(false);
    ExpectAlgorithmControlsEnabled(true);
    EXPECT_EQ(Lamp("PanelSunny"), clRed);
}

TEST_F(StartStop, EachButtonSelectsItsControllerKind) {
    // The window's twelve buttons, whatever else the kind table holds.
    for (int kind = 0; kind < static_cast<int>(std::size(kRadioNames)); ++kind) {
        StartWith(kRadioNames[kind]);
        // A button's place in kRadioNames is its ControllerKind value, so reordering either one
        // breaks this check.
        EXPECT_EQ(static_cast<int>(Eco().Algorithm()), kind) << kRadioNames[kind];
        // Stop unlocks the radio buttons, so that the next one can be chosen.
        Find<QAbstractButton>("ButtonEcoStop")->click();
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(StartStop, StartLocksTheChoiceAndRunsAWorldOfThePanelsSize) {
    StartWith("RadioButtonMCOP");

    EXPECT_TRUE(messages.empty());
    ExpectTimers(true);
    ExpectAlgorithmControlsEnabled(false);
    EXPECT_TRUE(Find<QRadioButton>("RadioButtonMCOP")->isChecked());
    for (const char* name : {"ButtonEcoStart", "ButtonEcoStop", "CheckBoxAgentNRG",
                             "SpeedButtonAddAgent", "SpeedButtonAddAdversary"}) {
        EXPECT_TRUE(Find(name)->isEnabled()) << name;
    }
    // The button's name and the kind are spelled differently: RadioButtonMCOP selects OPMC.
    EXPECT_EQ(Eco().Algorithm(), ControllerKind::OPMC);
    const World& world = Eco().GetWorld();
    EXPECT_EQ(world.Width(), Find("PanelImageMain")->width());
    // The world is 5 pixels lower than the panel, while the widths are equal.
    EXPECT_EQ(world.Height(), Find("PanelImageMain")->height() - 5);
    EXPECT_EQ(world.Objects().size(), 53u);
    EXPECT_TRUE(DataFolderExists());
    EXPECT_EQ(Lamp("PanelSunny"), clLime);
    EXPECT_EQ(Lamp("PanelWindy"), clRed);
}

TEST_F(StartStop, StartParametersReachTheAgents) {
    Edit("EditEpsilon")->setText("0.25");
    // Exponent notation is accepted, and the status message below writes the value plainly as
    // -0.25.
    Edit("EditBeta")->setText("-2.5e-1");
    StartWith("RadioButtonSarsa");
    EXPECT_EQ(Eco().Parameters().epsilon, 0.25);
    // A rate outside 0 to 1 is taken, with a word in the status bar.
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Find<QLabel>("StatusMessage")->text(),
              "beta -0.25 lies outside 0 to 1; the run uses it as given");
    EXPECT_EQ(Eco().Parameters().beta, -0.25);
    // This test does not edit lambda, so the run takes the value already in the field.
    EXPECT_EQ(Eco().Parameters().lambda, 0.9);
}

TEST_F(StartStop, ASecondStartWithoutStopDoublesTheWorldAndRestartsIds) {
    StartWith("RadioButtonQ");
    Find<QAbstractButton>("ButtonEcoStart")->click();
    const auto& objects = Eco().GetWorld().Objects();
    // 53 objects from each Start. The old ones stay in front and the new ones follow.
    ASSERT_EQ(objects.size(), 106u);
    EXPECT_EQ(objects[52]->objectId, 52);
    // Numbering begins again at 0 for the second group, so ids are not unique in a doubled world
    // and cannot serve as keys there.
    EXPECT_EQ(objects[53]->objectId, 0);
}

// Start during a run asks first, with the run waiting, and names what a new start deletes;
// kept, the run goes on as it was; ended, its closing report is given before the new start.
TEST_F(StartStop, StartDuringARunAsksFirstAndReportsTheRunItEnds) {
    std::vector<std::string> reports;
    form->SetReportSink([&](const std::string& report) { reports.push_back(report); });
    for (const bool recordsOn : {true, false}) {
        SCOPED_TRACE(recordsOn ? "records on" : "records off");
        reports.clear();
        questions.clear();
        // Set before Start, so that the whole run is made with records on or off.
        form->SetRecordsOn(recordsOn);
        Edit("EditSeed")->setText("3");
        StartWith("RadioButtonQ");
        Find<QAbstractButton>("ButtonPause")->click();
        // Stepping while paused fixes the tick at exactly 60, the number expected in the question
        // and in the report.
        for (int i = 0; i < 60; ++i) Find<QAbstractButton>("ButtonStep")->click();
        Find<QAbstractButton>("ButtonPause")->click();  // running again
        // Kept as a picture of the whole world's state; after the answer no it must be the same,
        // which shows that nothing ticked or changed while the question was open.
        const std::string trace = WorldTrace(Eco());
        const DataFolder& folder = Eco().GetWorld().Folder();
        // Read before Start is pressed, since the question has to quote the figures as they stand
        // at that moment.
        const long long files = folder.FilesCreated(), bytes = folder.BytesKept();
        // With records off no file is created, and that is what decides which wording the question
        // must use.
        ASSERT_EQ(files > 0, recordsOn);

        // The user says no: the run has to go on, with no report given.
        answer = false;
        Find<QAbstractButton>("ButtonEcoStart")->click();
        ASSERT_EQ(questions.size(), 1u);
        // Refers into the list, so it must not be used once a second question has been added.
        const std::string& asked = questions[0].text;
        EXPECT_NE(asked.find("at main tick 60."), std::string::npos) << asked;
        if (recordsOn) {
            EXPECT_NE(asked.find("deletes its records: " + std::to_string(files) + " files, " +
                                 ByteSizeText(bytes) + " in " + folder.Path()),
                      std::string::npos)
                << asked;
        } else {
            EXPECT_NE(asked.find("nothing is deleted"), std::string::npos) << asked;
        }
        // The clock waits while the question is open and has to be running again after the answer.
        EXPECT_TRUE(form->Clock().IsRunning()) << "kept: the run goes on";
        EXPECT_EQ(WorldTrace(Eco()), trace);
        EXPECT_TRUE(reports.empty());

        answer = true;
        // The run may have changed the number of objects, so the sum below starts from the present
        // count and not from 53.
        const std::size_t before = ObjectCount();
        Find<QAbstractButton>("ButtonEcoStart")->click();
        ASSERT_EQ(questions.size(), 2u);
        ASSERT_EQ(reports.size(), 1u);
        // rfind from position 0 matches at the start alone, so 0 means that the report begins with
        // this text.
        EXPECT_EQ(reports[0].rfind("ecosim: the run stopped after main tick 60;", 0), 0u)
            << reports[0];
        EXPECT_NE(reports[0].find("ecosim-run --algorithm q-learning --seed 3 --ticks 60"),
                  std::string::npos)
            << reports[0];
        // Then Start as it always was: the objects stay, the new ones follow.
        EXPECT_TRUE(form->Clock().IsRunning());
        // The tick count starts over although the old objects remain in the world.
        EXPECT_EQ(Eco().MainTicks(), 0);
        EXPECT_EQ(ObjectCount(), before + 53);
        // Ends the second run too, so that the next pass starts from an empty world and is not
        // asked about a run.
        Find<QAbstractButton>("ButtonEcoStop")->click();
    }
}

// Stop resets the controls; Run, Restore Last Parameters brings the last run's back.
TEST_F(StartStop, RestoreLastParametersBringsBackWhatStopReset) {
    auto* restore = Find<QAction>("ActionRestoreParameters");
    EXPECT_FALSE(restore->isEnabled()) << "no run yet";
    // Each text differs from what Stop writes, so the restored values cannot be mistaken for the
    // reset ones.
    form->SetParameterTexts({"0.3", "0.25", "0.95", "0.5", "2"});
    StartWith("RadioButtonTS");
    EXPECT_FALSE(restore->isEnabled()) << "in a run";
    Find<QAbstractButton>("ButtonEcoStop")->click();
    // Confirms that Stop really replaced the texts; otherwise restoring them would prove nothing.
    ASSERT_EQ(Texts(), (std::vector<QString>{"0.1", "0.1", "1", "0.1", "0.1"}));
    ASSERT_TRUE(restore->isEnabled());
    restore->trigger();
    EXPECT_TRUE(Find<QRadioButton>("RadioButtonTS")->isChecked());
    EXPECT_EQ(Texts(), (std::vector<QString>{"0.3", "0.25", "0.95", "0.5", "2"}));
    // The button is clicked directly, without choosing a radio button first, so the algorithm has
    // to come from the restored choice.
    Find<QAbstractButton>("ButtonEcoStart")->click();
    EXPECT_EQ(Eco().Algorithm(), ControllerKind::TabSarsa);
    // 0.95 was the third text given, the place of the discount rate.
    EXPECT_EQ(Eco().Parameters().discountRate, 0.95);
}

// The empty world says what to do, over its picture and not in it.
TEST_F(StartStop, TheEmptyWorldHintsAtWhatToDo) {
    auto* image = Find<ImageView>("ImageMain");
    EXPECT_EQ(image->Hint(), TFormRL::kEmptyWorldHint);
    StartWith("RadioButtonQ");
    EXPECT_TRUE(image->Hint().isEmpty());
    Find<QAbstractButton>("ButtonEcoStop")->click();
    EXPECT_EQ(image->Hint(), TFormRL::kEmptyWorldHint);
    // The image view keeps the hint apart from its picture, so pixel checks see a white image
    // while the hint is shown.
    EXPECT_TRUE(ImageIsWhite()) << "the hint is not in the picture";
    Find<QAbstractButton>("SpeedButtonAddAgent")->click();
    // Goes straight to the form's handler with image coordinates; no run is needed to place an
    // agent.
    form->ImageMainMouseDown(100, 100);
    EXPECT_TRUE(image->Hint().isEmpty()) << "the world is no longer empty";
}

TEST_F(StartStop, StopUnlocksResetsTheTextsClearsTheImageAndEmptiesTheWorld) {
    StartWith("RadioButtonTS");
    // Start alone paints nothing, so one tick is needed to give Stop a scene to clear.
    form->TimerMainTimer();
    ASSERT_FALSE(ImageIsWhite());
    // The lamp may be lit or not by now, so its present colour is kept for the comparison after
    // Stop.
    const Colour sunny = Lamp("PanelSunny");

    Find<QAbstractButton>("ButtonEcoStop")->click();

    ExpectTimers(false);
    ExpectAlgorithmControlsEnabled(true);
    for (const char* name : kRadioNames) EXPECT_FALSE(Find<QRadioButton>(name)->isChecked());
    // Fixed values and not the texts the run was started with: the discount rate goes to 1 and the
    // other four to 0.1.
    EXPECT_EQ(Texts(), (std::vector<QString>{"0.1", "0.1", "1", "0.1", "0.1"}));
    EXPECT_TRUE(ImageIsWhite());
    EXPECT_EQ(ObjectCount(), 0u);
    // What the run chose stays for placements after it; the lamps keep their colours.
    EXPECT_EQ(Eco().Algorithm(), ControllerKind::TabSarsa);
    EXPECT_EQ(Lamp("PanelSunny"), sunny);
}

// The window's run leaves its manifest beside its records, as every run does: running from
// its Start, ended at its Stop, with the tick it reached.
TEST_F(StartStop, ARunsManifestSaysItRanAndWhereItEnded) {
    StartWith("RadioButtonQ");
    // Direct calls give exactly 30 main ticks, the tick the manifest must hold after Stop.
    for (int i = 0; i < 30; ++i) form->TimerMainTimer();
    // Read from the data folder while the run is still going, so the manifest has to be written by
    // then and not just at the end.
    ManifestRead running = ReadManifest(Root());
    ASSERT_TRUE(running.manifest.has_value());
    EXPECT_EQ(running.manifest->state, RunState::Running);
    EXPECT_EQ(running.manifest->shell, "ecosim");
    EXPECT_EQ(running.manifest->algorithm, "q-learning");
    EXPECT_EQ(running.manifest->seed, Eco().Seed());
    Find<QAbstractButton>("ButtonEcoStop")->click();
    ManifestRead ended = ReadManifest(Root());
    ASSERT_TRUE(ended.manifest.has_value());
    EXPECT_EQ(ended.manifest->state, RunState::Ended);
    EXPECT_EQ(ended.manifest->tick, 30);
    // Ending the run updates the state and the tick but keeps the start time first written.
    EXPECT_EQ(ended.manifest->started, running.manifest->started);
    // A Stop with no run leaves it as it was.
    Find<QAbstractButton>("ButtonEcoStop")->click();
    // A second Stop must not overwrite the finish time of a run that has already ended.
    EXPECT_EQ(ReadManifest(Root()).manifest->finished, ended.manifest->finished);
}

TEST_F(StartStop, ABadTextRefusesStartAndChangesNothing) {
    // Besides plain words, these are texts that a lenient parser would let through: not-a-number
    // and infinities, 1e999 which overflows a double, a decimal comma, a leading blank and an
    // empty field.
    const struct {
        const char* edit;
        const char* text;
    } cases[] = {
        {"EditEpsilon", "abc"}, {"EditAlpha", "nan"},  {"EditDRate", "1e999"},
        {"EditLambda", "0,1"},  {"EditBeta", ""},      {"EditEpsilon", "inf"},
        {"EditAlpha", " 0.1"},  {"EditDRate", "-inf"},
    };
    for (const auto& c : cases) {
        messages.clear();
        Edit(c.edit)->setText(c.text);
        // Taken after the bad text is set, so the comparison below requires the refused text to
        // stay in its field for the user to correct.
        const std::vector<QString> before = Texts();
        StartWith("RadioButtonAC");

        ASSERT_EQ(messages.size(), 1u) << c.text;
        EXPECT_EQ(messages[0].text, "'" + std::string(c.text) + "' is not a valid floating point value");
        EXPECT_TRUE(messages[0].isError);
        EXPECT_EQ(ObjectCount(), 0u) << c.text;
        EXPECT_FALSE(DataFolderExists()) << c.text;
        ExpectTimers(false);
        ExpectAlgorithmControlsEnabled(true);
        EXPECT_TRUE(Find<QRadioButton>("RadioButtonAC")->isChecked());
        EXPECT_EQ(Texts(), before);
        EXPECT_EQ(Lamp("PanelSunny"), clRed);
        // Makes the field valid again. Otherwise a bad epsilon from one case would be named in the
        // next, where alpha is the bad one, because epsilon is read first.
        Edit(c.edit)->setText("0.1");
    }
}

TEST_F(StartStop, TheFirstBadTextInReadingOrderIsNamed) {
    // Read beta, lambda, discount rate, epsilon, alpha.
    Edit("EditAlpha")->setText("a");
    Edit("EditEpsilon")->setText("e");
    // Beta and lambda are still valid and the discount rate is read next, so 'd' is named before
    // 'e' and 'a'.
    Edit("EditDRate")->setText("d");
    StartWith("RadioButtonAC");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "'d' is not a valid floating point value");
}

TEST_F(StartStop, AWorldTooSmallIsRefusedWithTheSizeItNeeds) {
    // The world is the image panel, less 5 pixels in height; around the panel stand the
    // tool strip, the menus, the docks and the status bar.
    QWidget* panel = Find("PanelImageMain");
    // What the window needs beyond the panel. Adding it to a wanted panel size gives the window
    // size that produces that panel.
    const QSize around = form->size() - panel->size();
    const struct {
        int worldWidth, worldHeight;
    } cases[] = {{375, 522}, {376, 521}, {300, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.worldWidth) + " x " + std::to_string(c.worldHeight));
        messages.clear();
        // For a world of 375 by 522 the panel must be 375 by 527, since the world loses 5 pixels
        // of height.
        form->resize(QSize(c.worldWidth, c.worldHeight + 5) + around);
        // Lets the layout settle, so that the panel has its new size before Start reads it.
        QApplication::processEvents();
        // Guards the case itself: if the layout did not give this width, the refusal would not
        // test the intended size.
        ASSERT_EQ(Find("PanelImageMain")->width(), c.worldWidth);
        StartWith("RadioButtonEGreedy");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].text.find("376 x 522"), std::string::npos) << messages[0].text;
        EXPECT_NE(messages[0].text.find("Enlarge the window, or give a World size"),
                  std::string::npos);
        EXPECT_TRUE(messages[0].isError);
        EXPECT_EQ(ObjectCount(), 0u);
        EXPECT_FALSE(DataFolderExists());
        ExpectTimers(false);
        ExpectAlgorithmControlsEnabled(true);
        EXPECT_EQ(Lamp("PanelSunny"), clRed);
    }
}

// The world size field: the world of the size given whatever the window, its image fixed
// at that size for the run; empty, the image's size; a bad size refused.
TEST_F(StartStop, AWorldSizeGivenFixesTheWorldAndItsImageForTheRun) {
    QWidget* panel = Find("PanelImageMain");
    // Taken before any run, as the size the image must return to after each Stop.
    const QSize panelSize = panel->size();
    const struct {
        const char* text;
        QSize world;            // empty: refused
        const char* message;    // the refusal's start
    } cases[] = {
        {"", QSize(panelSize.width(), panelSize.height() - 5), ""},
        {"1000x700", QSize(1000, 700), ""},
        {"1500X1100", QSize(1500, 1100), ""},
        {"1000 x 700", QSize(), "'1000 x 700' is not a world size"},
        {"376x521", QSize(), "The world is too small for its towers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        messages.clear();
        Edit("EditWorld")->setText(c.text);
        StartWith("RadioButtonEGreedy");
        // A default QSize is invalid and counts as empty, which marks the cases that must be
        // refused.
        if (c.world.isEmpty()) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text.rfind(c.message, 0), 0u) << messages[0].text;
            // The size came from the field, so the message must not advise enlarging the window,
            // as it does when the panel sets the size.
            EXPECT_EQ(messages[0].text.find("Enlarge the window"), std::string::npos);
            EXPECT_EQ(ObjectCount(), 0u);
            ExpectTimers(false);
            // No run was started, so there is nothing to stop or to resize back.
            continue;
        }
        ASSERT_TRUE(messages.empty()) << messages[0].text;
        EXPECT_EQ(QSize(Eco().GetWorld().Width(), Eco().GetWorld().Height()), c.world);
        // The image keeps the 5 rows that the world lacks: a world of 1000 by 700 has an image of
        // 1000 by 705.
        EXPECT_EQ(Find("ImageMain")->size(), c.world + QSize(0, 5));
        EXPECT_FALSE(Edit("EditWorld")->isEnabled()) << "fixed during a run";
        // Shrinks the window during the run. The image must not follow, even when the size field
        // was empty and the panel gave the size at Start.
        form->resize(form->size() - QSize(100, 80));
        QApplication::processEvents();
        EXPECT_EQ(Find("ImageMain")->size(), c.world + QSize(0, 5)) << "whatever the window";
        Find<QAbstractButton>("ButtonEcoStop")->click();
        // Back to the size the window opened with, so that panelSize is right for the check below
        // and for the next case.
        form->resize(kWidth, kHeight);
        QApplication::processEvents();
        EXPECT_EQ(Find("ImageMain")->size(), panelSize) << "after Stop it fills the panel again";
        EXPECT_TRUE(Edit("EditWorld")->isEnabled());
    }
}

TEST_F(StartStop, TheMainTimerTicksAndPaints) {
    StartWith("RadioButtonEGreedy");
    // Start leaves the image white; the scene first appears with the main tick.
    ASSERT_TRUE(ImageIsWhite());
    form->TimerMainTimer();
    EXPECT_EQ(Eco().MainTicks(), 1);
    EXPECT_FALSE(ImageIsWhite());
}

TEST_F(StartStop, TheEnvironmentTimerReadsTheCheckBoxesAndShowsTheLamps) {
    StartWith("RadioButtonEGreedy");
    // The boxes start checked, so one click turns each off. The form reads them at the environment
    // tick, which is why the flags are checked after it.
    Find<QAbstractButton>("CheckBoxGAgents")->click();
    Find<QAbstractButton>("CheckBoxGAdv")->click();
    // The weather may change from tick to tick, so the lamps are compared with the flags after
    // each of 20 ticks and not with fixed colours.
    for (int tick = 0; tick < 20; ++tick) {
        form->TimerEnviroTimer();
        EXPECT_FALSE(Eco().Population().generateAgents);
        EXPECT_TRUE(Eco().Population().killAgents);
        EXPECT_FALSE(Eco().Population().generateAdversaries);
        const EnvironmentFlags& e = Eco().Environment();
        EXPECT_EQ(Lamp("PanelSunny"), e.sunny ? clLime : clRed);
        EXPECT_EQ(Lamp("PanelWindy"), e.windy ? clLime : clRed);
        EXPECT_EQ(Lamp("PanelLightning"), e.lightning ? clLime : clRed);
        EXPECT_EQ(Lamp("PanelEMF"), e.emf ? clLime : clRed);
    }
    // An upper bound and not an equality, because killing agents is still on and the count may
    // fall below the 53 of the start.
    EXPECT_LE(ObjectCount(), 53u) << "nothing generated";
}

}  // namespace
}  // namespace ecosim::test
