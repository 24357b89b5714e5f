// The window as it opens: names, captions, defaults, colours, the places of the groups and
// how they fit the window.
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "app/ColourPanel.h"
#include "tests/app/WindowTestSupport.h"

namespace ecosim::testing {
namespace {

// Looks up widgets by object name in a window that has just been built and compares them with
// tables of designed captions, places, colours and texts. TestApplication() comes first here
// because no widget may be built before the QApplication exists; the later tests get their window
// from WindowTest. The fit test also resizes the window and starts a run, and the last two tests
// click buttons; the others only read the state, so a change of design calls for a change in their
// tables.
TEST(WindowOpening, IsMaximisedAndNamedFormRL) {
    TestApplication();
    TFormRL form(std::filesystem::temp_directory_path().string());
    EXPECT_EQ(form.objectName(), "FormRL");
    EXPECT_EQ(form.windowTitle(), "FormRL");
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
}

using WindowControls = WindowTest;

TEST_F(WindowControls, ToolStripSpansTheWindowWithItsGroupsAtTheirDesignedPlaces) {
    QWidget* tool = Find("PanelTool");
    QWidget* image = Find("PanelImageMain");
    // Above the image and the docks, the whole window wide.
    EXPECT_EQ(tool->width(), form->width());
    // The two widgets may have different parents, so both edges are mapped to the form before they
    // are compared.
    EXPECT_GE(image->mapTo(form.get(), QPoint(0, 0)).y(),
              tool->mapTo(form.get(), QPoint(0, tool->height())).y());
    EXPECT_EQ(Find("PanelToolGroups")->font().pixelSize(), 11);

    // The groups stand in one row with gaps of 1 or 2 pixels: BevelDisplay ends at 2 + 127 = 129
    // and BevelAdd starts at 131. A wider group therefore needs new x values for those after it.
    const struct {
        const char* name;
        int x, width;
    } groups[] = {{"BevelDisplay", 2, 127},
                  {"BevelAdd", 131, 87},
                  {"BevelStatus", 220, 150},
                  {"BevelAlg", 372, 453},
                  {"BevelAgentStatusBevel", 826, 195}};
    for (const auto& g : groups) {
        QWidget* group = Find(g.name);
        EXPECT_EQ(group->x(), g.x) << g.name;
        // Wider only where the strip's font needs more room than the designed face.
        EXPECT_EQ(group->width(), g.width)
            << g.name << " in " << QFontInfo(group->font()).family().toStdString();
        EXPECT_EQ(group->y(), 0) << g.name;
        EXPECT_EQ(group->height(), 108) << g.name;
    }
    QWidget* run = Find("BevelRun");
    // The legend group ends at 826 + 195 = 1021, and the run group follows 2 pixels later. Its
    // width is left unchecked.
    EXPECT_EQ(run->x(), 1023) << "after the legend";
    EXPECT_EQ(run->height(), 108);
}

// Every control of the strip wholly on the screen and none cut short, and room for a
// world, on common screens; on a smaller window the strip and the image scroll.
TEST_F(WindowControls, TheStripFitsCommonScreensAndScrollsOnSmallerOnes) {
    // False when a scroll area's edge or another widget covers part of it, and also when the
    // widget is hidden, since the region is then empty.
    auto fullyShown = [](QWidget* w) { return w->visibleRegion() == QRegion(w->rect()); };
    // The small window must stay the last row, because the code after the loop uses the size it
    // leaves.
    const struct {
        int width, height;  // the window's, as a maximised one gets it with its frame
        bool stripFits;
    } cases[] = {{1366, 740, true}, {1600, 970, true}, {1000, 650, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        form->resize(c.width, c.height);
        QApplication::processEvents();
        auto* tool = Find<QScrollArea>("PanelTool");
        EXPECT_EQ(tool->horizontalScrollBar()->isVisible(), !c.stripFits);
        // The strip is 113 high, 5 more than its groups, and grows by the scroll bar's height when
        // that shows, so that the bar takes no room from the groups.
        EXPECT_EQ(tool->height(),
                  113 + (c.stripFits ? 0 : tool->horizontalScrollBar()->height()));
        if (!c.stripFits) continue;
        EXPECT_TRUE(Find("DockCharts")->isVisible());
        EXPECT_TRUE(Find("DockInspector")->isVisible());
        // Each control (a widget with none inside: a group's visible region leaves out
        // its lamps) wholly shown, and as wide as its caption.
        for (QWidget* w : Find("PanelToolGroups")->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(form.get()) || !w->findChildren<QWidget*>().isEmpty()) continue;
            const std::string name = w->objectName().toStdString();
            EXPECT_TRUE(fullyShown(w)) << name;
            // For labels, check boxes and radio buttons the size hint covers the caption with its
            // indicator or margins. Other buttons are measured by their text alone and must be
            // strictly wider.
            if (qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) ||
                qobject_cast<QRadioButton*>(w)) {
                EXPECT_GE(w->width(), w->sizeHint().width()) << name;
            } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                EXPECT_GT(w->width(), w->fontMetrics().horizontalAdvance(button->text())) << name;
            }
        }
        // The loop above skips hidden widgets, so a legend label that vanished would pass it;
        // named here, it fails because a hidden widget has no visible region.
        for (const char* legend : {"StaticTextRecharge", "Shutdown", "StaticTextSearch",
                                   "StaticTextHide", "StaticTextUndesire", "StaticTextFlee",
                                   "StaticTextSHighWinds", "StaticTextInspectTower",
                                   "StaticTextReportEMF", "StaticTextLeader"}) {
            EXPECT_TRUE(fullyShown(Find(legend))) << legend;
        }
        QWidget* image = Find("PanelImageMain");
        // With the world size left empty, the world takes the panel's size less the height inset,
        // so these two checks say that a start fits on this screen.
        EXPECT_GE(image->width(), Ecosystem::kMinWorldWidth);
        EXPECT_GE(image->height() - TFormRL::kWorldHeightInset, Ecosystem::kMinWorldHeight);
    }

    // The standard world in the small window: its image keeps its size and scrolls.
    Edit("EditWorld")->setText("1000x700");
    StartWith("RadioButtonEGreedy");
    QApplication::processEvents();
    auto* area = Find<QScrollArea>("PanelImageMain");
    // The image is the world plus 5 in height. The window is still 1000 x 650, too small for it in
    // both directions once the docks and the strip have their share, so both scroll bars must
    // show.
    EXPECT_EQ(Find("ImageMain")->size(), QSize(1000, 705));
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
}

TEST_F(WindowControls, CaptionsOfButtonsAndCheckBoxes) {
    const struct {
        const char* name;
        const char* caption;
    } cases[] = {
        {"CheckBoxAgentNRG", "Display Agent Energy"}, {"CheckBoxDisplaySensor", "Display Sensors"},
        {"CheckBoxGAgents", "Generate Agents"},       {"CheckBoxKAgents", "Kill Agents"},
        {"CheckBoxGAdv", "Generate Adversaries"},     {"SpeedButtonAddAgent", "Add Agent"},
        {"SpeedButtonAddAdversary", "Add Adversary"}, {"ButtonEcoStart", "Start Ecosystem"},
        {"ButtonEcoStop", "Stop Ecosystem"},
    };
    for (const auto& c : cases) {
        auto* button = Find<QAbstractButton>(c.name);
        EXPECT_EQ(button->text(), c.caption) << c.name;
        // Every check box opens checked, neither placement button down.
        EXPECT_EQ(button->isChecked(), qobject_cast<QCheckBox*>(button) != nullptr) << c.name;
    }
}

TEST_F(WindowControls, AlgorithmButtonsInTwoColumnsNoneChecked) {
    const struct {
        const char* name;
        const char* caption;
    } left[] = {{"RadioButtonEGreedy", "E Greedy Method"}, {"RadioButtonMCOP", "MC On Policy"},
                {"RadioButtonMCOFFP", "MC Off Policy"},    {"RadioButtonSarsa", "Sarsa"},
                {"RadioButtonQ", "Q-Learning"},            {"RadioButtonTS", "Tabular Sarsa"},
                {"RadioButtonTQ", "Tabular QL"}},
      right[] = {{"RadioButtonRCI", "Rein. Comp. Inc."}, {"RadioButtonRCR", "Rein. Comp. RS"},
                 {"RadioButtonMCRS", "MC Off RS"},       {"RadioButtonAC", "Actor Critic"},
                 {"RadioButtonACRS", "Actor Critic RS"}};
    auto checkColumn = [&](const auto& column, int& x) {
        // Starting at -1 lets a first button at 0 pass. The tables must list each column from top
        // to bottom, because a button's y has to exceed the one before. On return x holds the last
        // button's place.
        int y = -1;
        for (const auto& c : column) {
            auto* radio = Find<QRadioButton>(c.name);
            EXPECT_EQ(radio->text(), c.caption) << c.name;
            EXPECT_FALSE(radio->isChecked()) << c.name;
            EXPECT_TRUE(radio->isEnabled()) << c.name;
            EXPECT_GT(radio->y(), y) << c.name << " stands below the one before";
            y = radio->y();
            x = radio->x();
        }
    };
    int leftX = 0, rightX = 0;
    checkColumn(left, leftX);
    checkColumn(right, rightX);
    EXPECT_GT(rightX, leftX);
}

TEST_F(WindowControls, ParameterEditsWithTheirLabelsAndOpeningTexts) {
    const struct {
        const char* label;
        const char* caption;
        const char* edit;
        const char* text;
    } cases[] = {
        {"StaticEpsilon", "Epsilon:", "EditEpsilon", "0.1"},
        {"StaticAlpha", "Alpha:", "EditAlpha", "0.1"},
        {"StaticDRate", "Discount Rate:", "EditDRate", "0.1"},
        {"StaticTextLambda", "Lambda:", "EditLambda", "0.9"},
        {"StaticTextBeta", "Beta:", "EditBeta", "0.1"},
    };
    int y = -1;
    for (const auto& c : cases) {
        auto* label = Find<QLabel>(c.label);
        QLineEdit* edit = Edit(c.edit);
        EXPECT_EQ(label->text(), c.caption);
        EXPECT_EQ(edit->text(), c.text) << c.edit;
        EXPECT_LT(label->x(), edit->x()) << c.label << " stands left of its edit";
        EXPECT_GT(edit->y(), y) << c.edit;
        y = edit->y();
    }
}

TEST_F(WindowControls, LampsRedAndLegendColoursWithLabels) {
    // The names are lookup keys and must match the window's object names letter for letter, as
    // with Shutdown, which lacks the prefix of the other labels. The first four rows are the
    // weather lamps, red while their flag is off; red on PanelFlee is a legend colour.
    const struct {
        const char* panel;
        Colour colour;
        const char* label;
        const char* caption;
    } cases[] = {
        {"PanelSunny", clRed, "StaticTextSunny", "Sunny"},
        {"PanelWindy", clRed, "StaticTextWindy", "Windy"},
        {"PanelLightning", clRed, "StaticTextLightning", "Lightning"},
        {"PanelEMF", clRed, "StaticTextEMF", "EMF"},
        {"PanelRecharge", clYellow, "StaticTextRecharge", "Recharge"},
        {"PanelShutDown", cl3DDkShadow, "Shutdown", "Shutdown"},
        {"PanelSearch", clBlue, "StaticTextSearch", "Search"},
        {"PanelHide", clWhite, "StaticTextHide", "Hide"},
        {"PanelUndesire", clBlack, "StaticTextUndesire", "Undesirable"},
        {"PanelFlee", clRed, "StaticTextFlee", "Flee"},
        {"PanelHighWinds", clFuchsia, "StaticTextSHighWinds", "Shelter High Winds"},
        {"PanelInspect", clPurple, "StaticTextInspectTower", "Inspect Tower"},
        {"PanelEeportEMF", clOlive, "StaticTextReportEMF", "Report EMF"},
        {"PanelLeader", clAqua, "StaticTextLeader", "Leader"},
    };
    for (const auto& c : cases) {
        auto* panel = Find<ColourPanel>(c.panel);
        auto* label = Find<QLabel>(c.label);
        EXPECT_EQ(panel->GetColour(), c.colour) << c.panel;
        EXPECT_EQ(panel->size(), QSize(10, 10)) << c.panel;
        EXPECT_EQ(label->text(), c.caption);
        EXPECT_LT(panel->x(), label->x()) << c.label << " stands right of its panel";
    }
    EXPECT_EQ(Find<QLabel>("StaticTestStatus1")->text(), "Ecosystem Status");
    EXPECT_EQ(Find<QLabel>("StaticTextAgentStatus")->text(), "Agent Legend");
}

TEST_F(WindowControls, TimersOffWithTheirIntervals) {
    auto* main = Find<QTimer>("TimerMain");
    auto* enviro = Find<QTimer>("TimerEnviro");
    EXPECT_FALSE(main->isActive());
    EXPECT_FALSE(enviro->isActive());
    // In milliseconds: 5000 / 200 gives 25 main ticks for one environment tick at the opening
    // rate.
    EXPECT_EQ(main->interval(), 200);
    EXPECT_EQ(enviro->interval(), 5000);
}

TEST_F(WindowControls, AtMostOnePlacementButtonDownAndAPressLiftsADownOne) {
    auto* agent = Find<QAbstractButton>("SpeedButtonAddAgent");
    auto* adversary = Find<QAbstractButton>("SpeedButtonAddAdversary");
    agent->click();
    EXPECT_TRUE(agent->isChecked());
    adversary->click();
    EXPECT_FALSE(agent->isChecked());
    EXPECT_TRUE(adversary->isChecked());
    // A second press leaves neither button down. An ordinary exclusive group in Qt would keep its
    // checked button down, so the pair cannot be turned into one without failing here.
    adversary->click();
    EXPECT_FALSE(agent->isChecked());
    EXPECT_FALSE(adversary->isChecked());
}

TEST_F(WindowControls, AlgorithmButtonsAreOneExclusiveGroupAcrossColumns) {
    // One button from each column. Qt's automatic exclusion works among buttons with the same
    // parent, so columns with separate parents would need a shared button group.
    auto* greedy = Find<QRadioButton>("RadioButtonEGreedy");
    auto* critic = Find<QRadioButton>("RadioButtonAC");
    greedy->click();
    critic->click();
    EXPECT_FALSE(greedy->isChecked());
    EXPECT_TRUE(critic->isChecked());
}

}  // namespace
}  // namespace ecosim::testing
