#pragma once

#include <string>

#include <QWidget>

#include "app/Messages.h"
#include "common/Types.h"
#include "ecosystem/Ecosystem.h"
#include "ecosystem/ParameterTexts.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QLineEdit;
class QTimer;

namespace ecosim {

class ColourPanel;
class ImageView;

// The main window: the tool strip with every control of a run above the image the world
// is drawn on. It owns the ecosystem, reads its controls into it when a run starts, at
// every environment tick and at every placement, and drives it with two timers: the main
// tick every 200 ms (followed by a repaint) and the environment tick every 5000 ms.
class TFormRL final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kToolStripHeight = 113;
    // The world is this much shorter than the image panel.
    static constexpr int kWorldHeightInset = 5;
    static constexpr int kMainInterval = 200;   // ms
    static constexpr int kEnviroInterval = 5000;  // ms

    // Run records go to Program_Data under workingDirectory.
    explicit TFormRL(std::string workingDirectory = ".", QWidget* parent = nullptr);
    ~TFormRL() override;

    // Where message boxes go; modal boxes over this window unless replaced.
    void SetMessageSink(MessageSink sink) { showMessage_ = std::move(sink); }

    Ecosystem& GetEcosystem() { return ecosystem_; }
    bool IsRunning() const;
    void CheckAlgorithm(ControllerKind kind);

    // The event handlers, connected to their controls; public so that they can be driven
    // without a mouse.
    void ButtonEcoStartClick();
    void ButtonEcoStopClick();
    void TimerMainTimer();
    void TimerEnviroTimer();
    void ImageMainMouseDown(int x, int y);

private:
    // The tool strip's five groups, left to right (FormRLControls.cpp).
    void BuildControls();
    QFrame* BuildDisplayGroup();
    QFrame* BuildPlacementGroup();
    QFrame* BuildStatusGroup();
    QFrame* BuildAlgorithmGroup();
    QFrame* BuildLegendGroup();

    ParameterTexts Texts() const;
    void SetTexts(const ParameterTexts& texts);
    void SetAlgorithmControlsEnabled(bool enabled);
    void UncheckAlgorithms();
    void ShowLamps();
    DisplayOptions Display() const;
    // Draws the whole scene into the image and asks Qt to show it.
    void PaintScene();

    Ecosystem ecosystem_;
    MessageSink showMessage_;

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
    QTimer* timerMain_ = nullptr;
    QTimer* timerEnviro_ = nullptr;
};

}  // namespace ecosim
