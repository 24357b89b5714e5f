#include "app/FormRL.h"

#include <variant>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>

#include "app/ColourPanel.h"
#include "app/ImageView.h"

namespace ecosim {
namespace {

// Stop resets the texts to these, which differ from the opening ones in the discount
// rate and lambda.
const ParameterTexts kStopTexts{/*epsilon=*/"0.1", /*alpha=*/"0.1", /*discountRate=*/"1",
                                /*lambda=*/"0.1", /*beta=*/"0.1"};

}  // namespace

TFormRL::TFormRL(std::string workingDirectory, QWidget* parent)
    : QWidget(parent), ecosystem_(std::move(workingDirectory)), showMessage_(MessageBoxSink(this)) {
    BuildControls();

    timerMain_ = new QTimer(this);
    timerMain_->setObjectName("TimerMain");
    timerMain_->setInterval(kMainInterval);
    connect(timerMain_, &QTimer::timeout, this, &TFormRL::TimerMainTimer);
    timerEnviro_ = new QTimer(this);
    timerEnviro_->setObjectName("TimerEnviro");
    timerEnviro_->setInterval(kEnviroInterval);
    connect(timerEnviro_, &QTimer::timeout, this, &TFormRL::TimerEnviroTimer);

    connect(imageMain_, &ImageView::MouseDown, this, &TFormRL::ImageMainMouseDown);
}

TFormRL::~TFormRL() { ecosystem_.Teardown(); }

bool TFormRL::IsRunning() const { return timerMain_->isActive(); }

void TFormRL::CheckAlgorithm(ControllerKind kind) {
    algorithms_->button(static_cast<int>(kind))->setChecked(true);
}

void TFormRL::ButtonEcoStartClick() {
    const int checked = algorithms_->checkedId();
    if (checked < 0) {
        showMessage_({"Please choose a control algorithm", "", false});
        ecosystem_.ResetEpisodeCountdown();
        return;
    }
    // The texts and the world's size are checked before anything changes, so a refused
    // Start leaves the window as it was.
    const ParameterReading reading = ReadAgentParameters(Texts());
    if (const auto* error = std::get_if<std::string>(&reading)) {
        showMessage_(ErrorMessage(*error));
        return;
    }
    StartSettings settings;
    settings.controllerKind = static_cast<ControllerKind>(checked);
    settings.parameters = std::get<AgentParameters>(reading);
    settings.width = panelImageMain_->width();
    settings.height = panelImageMain_->height() - kWorldHeightInset;
    if (const auto problem = ecosystem_.Start(settings)) {
        showMessage_(ErrorMessage(*problem + " Enlarge the window and start again."));
        return;
    }
    SetAlgorithmControlsEnabled(false);
    timerMain_->start();
    timerEnviro_->start();
    ShowLamps();
}

void TFormRL::ButtonEcoStopClick() {
    timerMain_->stop();
    timerEnviro_->stop();
    SetAlgorithmControlsEnabled(true);
    UncheckAlgorithms();
    SetTexts(kStopTexts);
    Canvas& canvas = imageMain_->GetCanvas();
    canvas.SetBrushColour(clWhite);
    canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
    imageMain_->update();
    ecosystem_.Teardown();
}

void TFormRL::TimerMainTimer() {
    ecosystem_.MainTick();
    PaintScene();
}

void TFormRL::TimerEnviroTimer() {
    ecosystem_.population = {checkBoxGAgents_->isChecked(), checkBoxKAgents_->isChecked(),
                             checkBoxGAdv_->isChecked()};
    ecosystem_.EnvironmentTick();
    ShowLamps();
}

void TFormRL::ImageMainMouseDown(int x, int y) {
    bool placed = false;
    if (speedButtonAddAgent_->isChecked()) {
        const ParameterReading reading = ReadAgentParameters(Texts());
        if (const auto* error = std::get_if<std::string>(&reading)) {
            showMessage_(ErrorMessage(*error));
            return;
        }
        ecosystem_.PlaceAgent({x, y}, std::get<AgentParameters>(reading));
        placed = true;
    }
    if (speedButtonAddAdversary_->isChecked()) {
        ecosystem_.PlaceAdversary({x, y});
        placed = true;
    }
    // A running world shows the newcomer at its next tick; an idle one would never.
    if (placed && !IsRunning()) PaintScene();
}

ParameterTexts TFormRL::Texts() const {
    return {editEpsilon_->text().toStdString(), editAlpha_->text().toStdString(),
            editDRate_->text().toStdString(), editLambda_->text().toStdString(),
            editBeta_->text().toStdString()};
}

void TFormRL::SetTexts(const ParameterTexts& texts) {
    editEpsilon_->setText(QString::fromStdString(texts.epsilon));
    editAlpha_->setText(QString::fromStdString(texts.alpha));
    editDRate_->setText(QString::fromStdString(texts.discountRate));
    editLambda_->setText(QString::fromStdString(texts.lambda));
    editBeta_->setText(QString::fromStdString(texts.beta));
}

void TFormRL::SetAlgorithmControlsEnabled(bool enabled) {
    for (QAbstractButton* button : algorithms_->buttons()) button->setEnabled(enabled);
    for (QLineEdit* edit : {editEpsilon_, editAlpha_, editDRate_, editLambda_, editBeta_}) {
        edit->setEnabled(enabled);
    }
}

void TFormRL::UncheckAlgorithms() {
    // An exclusive group keeps one button checked; let go of it for a moment.
    algorithms_->setExclusive(false);
    for (QAbstractButton* button : algorithms_->buttons()) button->setChecked(false);
    algorithms_->setExclusive(true);
}

void TFormRL::ShowLamps() {
    panelSunny_->SetColour(ecosystem_.lamps.sunny);
    panelWindy_->SetColour(ecosystem_.lamps.windy);
    panelLightning_->SetColour(ecosystem_.lamps.lightning);
    panelEMF_->SetColour(ecosystem_.lamps.emf);
}

DisplayOptions TFormRL::Display() const {
    return {checkBoxAgentNRG_->isChecked(), checkBoxDisplaySensor_->isChecked()};
}

void TFormRL::PaintScene() {
    ecosystem_.DrawScene(imageMain_->GetCanvas(), Display());
    imageMain_->update();
}

}  // namespace ecosim
