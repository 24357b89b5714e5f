// The window's controls: their names, captions, defaults and colours, and their places.
#include <algorithm>
#include <array>
#include <string_view>

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AlgorithmButtons.h"
#include "app/Bevel.h"
#include "app/ColourPanel.h"
#include "app/FormRL.h"
#include "app/ImageArea.h"
#include "app/ImageView.h"
#include "app/QtColour.h"
#include "app/RunControlGroup.h"
#include "app/SpeedButtonGroup.h"
#include "app/ToolStrip.h"

namespace ecosim {
namespace {

// One row of the agent legend. The two names are Qt object names, which the user never sees; the
// colour fills the swatch and the caption is the text beside it. BuildLegendGroup places each
// entry by its index alone, so reordering the table moves rows in the window.
struct LegendEntry {
    const char* panel;
    Colour colour;
    const char* label;
    const char* caption;
};

// Left column first, then the right one.
constexpr std::array<LegendEntry, 10> kLegend{{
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
}};

// The length goes along because a string_view need not end in a zero byte. The bytes are read as
// UTF-8.
QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A child widget normally lets its parent show through, so the palette colour has no effect until
// the background is set to fill. The palette is changed in a copy and set back, which leaves its
// other roles as they were.
void SetBackground(QWidget* widget, Colour colour) {
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, ToQColor(colour));
    widget->setPalette(p);
}

// Hands back the pointer in its own type, so a control can be made, named and stored in a typed
// member in one expression.
template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

QFrame* MakeBevel(QWidget* parent, const char* name, int minimumWidth) {
    auto* bevel = new QFrame(parent);
    StyleAsBevel(bevel, name, minimumWidth);
    return bevel;
}

QLabel* MakeTitle(QWidget* parent, const char* name, const char* text) {
    auto* title = Named(new QLabel(text, parent), name);
    QFont font = title->font();
    font.setBold(true);
    font.setPixelSize(13);  // the titles stand out a little
    title->setFont(font);
    return title;
}

// A lamp or swatch with its label on its right, as one row of a grid.
ColourPanel* AddSwatchRow(QGridLayout* grid, int row, int column, QWidget* parent,
                          const char* panelName, Colour colour, const char* labelName,
                          const char* caption) {
    auto* panel = Named(new ColourPanel(colour, parent), panelName);
    grid->addWidget(panel, row, column, Qt::AlignVCenter);
    // A row takes two neighbouring grid columns, the swatch in the given one and the label in the
    // next. A second set of rows must therefore start two columns further on.
    grid->addWidget(Named(new QLabel(caption, parent), labelName), row, column + 1);
    return panel;
}

}  // namespace

// Needs clock_ to exist already, because the run control is built on it. It must run before
// BuildExtras, which connects check boxes made here and, through BuildMenus, fills the menu bar
// that is left empty here.
void TFormRL::BuildControls() {
    setObjectName("FormRL");
    setWindowTitle("FormRL");
    SetBackground(this, clBtnFace);
    // The size the window has once it is no longer maximized, since the next line opens it
    // maximized.
    resize(859, 500);
    setWindowState(Qt::WindowMaximized);

    // The menus and the tool strip span the whole window, above the docks; the image
    // fills the client area between the docks and the status bar.
    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    menuBar_ = new QMenuBar(top);
    topLayout->addWidget(menuBar_);
    toolStrip_ = new ToolStrip(top);
    // Every group builder makes its frame as a child of this panel, so it must be set before the
    // first of them is called.
    panelTool_ = toolStrip_->Panel();
    SetBackground(panelTool_, clInactiveBorder);
    // The viewport is a widget of its own and needs the same colour, or the part of the strip that
    // the panel leaves uncovered would look different.
    SetBackground(toolStrip_->viewport(), clInactiveBorder);
    runControl_ = new RunControlGroup(*clock_, panelTool_);
    // The groups at their designed places: 2, 131, 220, 372 and 826 pixels from the left,
    // and the run control after the legend, so that scrolling never moves one against
    // another.
    const struct {
        QFrame* group;
        // Pixels left free before the group. With the groups at their minimum widths this gives
        // the places above: 2 + 127 + 2 = 131, then 131 + 87 + 2 = 220, 220 + 150 + 2 = 372, and
        // 372 + 453 + 1 = 826. A change to one width or gap moves every group to its right.
        int gap;
    } groups[] = {{BuildDisplayGroup(), 2},   {BuildPlacementGroup(), 2}, {BuildStatusGroup(), 2},
                  {BuildAlgorithmGroup(), 2}, {BuildLegendGroup(), 1},    {runControl_, 2}};
    for (const auto& g : groups) toolStrip_->AddGroup(g.group, g.gap);
    topLayout->addWidget(toolStrip_);
    // The menus must be reached through menuBar_. QMainWindow::menuBar() expects a QMenuBar in
    // this place and, finding a plain widget, would put a new empty bar there instead.
    setMenuWidget(top);

    imageArea_ = new ImageArea(this);
    // Both members point at the same object; imageMain_ is the view inside it that carries the
    // picture, the hint and the marker.
    panelImageMain_ = imageArea_;
    imageMain_ = imageArea_->Image();
    setCentralWidget(imageArea_);
}

QFrame* TFormRL::BuildDisplayGroup() {
    QFrame* bevel = MakeBevel(panelTool_, "BevelDisplay", 127);
    auto* column = GroupLayout<QVBoxLayout>(bevel);
    auto add = [&](const char* name, const char* caption) {
        auto* box = Named(new QCheckBox(caption, bevel), name);
        // Every box starts checked. BuildExtras connects the toggled signals later, so this first
        // change reaches no handler.
        box->setChecked(true);
        column->addWidget(box);
        return box;
    };
    checkBoxAgentNRG_ = add("CheckBoxAgentNRG", "Display Agent Energy");
    checkBoxDisplaySensor_ = add("CheckBoxDisplaySensor", "Display Sensors");
    checkBoxGAgents_ = add("CheckBoxGAgents", "Generate Agents");
    checkBoxKAgents_ = add("CheckBoxKAgents", "Kill Agents");
    checkBoxGAdv_ = add("CheckBoxGAdv", "Generate Adversaries");
    return bevel;
}

QFrame* TFormRL::BuildPlacementGroup() {
    QFrame* bevel = MakeBevel(panelTool_, "BevelAdd", 87);
    auto* column = GroupLayout<QVBoxLayout>(bevel);
    column->setSpacing(2);
    auto* group = new SpeedButtonGroup(this);
    auto add = [&](const char* name, const char* caption) {
        auto* button = Named(new QToolButton(bevel), name);
        button->setText(caption);
        // The caption is set first, because the button is fitted to it.
        ToolStrip::FitToCaption(button);
        group->Add(button);
        column->addWidget(button);
        return button;
    };
    speedButtonAddAgent_ = add("SpeedButtonAddAgent", "Add Agent");
    speedButtonAddAdversary_ = add("SpeedButtonAddAdversary", "Add Adversary");
    // The stretch takes the spare height, so the buttons stay together at the top.
    column->addStretch(1);
    return bevel;
}

QFrame* TFormRL::BuildStatusGroup() {
    QFrame* bevel = MakeBevel(panelTool_, "BevelStatus", 150);
    auto* column = GroupLayout<QVBoxLayout>(bevel);
    column->addWidget(MakeTitle(bevel, "StaticTestStatus1", "Ecosystem Status"));
    auto* lamps = new QGridLayout();
    lamps->setHorizontalSpacing(6);
    lamps->setVerticalSpacing(0);
    // Spare width goes to the labels, and the lamps stay in line at the left.
    lamps->setColumnStretch(1, 1);
    // All four lamps start red, and their pointers are kept in members so that their state can be
    // shown later. The legend's swatches need no such members.
    panelSunny_ = AddSwatchRow(lamps, 0, 0, bevel, "PanelSunny", clRed, "StaticTextSunny", "Sunny");
    panelWindy_ = AddSwatchRow(lamps, 1, 0, bevel, "PanelWindy", clRed, "StaticTextWindy", "Windy");
    panelLightning_ = AddSwatchRow(lamps, 2, 0, bevel, "PanelLightning", clRed,
                                   "StaticTextLightning", "Lightning");
    panelEMF_ = AddSwatchRow(lamps, 3, 0, bevel, "PanelEMF", clRed, "StaticTextEMF", "EMF");
    column->addLayout(lamps);
    column->addStretch(1);
    return bevel;
}

// Lays out three parts from left to right: the start and stop buttons, two columns of algorithms,
// and the learning parameters with their default texts.
QFrame* TFormRL::BuildAlgorithmGroup() {
    QFrame* bevel = MakeBevel(panelTool_, "BevelAlg", 453);
    auto* row = GroupLayout<QHBoxLayout>(bevel);
    row->setSpacing(8);

    auto* runColumn = new QVBoxLayout();
    runColumn->setSpacing(4);
    auto* start = Named(new QPushButton("Start Ecosystem", bevel), "ButtonEcoStart");
    auto* stop = Named(new QPushButton("Stop Ecosystem", bevel), "ButtonEcoStop");
    ToolStrip::FitToCaption(start);
    ToolStrip::FitToCaption(stop);
    connect(start, &QPushButton::clicked, this, &TFormRL::ButtonEcoStartClick);
    connect(stop, &QPushButton::clicked, this, &TFormRL::ButtonEcoStopClick);
    runColumn->addWidget(start);
    runColumn->addWidget(stop);
    runColumn->addStretch(1);
    row->addLayout(runColumn);

    // One exclusive group for all twelve, whichever column they stand in.
    algorithms_ = new QButtonGroup(this);
    // The height inside the margins is shared out in whole pixels. The division rounds down, so
    // kAlgorithmRows rows never need more than there is, and the stretch below them takes the
    // remainder.
    const int rowHeight = (kBevelHeight - 2 * kGroupMargin) / kAlgorithmRows;
    // The parameter is generic so that the left and right tables may be of different types, such
    // as arrays of different lengths.
    auto addColumn = [&](const auto& buttons) {
        auto* column = new QVBoxLayout();
        column->setSpacing(0);
        for (const AlgorithmButton& b : buttons) {
            auto* radio = Named(new QRadioButton(ToQString(InfoOf(b.kind).caption), bevel), b.name);
            radio->setFixedHeight(rowHeight);
            // The button's id is the number of its algorithm, which is how OpenWorld finds out
            // whether a saved world's algorithm has a button here. No algorithm may have the
            // number -1, which tells QButtonGroup to choose an id itself.
            algorithms_->addButton(radio, static_cast<int>(b.kind));
            column->addWidget(radio);
        }
        column->addStretch(1);
        row->addLayout(column);
    };
    addColumn(kLeftAlgorithms);
    addColumn(kRightAlgorithms);

    auto* edits = new QGridLayout();
    edits->setHorizontalSpacing(4);
    edits->setVerticalSpacing(1);
    int editRow = 0;
    const auto Default = [](LearningParameter parameter) {
        return QString::fromStdString(DefaultParameterText(parameter));
    };
    // Each call fills row editRow and moves it on by one, so the order of the calls below is the
    // order on the screen.
    auto addEdit = [&](const char* labelName, const char* caption, const char* editName,
                       const QString& text) {
        auto* label = Named(new QLabel(caption, bevel), labelName);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = Named(new QLineEdit(text, bevel), editName);
        edit->setFixedWidth(48);
        edit->setFixedHeight(19);
        edits->addWidget(label, editRow, 0);
        edits->addWidget(edit, editRow, 1);
        ++editRow;
        return edit;
    };
    editEpsilon_ = addEdit("StaticEpsilon", "Epsilon:", "EditEpsilon", Default(LearningParameter::Epsilon));
    editAlpha_ = addEdit("StaticAlpha", "Alpha:", "EditAlpha", Default(LearningParameter::Alpha));
    editDRate_ = addEdit("StaticDRate", "Discount Rate:", "EditDRate", Default(LearningParameter::DiscountRate));
    editLambda_ = addEdit("StaticTextLambda", "Lambda:", "EditLambda", Default(LearningParameter::Lambda));
    editBeta_ = addEdit("StaticTextBeta", "Beta:", "EditBeta", Default(LearningParameter::Beta));
    // After the five calls editRow is 5, the first empty row below rows 0 to 4. Stretching it
    // keeps the fields packed at the top.
    edits->setRowStretch(editRow, 1);
    row->addLayout(edits);
    return bevel;
}

QFrame* TFormRL::BuildLegendGroup() {
    QFrame* bevel = MakeBevel(panelTool_, "BevelAgentStatusBevel", 195);
    auto* column = GroupLayout<QVBoxLayout>(bevel);
    column->addWidget(MakeTitle(bevel, "StaticTextAgentStatus", "Agent Legend"));
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    constexpr int kRowsPerColumn = 5;
    for (int i = 0; i < static_cast<int>(kLegend.size()); ++i) {
        const LegendEntry& e = kLegend[i];
        // The index runs down the first five rows and then down the second pair of columns. Entry
        // 7, Inspect Tower, gets row 7 % 5 = 2 and column 2 * (7 / 5) = 2, with its label in
        // column 3.
        AddSwatchRow(grid, i % kRowsPerColumn, 2 * (i / kRowsPerColumn), bevel, e.panel, e.colour,
                     e.label, e.caption);
    }
    // Columns 1 and 3 hold the labels and share the spare width equally. A third block of entries
    // would need its own stretch on column 5.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    column->addLayout(grid);
    column->addStretch(1);
    return bevel;
}

}  // namespace ecosim
