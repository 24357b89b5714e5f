// The window as it opens: names, captions, defaults, colours and the places of the groups.
#include <QCheckBox>
#include <QLabel>
#include <QTimer>

#include "app/ColourPanel.h"
#include "tests/app/WindowTestSupport.h"

namespace ecosim::test {
namespace {

TEST(WindowOpening, IsMaximisedAndNamedFormRL) {
    TestApplication();
    TFormRL form(std::filesystem::temp_directory_path().string());
    EXPECT_EQ(form.objectName(), "FormRL");
    EXPECT_EQ(form.windowTitle(), "FormRL");
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
}

using WindowControls = WindowTest;

TEST_F(WindowControls, ToolStripAboveTheImageWithItsGroupsLeftToRight) {
    QWidget* tool = Find("PanelTool");
    QWidget* image = Find("PanelImageMain");
    EXPECT_EQ(tool->height(), 113);
    EXPECT_EQ(tool->y(), 0);
    EXPECT_EQ(image->y(), 113);
    // Both span the client area; the docks stand at its right.
    EXPECT_EQ(image->width(), tool->width());
    EXPECT_EQ(Find("ImageMain")->size(), image->size());

    const char* groups[] = {"BevelDisplay", "BevelAdd", "BevelStatus", "BevelAlg",
                            "BevelAgentStatusBevel"};
    const int minimumWidths[] = {127, 87, 150, 453, 195};
    int right = 0;
    for (int i = 0; i < 5; ++i) {
        QWidget* group = Find(groups[i]);
        EXPECT_GE(group->x(), right) << groups[i];
        EXPECT_GE(group->width(), minimumWidths[i]) << groups[i];
        EXPECT_EQ(group->y(), 0) << groups[i];
        EXPECT_EQ(group->height(), 108) << groups[i];
        right = group->x() + group->width();
    }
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
    adversary->click();
    EXPECT_FALSE(agent->isChecked());
    EXPECT_FALSE(adversary->isChecked());
}

TEST_F(WindowControls, AlgorithmButtonsAreOneExclusiveGroupAcrossColumns) {
    auto* greedy = Find<QRadioButton>("RadioButtonEGreedy");
    auto* critic = Find<QRadioButton>("RadioButtonAC");
    greedy->click();
    critic->click();
    EXPECT_FALSE(greedy->isChecked());
    EXPECT_TRUE(critic->isChecked());
}

}  // namespace
}  // namespace ecosim::test
