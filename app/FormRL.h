#pragma once

#include <optional>
#include <string>

#include <QMainWindow>

#include "app/Messages.h"
#include "app/RunSpeed.h"
#include "app/TickRate.h"
#include "common/Types.h"
#include "ecosystem/Ecosystem.h"
#include "ecosystem/ParameterTexts.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QLineEdit;

namespace ecosim {

class ChartsDock;
class ColourPanel;
class ImageView;
class InspectorDock;
class RunClock;
class RunControlGroup;
class StatusLine;

// The main window: the tool strip with every control of a run above the image the world
// is drawn on. It owns the ecosystem, reads its controls into it when a run starts, at
// every environment tick and at every placement, and drives it with its run clock: the
// main tick every 200 ms (followed by a repaint) and the environment tick every 5000 ms,
// or faster, paused, or a tick at a time.
//
// Around the image: the charts and the inspector in docks at the right, the status bar
// below. They read the world through queries, after each tick and whenever the scene is
// shown; none of them changes it.
class TFormRL final : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kToolStripHeight = 113;
    // The world is this much shorter than the image panel.
    static constexpr int kWorldHeightInset = 5;
    // A press on the image selects the nearest agent within this many pixels.
    static constexpr int kPickDistance = 6;

    // Run records go to Program_Data under workingDirectory.
    explicit TFormRL(std::string workingDirectory = ".", QWidget* parent = nullptr);
    ~TFormRL() override;

    // Where message boxes go; modal boxes over this window unless replaced.
    void SetMessageSink(MessageSink sink) { showMessage_ = std::move(sink); }

    Ecosystem& GetEcosystem() { return ecosystem_; }
    RunClock& Clock() { return *clock_; }
    ChartsDock& Charts() { return *charts_; }
    // Between a Start and the Stop, paused or not.
    bool IsRunning() const;
    void CheckAlgorithm(ControllerKind kind);
    // The five parameter edits' texts.
    ParameterTexts Texts() const;
    void SetParameterTexts(const ParameterTexts& texts);
    // The seed field: empty for the calendar time.
    void SetSeedText(const std::string& text);
    void SetSpeed(RunSpeed speed);
    // The objectId of the agent the inspector shows, if any.
    std::optional<int> SelectedAgent() const { return selectedAgent_; }

    // The scene as last drawn, as a PNG file; false when the file cannot be written.
    bool SaveImage(const QString& file);

    // The event handlers, connected to their controls; public so that they can be driven
    // without a mouse.
    void ButtonEcoStartClick();
    void ButtonEcoStopClick();
    void TimerMainTimer();
    void TimerEnviroTimer();
    void ImageMainMouseDown(int x, int y);

private:
    // The tool strip's groups, left to right (FormRLControls.cpp).
    void BuildControls();
    QFrame* BuildDisplayGroup();
    QFrame* BuildPlacementGroup();
    QFrame* BuildStatusGroup();
    QFrame* BuildAlgorithmGroup();
    QFrame* BuildLegendGroup();
    // The clock, the docks, the status bar and the menus (FormRLExtras.cpp).
    void BuildExtras();
    void BuildMenus();
    void AskAndSaveImage();
    // A new run: the charts emptied, nothing selected.
    void StartExtras();

    void SetTexts(const ParameterTexts& texts);
    void SetAlgorithmControlsEnabled(bool enabled);
    void UncheckAlgorithms();
    void ShowLamps();
    DisplayOptions Display() const;
    void EnvironmentTick();
    // Draws the whole scene into the image and asks Qt to show it.
    void PaintScene();
    // The scene (unless told not to), the status bar, the charts and the inspector, as the
    // world is now.
    void ShowWorld(bool scene = true);
    void ShowSelection();
    void SelectAgentAt(int x, int y);

    Ecosystem ecosystem_;
    MessageSink showMessage_;
    std::optional<int> selectedAgent_;
    TickRate tickRate_;

    // Controls, owned by their Qt parents.
    QWidget* panelTool_ = nullptr;
    QWidget* panelImageMain_ = nullptr;
    ImageView* imageMain_ = nullptr;
    QCheckBox* checkBoxAgentNRG_ = nullptr;
    QCheckBox* checkBoxDisplaySensor_ = nullptr;
    QCheckBox* checkBoxGAgents_ = nullptr;
    QCheckBox* checkBoxKAgents_ = nullptr;
    QCheckBox* checkBoxGAdv_ = nullptr;
    QAbstractButton* speedButtonAddAgent_ = nullptr;
    QAbstractButton* speedButtonAddAdversary_ = nullptr;
    ColourPanel* panelSunny_ = nullptr;
    ColourPanel* panelWindy_ = nullptr;
    ColourPanel* panelLightning_ = nullptr;
    ColourPanel* panelEMF_ = nullptr;
    QButtonGroup* algorithms_ = nullptr;  // ids are ControllerKind values
    QLineEdit* editEpsilon_ = nullptr;
    QLineEdit* editAlpha_ = nullptr;
    QLineEdit* editDRate_ = nullptr;
    QLineEdit* editLambda_ = nullptr;
    QLineEdit* editBeta_ = nullptr;
    RunClock* clock_ = nullptr;
    RunControlGroup* runControl_ = nullptr;
    StatusLine* statusLine_ = nullptr;
    ChartsDock* charts_ = nullptr;
    InspectorDock* inspector_ = nullptr;
};

}  // namespace ecosim
